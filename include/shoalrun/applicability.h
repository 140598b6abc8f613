// Shoalrun: inputs that lie outside the range of every transport method,
// said where the run is computed. The model computes such runs as it always
// has (the numbers do not change); the library's result carries a warning
// for each, with a code and a sentence, so that the CSV, the JSON Lines, the
// Python frame, the front end and the web page can show it beside the rate.
// The batch program's report, table and console do not show them.
#pragma once

#include <cstdint>
#include <vector>

#include "shoalrun/run.h"

namespace shoalrun {

// Whether waves of this height and period move the water at the bed at this
// depth by the model's linear wave theory: they do not where there are no
// waves, or in deep water, where the depth is more than half the deep-water
// wavelength g T^2 / (2 pi) (the run is then computed as a current alone).
// The wave step uses this same rule.
//   @param[in] depth       water depth (m)
//   @param[in] wave_height wave height (m), 0 for no waves
//   @param[in] wave_period wave period (s)
bool wavesReachBed(double depth, double wave_height, double wave_period);

// The deep-water wavelength g T^2 / (2 pi) of the wave step (m).
//   @param[in] wave_period wave period (s)
double deepWaterWavelength(double wave_period);

// The warnings of a run's values that no method is made for, in this order:
//   "current_height_above_depth": the current speed is given at a height
//       above the water depth;
//   "waves_do_not_reach_bed": waves are given (wave_height > 0) but do not
//       reach the bed at this depth (see wavesReachBed).
// Each text is one sentence naming the values.
//   @param[in] input the run's values
//   @return the warnings, empty where none applies
std::vector<Warning> applicabilityWarnings(const RunInput& input);

// The transport methods that apply to a run's values, in order, for
// computing one run with every method: 1 to 5 always; 6 (the Smith
// suspended load, which needs waves) where a wave height is given; 7 (the
// cohesive method) where any of its six parameters is given. The run's own
// method plays no part.
//   @param[in] input the run's values
std::vector<std::int32_t> applicableMethods(const RunInput& input);

}  // namespace shoalrun
