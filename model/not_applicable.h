// Which results a computed run's path through the steps leaves without a
// value: the wave quantities of a run without wave motion at the bed, the
// current's of a run without a current, the direction of a rate of 0, the
// quantities of the other methods. The library gives them as NaN; the
// report and the table of the batch program print the run record's zeros.
#pragma once

#include "record.h"
#include "shoalrun/run.h"

namespace shoalrun {

// Sets to NaN every result of `result` (filled from the record `r` of a run
// that every step computed) that the run's path does not compute. The rule
// for each field is the table "When a result is defined" of
// docs/library.md. `cohesiveUndefined`: the cohesive method could not give a
// concentration (its warning cohesive_undefined), so neither its rate.
void markNotApplicable(const RunRecord& r, bool cohesiveUndefined, RunResult& result);

}  // namespace shoalrun
