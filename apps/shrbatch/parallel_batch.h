// Large batches on several processors: the runs are read in input order,
// computed side by side, and their lines written in input order, the same
// bytes as one run after the other.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "output_files.h"
#include "record.h"

namespace shoalrun {

// The number of runs SHRBATCH computes side by side: the processors it may
// use (its CPU affinity), less one for reading and writing from three
// processors on, less two from ten on; 1 on a single processor.
unsigned batchWorkers();

// What a batch ended with.
struct BatchEnd {
    int status = 0;            // exit status at the end of INDATA (see endOfBatch)
    bool writeFailed = false;  // `flush` reported that the output cannot be written
};

// Where the lines of the runs go, in input order.
struct BatchOutput {
    // Writes the report sections and table lines of consecutive runs
    // (OUTDATA before SEDOUT) as OutputFiles::putRuns does: returns how many
    // are complete in both files, fewer than given when the files cannot be
    // written (the next run being the one that failed).
    std::function<std::size_t(const std::vector<RunLines>& runs)> files;
    // Writes console lines.
    std::function<void(const std::string& console)> console;
};

// Reads the runs of `in` (positioned after its header line) once, with
// READBCH, starting from the record `carried` (the cohesive parameters
// loaded, everything else as before the first run), computes them on
// `workers` of the library's threads and writes their lines, in input order,
// to `out`, on the calling thread, the only one of the batch that takes a
// termination signal (the library's threads are started holding them back);
// what the calling thread's channels hold comes first. The runs are read,
// computed and written in series of some hundred runs (with `eachRunAtOnce`,
// for an input that may keep the batch waiting, one run a series): the files
// get a series in one piece once it and the series before are computed, so
// a batch that is killed keeps every run it wrote whole; the console lines
// follow, up to the run whose files could not be written. A run that cannot
// be computed gets its message (computeBatchRun) and the batch goes on; at
// the end of INDATA the count line, if any, comes before the closing lines
// (endOfBatch).
BatchEnd computeRunsInParallel(std::istream& in, const RunRecord& carried, unsigned workers,
                               const BatchOutput& out, bool eachRunAtOnce = false);

}  // namespace shoalrun
