// Shoalrun: computing runs.
#pragma once

#include <cstddef>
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

// The version of the library, "MAJOR.MINOR.PATCH".
const char* version();

}  // namespace shoalrun
