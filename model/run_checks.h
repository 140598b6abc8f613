// The checks of a run's values before it is computed, as READBCH makes them.
#pragma once

#include <string>
#include <vector>

#include "shoalrun/fields.h"
#include "shoalrun/run.h"

namespace shoalrun {

enum class RunAcceptance {
    Accepted,           // the run is computed
    Rejected,           // a value for which the model is undefined
    SmithWithoutWaves,  // the Smith method asked for without waves
};

// The batch reader's verdict on a run's values, with what it rests on, as
// data: the values against a rule of the field table (`refused`: Rejected),
// the codes the batch file computes as another (`readAs`: no fault), and,
// for the run as it is computed (`computedAs`), the method's own needs it
// does not meet (`unmet`: the Smith method without waves). Writes nothing.
struct RunVerdict {
    RunAcceptance acceptance = RunAcceptance::Accepted;
    RunInput computedAs;
    std::vector<InputFault> refused, readAs, unmet;
};
RunVerdict judgeRun(const RunInput& run);

// The checks of a run's values before it is computed, as READBCH makes them,
// by the rules of the field table (checkInput()): values for which the model
// is undefined reject the run (their record names added to `rejectedFields`,
// if given), the Smith method needs waves. A method or friction code that
// the batch file computes as another (an IP1 outside 1 to 7 as 1, an IP2
// other than 2 as 1) is no fault here: the run gets a warning that says so.
// An accepted run gets the grain-size warning of the method it is computed
// with and, for the Smith method, the note on waves and current that are not
// in line. Writes every message and warning to the channels in the report's
// words; the cohesive parameters are not looked at (the batch program reads
// them from the file COHESIVE).
RunAcceptance acceptRun(const RunInput& run, std::vector<std::string>* rejectedFields = nullptr);

// The warnings of a run whose values meet every rule (checkInput() is
// empty), as acceptRun() gives them: the grain size outside the range of
// the method and, for the Smith method, waves and current not in line.
void acceptedRunWarnings(const RunInput& run);

}  // namespace shoalrun
