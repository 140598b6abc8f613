// The batch driver: the main program of SHRBATCH.
#pragma once

#include <string>

#include "readbch.h"
#include "run_driver.h"

namespace shoalrun {

// Runs the whole batch in the current directory: reads INDATA, writes OUTDATA,
// SEDOUT and the console. Returns the exit status (see ExitStatus).
int SHRBAT();
// The same with the runs computed `workers` at a time (1: one after the
// other); the output is the same for any number.
int SHRBAT(unsigned workers);
// The same for an input file of any name (its COHESIVE beside it), writing
// OUTDATA and SEDOUT into `outputFolder` ("" for the current folder).
int SHRBAT(const std::string& indataPath, const std::string& outputFolder, unsigned workers);

// The runs of a batch: what READBCH took from INDATA (its IndataProgress)
// and what became of the runs it handed on.
struct BatchTally {
    IndataProgress read;        // runs taken (computed or rejected) and dropped
    long long accepted = 0;     // runs READBCH handed on
    long long notComputed = 0;  // of them, runs the model could not compute
    bool everyRunComputed() const {
        return read.runsTaken == accepted && read.runsDropped == 0 && notComputed == 0;
    }
};

// The console line that counts the runs of a batch.
std::string batchCountLine(const BatchTally& tally);

// At the end of INDATA: when some run was rejected, dropped or not computed,
// puts the count line into `console` ahead of the closing lines READBCH
// wrote at its end. Returns the exit status of the batch.
int endOfBatch(const BatchTally& tally, std::string& console);

}  // namespace shoalrun
