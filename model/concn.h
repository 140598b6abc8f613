// Concentration profile and depth integration of the Smith (1977) suspended
// load: reference concentration through the wave cycle, its Fourier
// coefficients, and the height integral of the window-averaged flux u c.
// Everything in CGS; the boundary-layer state comes from BLCOM.
#pragma once

#include "precision.h"
#include <cstdint>

namespace shoalrun {


// What the concentration profile reads beside BLCOM, in CGS units.
struct SuspensionInput {
    double D50 = 0;   // grain size (cm)
    double RHOS = 0;  // sediment density (g/cm3)
    double RHOW = 0;  // fluid density (g/cm3)
    double F = 0;     // fraction of the bed material of grain size D50
    double PER = 0;   // wave period (s)
    double UCRS = 0;  // critical near-bed velocity for suspension (cm/s)
    double FCW = 0;   // friction factor
    double UB = 0;    // near-bed orbital velocity (cm/s)
};

// Net suspended transport SEDX (cm2/s) in the direction of wave propagation.
// Needs USTAR1, USTARM, Z0, EVK0, T1, T2 in BLCOM. Writes five progress lines to the console. The result is the
// average over the wave period; it is 0, with a warning, when the settling
// exponent PN exceeds 3.125.
void CONCN(const SuspensionInput& in, double& SEDX);

// Whether the calling thread's concentration profile takes its wave part
// (ZA/z)^(PN/2) as the square root of its mean part (ZA/z)^PN (the faster
// form, whose last digits differ) instead of a power of its own (the
// default). Set for a run by the library's ComputeOptions::fastForms.
void setProfileRootForm(bool on);

// Romberg integral of F9Z over height from ZLOW to ZUP: NLEV interval
// halvings, MEXT extrapolation columns, no convergence test. RSLT the
// integral, ERR an error estimate. Writes the " RSLT = " console line.
void ROMBZ(const INT& NLEV, const double& ZLOW, const double& ZUP, const INT& MEXT, double& RSLT,
           double& ERR);

// FZ: mean over the suspension window T1..T2 of u(z, t) c(z, t) at height Z
// (cm), with c the real series of the reference concentration (harmonics 1
// to 25) carried down from ZA. Requires T2 > T1.
void F9Z(double& FZ, const double& Z);

// Closed-form integrals over T1..T2 of the products of the wave harmonics
// used by F9Z (omega = W, m the harmonic number).
struct WindowIntegrals {
    double RI1 = 0;  // cos wt
    double RI2 = 0;  // sin wt
    double RI5 = 0;  // cos^2 wt
    double RI7 = 0;  // sin^2 wt
    double RI9 = 0;  // sin wt cos wt
};
struct HarmonicIntegrals {
    double RI3 = 0;   // cos mwt
    double RI4 = 0;   // sin mwt
    double RI6 = 0;   // cos wt cos mwt  (m >= 2)
    double RI8 = 0;   // sin wt sin mwt  (m >= 2)
    double RI10 = 0;  // cos wt sin mwt  (m >= 2)
    double RI11 = 0;  // sin wt cos mwt  (m >= 2)
};
WindowIntegrals windowIntegrals(double W, double T1, double T2);
// For m = 1 only RI3 and RI4 are formed; the products are those of
// windowIntegrals.
HarmonicIntegrals harmonicIntegrals(INT M, double W, double T1, double T2);

}  // namespace shoalrun
