// One run through the model's steps, on the run record.
#pragma once

#include "record.h"
#include "report.h"
#include "shoalrun/run.h"

namespace shoalrun {

// The table header of SEDOUT (75 characters).
extern const char* const SEDOUT_HEADER;

// Step 4, the friction step, for the run in the record. When waves are so
// weak at the bed that the combined-flow methods have no solution, the run is
// computed as a current alone (UB = AB = 0), with a warning.
void frictionStep(RunRecord& r);

// The computing steps (3 to 7, and the classification of step 9) of one run
// whose values are in the record: they fill the record's results, and
// `bedforms` with the classification when given. No report text is written:
// warnings are noted as data (and their lines written only where the
// channels take text). A case the model cannot compute throws ProgramStop.
void computeRun(RunRecord& r, BedformClassification* bedforms = nullptr);

// One run of a batch, as SHRBATCH writes it: computeRun, then the run's
// report (see report.h): its input section, the lines of the steps, its
// results, its table line and its bedform section. A run meeting a case the
// model cannot compute ends there with its message, first on the console and
// then in OUTDATA, after two empty lines and followed by " FOR BT#" and the
// run number, after whatever the run wrote before; it gets no results and no
// table line, and the record stays as the run left it. False for such a run.
bool computeBatchRun(RunRecord& r);

// Puts a run's values into the record under the record's names (the
// cohesive parameters too), as the batch reader would have set them.
void putInput(const RunInput& in, RunRecord& r);

}  // namespace shoalrun
