// shoalrun cycle: the wave cycle of every run of an input file as numbers.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace shoalrun {

// The columns of `shoalrun cycle`, in order (CSV header and JSON keys).
extern const char* const kCycleColumns[14];

// Runs `shoalrun cycle INPUT [-o OUT] [--samples N] [--format csv|jsonl]`.
// INPUT is an INDATA file or a CSV file of named run columns (looksLikeCsv).
// `args` are the arguments after the word "cycle". Writes one row per sample
// of each run to `out` (a run without a cycle gets one row with its status
// and empty numbers, and its reason on `err`); errors of the arguments or of
// the input file go to `err`.
//   @return 0 every run has its cycle, 1 no batch or not the whole of it
//           (bad arguments, a file that cannot be read to its end, an output
//           that cannot be written), 2 some runs have no cycle (rejected,
//           unreadable, not computable, the cohesive method)
int cycleCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace shoalrun
