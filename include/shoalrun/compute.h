// Shoalrun: computing runs.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "shoalrun/run.h"

namespace shoalrun {

// Computes one run through the model's steps, as the batch program does for
// a line of INDATA, from a fresh state: no value of another run is read.
// Never throws for a run the model cannot compute: the result's status says
// what became of it.
//   @param[in] input the run's values
//   @return every quantity the model computes for it, with status and warnings
RunResult compute(const RunInput& input);

// Computes many runs, side by side on `threads` threads (0: one per
// processor). The results do not depend on the number of threads.
//   @param[in]  inputs  the runs' values
//   @param[out] results one result per input, in the same order (same size as inputs)
//   @param[in]  threads number of threads, 0 for all processors
void compute(std::span<const RunInput> inputs, std::span<RunResult> results, unsigned threads = 0);

// The library's way of sharing runs among threads, for a caller that does
// more with each run than compute() (a binding that reads its input columns
// and fills its result columns in the same threads): calls work(begin, end)
// for consecutive blocks [begin, end) of `block` runs (the last may be
// shorter) covering [0, n), each block on one thread, on `threads` threads
// (0: one per processor; the calling thread is one of them). Blocks are taken
// in no set order. Returns when every block is done; the first exception
// thrown by `work` is thrown again here once the threads have stopped (the
// blocks not yet begun are then skipped).
//   @param[in] n       number of runs
//   @param[in] threads number of threads, 0 for all processors
//   @param[in] block   runs per block (at least 1)
//   @param[in] work    called once per block with its first and one-past-last run
void forEachBlock(std::size_t n, unsigned threads, std::size_t block,
                  const std::function<void(std::size_t begin, std::size_t end)>& work);

// The version of the library, "MAJOR.MINOR.PATCH".
const char* version();

}  // namespace shoalrun
