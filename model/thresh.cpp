// Thresholds of motion: critical shear velocities and near-bed velocities for
// the initiation of bedload (Shields curve, or the Ackers-White mobility
// number for that method) and of suspension (settling velocity).
#include <cmath>

#include "record.h"
#include "settle.h"
#include "precision.h"
#include "steps.h"
#include "channels.h"

namespace shoalrun {

void THRESH(RunRecord& r) {
    // The record's fields under the names of the method's description (the
    // thresholds do not depend on the water depth).
    const double &UB = r.UB, &D50 = r.D50, &RHOS = r.RHOS, &RHOW = r.RHOW, &FCW = r.FCW;
    const INT& IP1 = r.IP1;
    double &USTCR = r.USTCR, &USTCRS = r.USTCRS, &UCR = r.UCR, &UCRS = r.UCRS;
    double &DGR = r.DGR, &AGR = r.AGR, &AWFAC = r.AWFAC;
    const double g = GRAV_SI;
    const double nu = VISC_SI / RHOW;  // kinematic viscosity of sea water
    const double drho = RHOS - RHOW;   // submerged density of the grains

    if (IP1 == 5) {
        // Ackers-White: dimensionless grain size and critical mobility number.
        const double sprime = drho / RHOW;
        DGR = D50 * std::pow(sprime * g / (nu * nu), SP(1.0f / 3.0f));
        if (DGR <= 1) fatalStop({" FINE SEDIMENT - THEORY NOT APPLICABLE"});
        if (UB == 0) {
            AGR = DGR > 60 ? SP(0.17f) : SP(0.23f) / std::sqrt(DGR) + SP(0.14f);
        } else {
            const double L = std::log10(DGR);
            AWFAC = std::pow(10.0, SP(0.092f) * (L * L) + SP(1.158f) * L - SP(0.367f));
            AGR = std::pow(DGR, -1.5) * AWFAC;
        }
        const double tauc = RHOW * g * D50 * sprime * (AGR * AGR);
        USTCR = std::sqrt(tauc / RHOW);
        UCR = USTCR / std::sqrt(FCW / 2);
        // The method has a single threshold.
        USTCRS = USTCR;
        UCRS = UCR;
        return;
    }

    // Bedload: the Shields curve as three fits in the grain parameter Xi.
    const double d3 = D50 * D50 * D50;
    const double xi = std::sqrt(drho * g * d3 / (nu * nu * RHOW));
    const double L = std::log10(xi);
    const double weight = drho * g * D50;  // submerged weight of a grain layer per area
    double tauc;
    if (xi >= 3000) {
        tauc = SP(0.045f) * weight;
    } else if (xi <= 100) {
        tauc = weight * std::pow(10.0, SP(0.041f) * (L * L) - SP(0.356f) * L - SP(0.977f));
    } else {
        tauc = weight * std::pow(10.0, SP(0.132f) * L - SP(1.804f));
    }
    USTCR = std::sqrt(tauc / RHOW);
    UCR = std::sqrt(2 * tauc / (RHOW * FCW));

    // Suspension begins when the shear velocity reaches 0.8 times the settling velocity.
    const double ws = settlingVelocity(D50, g, RHOW, drho, VISC_SI, UnitSystem::SI);
    const double taus = RHOW * SP(0.64f) * (ws * ws);
    USTCRS = std::sqrt(taus / RHOW);
    UCRS = std::sqrt(2 * taus / (RHOW * FCW));
}

}  // namespace shoalrun
