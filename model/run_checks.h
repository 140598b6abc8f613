// The checks of a run's values before it is computed, as READBCH makes them.
#pragma once

#include <string>
#include <vector>

#include "precision.h"

namespace shoalrun {

// The fifteen values of one run, in INDATA order: what READBCH sets in the
// run record.
struct RunValues {
    INT IRUN = 0;
    double D = 0, U = 0, Z = 0, DIR = 0, WHT = 0, PER = 0, WDIR = 0, D50 = 0, RH = 0, F = 0,
           RHOS = 0, RHOW = 0;
    INT IP1 = 0, IP2 = 0;
};

struct RunRecord;
// The record's fifteen values, and the fifteen values put into a record.
RunValues valuesOf(const RunRecord& r);
void putValues(const RunValues& v, RunRecord& r);

enum class RunAcceptance {
    Accepted,           // the run is computed
    Rejected,           // a value for which the model is undefined
    SmithWithoutWaves,  // the Smith method asked for without waves
};

// The checks of a run's values before it is computed, as READBCH makes them:
// values for which the model is undefined reject the run (the fields named
// in `rejectedFields`, if given), the Smith method needs waves; an accepted
// run gets the grain-size warning of its method and, for the Smith method,
// the note on waves and current that are not in line. Writes every message
// and warning to the channels.
RunAcceptance acceptRun(const RunValues& r, std::vector<std::string>* rejectedFields = nullptr);

}  // namespace shoalrun
