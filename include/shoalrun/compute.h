// Shoalrun: computing runs.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "shoalrun/run.h"

namespace shoalrun {

// What a computation forms beside the numbers. The default forms everything
// a result holds; a caller that does not read some of it can leave it out,
// and every number of the result stays the same to the last bit.
struct ComputeOptions {
    // Whether the names of the expected bedforms are written into the
    // result's bedforms (waveBedforms, currentBedforms, mixedBedforms, the
    // lines of the report's bedform section). Without them those three
    // texts are empty; the size class, flow kind, dominance and ripple
    // dimensions are there either way. Forming the names is a good part of
    // the time of a run with a current alone.
    bool bedformTexts = true;

    // Faster forms of the arithmetic that change the last digits of some
    // results (off by default: the default keeps every digit of the batch
    // program). Today one: in the Smith suspended-load method the wave part
    // of the concentration profile, (ZA/z)^(PN/2), is taken as the square
    // root of the mean part (ZA/z)^PN instead of a power of its own (about
    // 2 % less time per Smith run). The results of a Smith run then differ
    // from the default by rounding: within 1e-12 of their size (the tests
    // hold them to it; 7e-15 at most on 5 10^4 generated Smith runs); every
    // other run is the same to the bit.
    bool fastForms = false;
};

// Computes one run through the model's steps, as the batch program does for
// a line of INDATA, from a fresh state: no value of another run is read.
// Never throws for a run the model cannot compute: the result's status says
// what became of it.
//   @param[in] input   the run's values
//   @param[in] options what is formed beside the numbers
//   @return every quantity the model computes for it, with status and warnings
RunResult compute(const RunInput& input, const ComputeOptions& options = {});

// The same into `result`, which is overwritten whole (every field as the
// other form returns it); the room of its texts and lists is kept, so that
// a caller computing run after run into the same results makes them once.
//   @param[in]  input   the run's values
//   @param[out] result  every quantity the model computes for it
//   @param[in]  options what is formed beside the numbers
void compute(const RunInput& input, RunResult& result, const ComputeOptions& options = {});

// Computes many runs, side by side on `threads` threads (0: one per
// processor). The results do not depend on the number of threads. Each
// result is written in place, as by compute(input, result).
//   @param[in]  inputs  the runs' values
//   @param[out] results one result per input, in the same order (same size as inputs)
//   @param[in]  threads number of threads, 0 for all processors
//   @param[in]  options what is formed beside the numbers
void compute(std::span<const RunInput> inputs, std::span<RunResult> results, unsigned threads = 0,
             const ComputeOptions& options = {});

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
