// The expected bedforms of step 9, as data.
#pragma once

#include <string>

#include "precision.h"
#include "shoalrun/run.h"

namespace shoalrun {

// Classifies the bedforms that the run's flow and grains are expected to
// form (Wentworth size class, kind of flow, speed bands per class, ripple
// dimensions). Writes nothing; the lines of the report's bedform section,
// as BEDFORM writes them, are appended to `text` (each with its line feed)
// when it is given.
BedformClassification classifyBedforms(double U100, double UA, double UB, double D50, double FCW,
                                       double PHIB, double RHOW, double RHOS, double AB, INT IP1,
                                       std::string* text = nullptr);

// The same into `c`, whose texts keep their room (a caller classifying run
// after run into the same result makes them once). With `names` false the
// names of the bedforms (waveBedforms, currentBedforms, mixedBedforms) are
// left empty; everything else is as with them.
void classifyBedforms(BedformClassification& c, bool names, double U100, double UA, double UB,
                      double D50, double FCW, double PHIB, double RHOW, double RHOS, double AB,
                      INT IP1, std::string* text = nullptr);

}  // namespace shoalrun
