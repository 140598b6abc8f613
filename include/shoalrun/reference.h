// Shoalrun: the yardstick beside every rate. The total-load transport rate of
// Soulsby and van Rijn (Soulsby 1997, Dynamics of Marine Sands, the formula
// for waves and a current together, flat bed), computed for every run with a
// current so that each method's rate can be held against an estimate that
// is close to today's engineering practice.
//
// The estimate is defined once, here, and every output (the CSV and JSON
// Lines of the command line, Python, the front end, the web page) takes it
// from these functions. docs/model.md ("How the methods compare") describes
// it for users.
#pragma once

#include <limits>

#include "shoalrun/run.h"

namespace shoalrun {

// What the formula needs of a flow. Units SI.
struct ReferenceFlow {
    double depth = 0;                 // h: water depth (m)
    double mean_current = 0;          // U-bar: depth-mean current speed (m/s)
    double rms_orbital_velocity = 0;  // U_rms: root-mean-square orbital velocity at the bed (m/s)
    double grain_size = 0;            // D50: median grain size (m)
    double sediment_density = 2650;   // RHOS (kg/m3)
    double water_density = 1025;      // RHOW (kg/m3)
};

// The estimate and the velocities it was made from. NaN throughout where the
// run has no estimate (no current, or a current profile that is not defined:
// see referenceEstimate).
struct ReferenceEstimate {
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    double mass_rate = kNaN;           // total load by mass of grains (kg/s/m)
    double volume_rate = kNaN;         // total load by volume of grains, no pores (m3/s/m)
    double bedload_rate = kNaN;        // its bed-load part by mass (kg/s/m)
    double suspended_rate = kNaN;      // its suspended part by mass (kg/s/m)
    double direction = kNaN;           // direction of the transport: the current's (degrees true)
    double mean_current = kNaN;        // U-bar: depth-mean current speed (m/s)
    double stirring_velocity = kNaN;   // U_e: the current and the waves' stirring together (m/s)
    double threshold_velocity = kNaN;  // U_cr: threshold current speed of the grain (m/s)
    bool in_range = false;             // the flow lies within the formula's range of validity
};

// Whether depth, depth-mean current and grain size lie within the range the
// formula was fitted to: depth 1 to 20 m, depth-mean current 0.5 to 5 m/s,
// grain size 0.1 to 2 mm, bounds included.
//   @param[in] depth        water depth (m)
//   @param[in] mean_current depth-mean current speed (m/s)
//   @param[in] grain_size   median grain size (m)
bool referenceInRange(double depth, double mean_current, double grain_size);

// The depth-mean current of a logarithmic profile through the current speed
// measured at a height above the bed: U-bar = U (ln(h/z0) - 1) / ln(Z/z0),
// with z0 = ks/30 and ks = 2.5 D50 + 2.77 RH. NaN where the profile is not
// defined: a height at or below z0, or a depth at or below e z0.
//   @param[in] current_speed    U: current speed at current_height (m/s)
//   @param[in] current_height   Z: height of the measurement above the bed (m)
//   @param[in] depth            h: water depth (m)
//   @param[in] grain_size       D50 (m)
//   @param[in] roughness_height RH: ripple height as entered, 0 for a flat bed (m)
double depthMeanCurrent(double current_speed, double current_height, double depth,
                        double grain_size, double roughness_height);

// The Soulsby-van Rijn total load of a flow; the direction is left NaN (the
// flow has none here). The rate is 0 where the stirring velocity is at or
// below the threshold.
ReferenceEstimate soulsbyVanRijn(const ReferenceFlow& flow);

// The estimate for a run, from its values and the maximum orbital velocity
// at the bed that the run itself computed (0 where no wave reaches the bed):
// U_rms = UB / sqrt(2), the depth-mean current from depthMeanCurrent, the
// direction the current's. No estimate (NaN, not in range) for a run
// without a current or whose current profile is not defined.
//   @param[in] input            the run's values
//   @param[in] orbital_velocity UB of the run (m/s)
ReferenceEstimate referenceEstimate(const RunInput& input, double orbital_velocity);

// Fills the result's reference fields from referenceEstimate and the ratio
// of the run's mass rate to the estimate (NaN where the estimate is 0 or
// missing).
//   @param[in]     input  the run's values
//   @param[in,out] result a computed run's result (orbital_velocity and mass_rate read)
void fillReference(const RunInput& input, RunResult& result);

}  // namespace shoalrun
