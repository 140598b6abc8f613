// The expected bedforms of step 9, as data.
#pragma once

#include "precision.h"
#include "shoalrun/run.h"

namespace shoalrun {

// Classifies the bedforms that the run's flow and grains are expected to
// form (Wentworth size class, kind of flow, speed bands per class, ripple
// dimensions), with the lines of the report's bedform section that BEDFORM
// writes for them. Writes nothing.
BedformClassification classifyBedforms(double U100, double UA, double UB, double D50, double FCW,
                                       double PHIB, double RHOW, double RHOS, double AB, INT IP1);

}  // namespace shoalrun
