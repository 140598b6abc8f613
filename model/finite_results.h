// The check that every result of a run is a finite number. A grain size or
// a speed far outside what the formulas were made for can carry a run's
// arithmetic past the range of a double (a rate of 1e308 times more, an
// infinity divided by an infinity): such a run has no result, and says so.
#pragma once

#include <string>

#include "record.h"

namespace shoalrun {

// The record name (SEDM, UB, ...) of the first result of the run that the
// report shows, in the order the steps compute them, that is not a finite
// number; nullptr when all are finite. `value` receives it.
const char* firstNotFiniteResult(const RunRecord& r, double& value);

// The report's warning of a run whose results are not all finite (nothing
// when they are): the batch program writes its report as it stands, with
// this warning ahead of the results.
void warnNotFiniteResult(const RunRecord& r);

// The message of such a run as the library gives it (status
// not_computable), naming the first quantity that is not finite, or "" when
// every result is finite.
std::string notFiniteMessage(const RunRecord& r);

}  // namespace shoalrun
