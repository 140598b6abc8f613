// The batch driver: the main program of SHRBATCH.
#pragma once

#include "record.h"

namespace shr {

// The table header of SEDOUT (75 characters).
extern const char* const SEDOUT_HEADER;

// Step 4, the friction step, for the run in the record. When waves are so
// weak at the bed that the combined-flow methods have no solution, the run is
// computed as a current alone (UB = AB = 0), with a warning.
void frictionStep(RunRecord& r);

// Steps 2 to 9 of one run whose values READBCH has just put in the record.
void computeRun(RunRecord& r);

// Runs the whole batch in the current directory: reads INDATA, writes OUTDATA,
// SEDOUT and the console. Returns the exit status (see ExitStatus).
int SHRBAT();
// The same with the runs computed `workers` at a time (1: one after the
// other); the output is the same for any number.
int SHRBAT(unsigned workers);

}  // namespace shr
