// Smith (1977) suspended load under waves and a current.
#pragma once

#include "precision.h"
#include <cstdint>

namespace shoalrun {


// Net time-averaged suspended transport SEDV (m3/s per metre of width) in the
// direction of wave propagation. SI arguments; every argument but SEDV holds
// its entry value on return.
void SMITH(double& RHOW, double& RHOS, double& D50, double& F, double& RH, double& FCW,
           double& UA, double& UB, double& PER, double& UCRS, double& PHI100, double& TSUSOFF,
           INT& IP2, double& SEDV);

// Shear velocities, roughness length and eddy-viscosity slope of the Smith
// boundary layer from the friction factor (CGS arguments); sets VK, USTARM,
// USTAR1, EVK0 and Z0 in BLCOM.
void USTARS(const double& UB, const double& D50, const double& RHOW, const double& FCW,
            const double& UA);

// ZFKS, the roughness length over the grain size, at the grain Reynolds
// number RSTAR: smooth below 3, the roughness table up to 100, rough above.
double roughnessRatio(double RSTAR);

}  // namespace shoalrun
