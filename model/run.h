// One run through the model's steps, on the run record.
#pragma once

#include "record.h"
#include "shoalrun/run.h"

namespace shoalrun {

// The table header of SEDOUT (75 characters).
extern const char* const SEDOUT_HEADER;

// Step 4, the friction step, for the run in the record. When waves are so
// weak at the bed that the combined-flow methods have no solution, the run is
// computed as a current alone (UB = AB = 0), with a warning.
void frictionStep(RunRecord& r);

// Steps 2 to 9 of one run whose values READBCH has just put in the record.
// The bedform classification of step 9 is also handed to `bedforms` when
// given.
void computeRun(RunRecord& r, BedformClassification* bedforms = nullptr);

// One run of a batch: computeRun, except that a run meeting a case the model
// cannot compute ends there with its message, first on the console and then
// in OUTDATA, after two empty lines and followed by " FOR BT#" and the run
// number, after whatever the run wrote before; it gets no results and no
// table line, and the record stays as the run left it. False for such a run.
bool computeBatchRun(RunRecord& r);

}  // namespace shoalrun
