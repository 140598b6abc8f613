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

// What the Grant-Madsen iteration reads: the current U measured at Z, the
// folded wave-current angle, the waves at the bed and the roughness KB (m);
// IRUN names the run in its warnings.
struct GrantMadsenInput {
    INT IRUN = 0;
    double U = 0, Z = 0, PHI100 = 0, UB = 0, PER = 0, KB = 0;
};
// What it gives: the apparent roughness, the friction factor, the current
// at the top of the wave boundary layer and 1 m above the bed, the angle
// within the layer, and the current, wave and combined shear velocities.
struct GrantMadsenResult {
    double Z0C = 0, FCW = 0, UA = 0, PHIB = 0, U100 = 0, USTC = 0, USTW = 0, USTCW = 0;
};
void FRIC2(const GrantMadsenInput& in, GrantMadsenResult& out);

void FRIC3(const double& AB, const double& D50, double& FCW);

// Roughness length over grain roughness of the Smith bed at the roughness
// Reynolds number RSTAR: smooth below 3, rough above 100, table B between.
double smithRoughnessRatio(double RSTAR);

// From the record's U, Z, UB, PER, D50 and RHOW (SI); assigns FCW, UA,
// U100, USTCS, USTWS and USTCWS, and RH with the grain roughness (D50).
// Leaves VK, USTARM, Z0, USTAR1 and EVK0 in BLCOM (CGS).
void FRIC4(RunRecord& r);

// ANG in [0, 2 pi): bearing of the vector with northward component CC and
// eastward component SC. With both components zero the bearing is undefined
// and ANG is set to 0.
void RTAN3(double& ANG, const double& SC, const double& CC);

}  // namespace shoalrun
