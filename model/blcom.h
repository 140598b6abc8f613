// BLCOM: the boundary-layer state of the Smith (1977) method, shared by the
// combined wave-current boundary layer (FRIC4), the suspended-load driver
// (SMITH, USTARS) and the concentration profile (CONCN, F9Z). CGS units.
// Zero at start, never cleared between runs.
#pragma once

#include "precision.h"

namespace shoalrun {

struct Blcom {
    double USTAR1 = 0;  // current shear velocity (cm/s)
    double VK = 0;      // von Karman constant, 0.4
    double USTARM = 0;  // maximum wave shear velocity (cm/s)
    double Z0 = 0;      // bottom roughness length (cm)
    double ZA = 0;      // reference height of the concentration, 2 D50 (cm)
    double EVK0 = 0;    // eddy-viscosity slope VK (USTAR1 + USTARM) (cm/s)
    double U0 = 0;      // near-bed orbital velocity amplitude (cm/s)
    double XI0KER = 0, XI0KEI = 0;  // ker, kei of order 0 at XI0
    double XIAKER = 0, XIAKEI = 0;  // ker, kei of order PN at XIA
    double PN = 0;      // settling exponent FALL / EVK0
    double T1 = 0, T2 = 0;          // suspension time window after the crest (s)
    // Transform of the reference-concentration samples (fourier50): AM[1] the
    // mean, AM[k], BM[k] the cosine and sine sums of frequency index k - 1;
    // the series terms are formed from them by seriesTerm50.
    double AM[101] = {};  // cosine coefficients, AM[1..100]
    double BM[101] = {};  // sine coefficients, BM[1..100]
    double W = 0;       // wave angular frequency (rad/s)
    INT NSAMP = 0;  // samples per period; F9Z sums harmonics 1..NSAMP/2

    // Every value back to 0, as at the start of a batch, in place.
    void clear();
};

// The program's one boundary-layer state (per thread, so that runs computed on
// different threads do not share it).
Blcom& BLCOM();

}  // namespace shoalrun
