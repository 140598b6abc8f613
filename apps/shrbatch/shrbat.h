// The batch driver: the main program of SHRBATCH.
#pragma once

#include "run.h"

namespace shoalrun {

// Runs the whole batch in the current directory: reads INDATA, writes OUTDATA,
// SEDOUT and the console. Returns the exit status (see ExitStatus).
int SHRBAT();
// The same with the runs computed `workers` at a time (1: one after the
// other); the output is the same for any number.
int SHRBAT(unsigned workers);

}  // namespace shoalrun
