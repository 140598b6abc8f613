// OSCIL: linear (Airy) wave theory at the bed: the wavelength from the
// dispersion relation, the maximum bottom orbital velocity and excursion,
// and the breaking-wave warning.
#include <cmath>

#include "record_format.h"
#include "precision.h"
#include "steps.h"
#include "channels.h"
#include "shoalrun/applicability.h"

namespace shoalrun {

namespace {
// Passes of the Newton iteration after which the last estimate is used.
constexpr int kMaxNewtonPasses = 200;
}  // namespace

void OSCIL(const double& WHT, const double& PER, const double& D, double& UB, double& AB,
           double& WL, INT& IBRK, const INT& IRUN) {
    const double G = GRAV_SI;
    const double TWOPI = 2.0 * kPi;

    // Deep-water wavelength.
    const double L0 = deepWaterWavelength(PER);

    // No waves, or deep water where the waves do not reach the bed.
    if (!wavesReachBed(D, WHT, PER)) {
        UB = 0;
        AB = 0;
        WL = 0;
        return;
    }

    // Angular frequency and the deep-water parameter y = omega^2 h / g.
    const double W = TWOPI / PER;
    const double Y = W * W * D / G;

    // Newton's method for x = kh on coth(x) - x/y = 0, rising from x = y.
    double X = Y;
    bool converged = false;
    for (int pass = 0; pass < kMaxNewtonPasses; ++pass) {
        const double S = std::sinh(X);
        const double DELTA = (1.0 / std::tanh(X) - X / Y) / (1.0 / Y + 1.0 / (S * S));
        X = X + DELTA;
        if (std::fabs(DELTA) < SP(0.0001f)) {
            converged = true;
            break;
        }
    }
    if (!converged) {
        warning("dispersion_not_converged", {"", "", "", " ***WARNING***",
                Rec(" FOR BT#").I(3, IRUN).A(" THE DISPERSION EQUATION DID NOT CONVERGE IN 200 ITERATIONS"),
                " THE LAST ESTIMATE OF THE WAVE NUMBER IS USED"});
    }

    WL = L0 * std::tanh(X);

    // Breaking: the wave is higher than the limiting height at this depth.
    IBRK = 0;
    const double HMAX = (WL * SP(0.142f)) * std::tanh(X);
    if (HMAX <= WHT) {
        warning("breaking_waves", {"", "", "", " ***WARNING***",
                " THIS CASE CORRESPONDS TO BREAKING WAVE CONDITIONS WHERE",
                " LINEAR WAVE THEORY IS NOT VALID"});
        IBRK = 1;
    }

    UB = kPi * WHT / (PER * std::sinh(X));
    AB = UB / W;
}

}  // namespace shoalrun
