// Friction factors, near-bed current and shear velocities (FRICFAC and its
// helpers). FRICFAC itself is declared with the other steps in steps.h.
//
//   FRIC1  current only: Sternberg friction factor and log profile to 1 m
//   FRIC2  Grant and Madsen (1979) combined wave-current iteration
//   FRIC3  waves only: Swart-type friction factor with grain roughness
//   FRIC4  Smith (1977) combined wave-current boundary layer (CGS inside)
//   RTAN3  compass bearing of a vector from its two components
#pragma once

#include "steps.h"

namespace shoalrun {

// Most Grant-Madsen passes made before giving up and going on with the last
// values (normal convergence takes well under twenty).
inline constexpr int kGrantMadsenPassLimit = 200;

void FRIC1(const double& U, const double& Z, const double& D50, double& RH, double& FCW,
           double& UA, double& U100);

void FRIC2(const INT& IRUN, const double& U, const double& Z, const double& PHI100,
           const double& UB, const double& PER, const double& KB, double& Z0C, double& FCW,
           double& UA, double& PHIB, double& U100, double& USTC, double& USTW, double& USTCW);

void FRIC3(const double& AB, const double& D50, double& FCW);

// Roughness length over grain roughness of the Smith bed at the roughness
// Reynolds number RSTAR: smooth below 3, rough above 100, table B between.
double smithRoughnessRatio(double RSTAR);

// Inputs and outputs in SI; RH is overwritten with the grain roughness (D50).
// Leaves VK, USTARM, Z0, USTAR1 and EVK0 in BLCOM (CGS).
void FRIC4(const double& U, const double& Z, const double& UB, const double& PER,
           const double& D50, const double& RHOW, double& FCW, double& UA, double& RH,
           double& U100, double& USTCS, double& USTWS, double& USTCWS);

// ANG in [0, 2 pi): bearing of the vector with northward component CC and
// eastward component SC. With both components zero the bearing is undefined
// and ANG is set to 0.
void RTAN3(double& ANG, const double& SC, const double& CC);

}  // namespace shoalrun
