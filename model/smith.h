// Smith (1977) suspended load under waves and a current.
#pragma once

#include "precision.h"
#include <cstdint>

namespace shoalrun {


struct RunRecord;

// Net time-averaged suspended transport SEDV (m3/s per metre of width) in the
// direction of wave propagation, from the record's fluid and grains (RHOW,
// RHOS, D50, F), friction factor FCW, flow (UA, UB, PER, PHI100, IP2), and
// the suspension threshold and timing (UCRS, TSUSOFF), all SI.
void SMITH(const RunRecord& r, double& SEDV);

// Shear velocities, roughness length and eddy-viscosity slope of the Smith
// boundary layer from the friction factor (CGS arguments); sets VK, USTARM,
// USTAR1, EVK0 and Z0 in BLCOM.
void USTARS(const double& UB, const double& D50, const double& RHOW, const double& FCW,
            const double& UA);

// ZFKS, the roughness length over the grain size, at the grain Reynolds
// number RSTAR: smooth below 3, the roughness table up to 100, rough above.
double roughnessRatio(double RSTAR);

}  // namespace shoalrun
