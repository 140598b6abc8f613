#include "settle.h"

#include <cmath>

#include "precision.h"

namespace shoalrun {

double settlingVelocity(double D50, double GRAV, double RHOW, double DRHO, double VISC,
                        UnitSystem units) {
    // The empirical coefficients are single-precision constants; the two
    // additive ones carry the length unit (m or cm).
    const double a1 = SP(0.099205f);
    const double a0 = units == UnitSystem::SI ? SP(0.00015476f) : SP(0.015476f);
    const double b1 = SP(0.074405f);
    const double b0 = units == UnitSystem::SI ? SP(0.00011607f) : SP(0.011607f);
    const double r = D50 / 2;  // grain radius
    const double root = std::sqrt(9 * (VISC * VISC) + r * r * GRAV * RHOW * DRHO * (a1 * D50 + a0));
    return (-3 * VISC + root) / (RHOW * (b1 * D50 + b0));
}

}  // namespace shoalrun
