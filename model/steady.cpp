// Transport rates under a steady current alone: Engelund-Hansen, Einstein-Brown,
// modified Bagnold, Yalin, Ackers-White, and the cohesive-sediment method.
#include <algorithm>
#include <cmath>

#include "cohesive.h"
#include "record_format.h"
#include "precision.h"
#include "record.h"
#include "transpo.h"
#include "channels.h"

namespace shoalrun {

void ENGHAN(const double& U100, const double& TAUB, const double& RHOW, const double& D50,
            const double& DGAMMA, double& SEDV) {
    // Total load 0.05 U^2 u*^3 / ((s-1)^2 g^2 D50), with u*^3 = sqrt(TAUB^3/RHOW^3).
    SEDV = SP(0.05f) * (U100 * U100) * std::sqrt(RHOW * (TAUB * TAUB * TAUB)) /
           ((DGAMMA * DGAMMA) * D50);
}

void EINBWN(const double& FALL, const double& D50, const double& TAUB, const double& DGAMMA,
            double& SEDV) {
    const double theta = TAUB / (DGAMMA * D50);  // Shields parameter of the current
    SEDV = 40 * FALL * D50 * (theta * theta * theta);
}

void BAGNLD(const double& RHOS, const double& U100, const double& UCR, double& SEDV) {
    // Only the speed in excess of the critical one does work on the bed: a
    // current below UCR moves nothing. (For fine grains the suspension
    // threshold lies below the bedload one, so such currents reach here.)
    const double excess = std::max(U100 - UCR, 0.0);
    SEDV = (1.73 / RHOS) * (excess * excess * excess);
}

void YALIN(const TransportInput& c, double& SEDV) {
    const double &FCW = c.FCW, &UA = c.UA, &UCR = c.UCR, &RHOW = c.RHOW, &RHOS = c.RHOS;
    const double &TAUCR = c.TAUCR, &G = c.G, &DRHO = c.DRHO, &D50 = c.D50;
    const double ust = std::sqrt(FCW / 2) * UA;  // shear velocity of the current
    const double ratio = UA / UCR;
    const double YS = ratio * ratio - 1;  // excess shear over the threshold
    if (YS <= 0) {
        // At the threshold the rate vanishes (limit of the formula); below it
        // the grains do not move (the formula's last factor would change sign
        // and give a positive rate).
        SEDV = 0;
        return;
    }
    const double YA =
        SP(2.45f) * std::pow(RHOW / RHOS, SP(0.4f)) * std::sqrt(TAUCR / (G * DRHO * D50));
    SEDV = SP(0.635f) * D50 * ust * YS * (1 - std::log(1 + YA * YS) / (YA * YS));
}

void INTVAL(const double& DGR, double& AWC, double& AWM, double& AWN) {
    if (DGR > 60) {
        // Coarse sediment: transport by bedload alone.
        AWN = 0;
        AWM = SP(1.5f);
        AWC = SP(0.025f);
    } else if (DGR > 1) {
        const double L = std::log10(DGR);
        AWN = 1 - SP(0.56f) * L;
        AWM = SP(9.66f) / DGR + SP(1.34f);
        AWC = std::pow(10.0, SP(2.86f) * L - L * L - SP(3.53f));
    } else {
        fatalStop({" FINE SEDIMENT - THEORY NOT APPLICABLE"});
    }
}

void ACKWHT(const TransportInput& c, double& SEDV) {
    const double &RHOW = c.RHOW, &DGAMMA = c.DGAMMA, &G = c.G, &DGR = c.DGR, &UA = c.UA;
    const double &FCW = c.FCW, &D50 = c.D50, &D = c.D, &AGR = c.AGR;
    const double s1 = DGAMMA / (RHOW * G);  // submerged relative density
    double AWC = 0, AWM = 0, AWN = 0;
    INTVAL(DGR, AWC, AWM, AWN);
    const double ust = std::sqrt(FCW / 2) * UA;
    // Mobility number: the grain shear over the submerged weight, blended with
    // the depth-averaged speed by the transition exponent n.
    const double FGR = std::pow(ust, AWN) / std::sqrt(G * D50 * s1) *
                       std::pow(UA / (SP(5.75f) * std::log10(10 * D / D50)), 1 - AWN);
    if (FGR < AGR) {
        warning("below_ackers_white_threshold", {" ACKERS-WHITE MOBILITY NUMBER \"FGR\" IS LESS THAN \"AGR\",",
                " WHERE AGR IS THE CRITICAL MOBILITY NUMBER",
                " CALCULATED USING THE ACKERS-WHITE METHOD"});
        SEDV = 0;
        return;
    }
    const double GGR = AWC * std::pow(FGR / AGR - 1, AWM);  // dimensionless transport
    SEDV = UA * D50 * GGR * std::pow(UA / ust, AWN);
}

void TARVGB(const RunRecord& r, const double& TAUB, double& SEDM, double& CCALC) {
    const double &RHOW = r.RHOW, &CINIT = r.CINIT, &TAUCE = r.TAUCE, &TAUCD = r.TAUCD;
    const double &WSET = r.WSET, &PROBR = r.PROBR, &ERCOEF = r.ERCOEF, &UA = r.UA, &D = r.D;
    const double ppm = SP(1000000.0f);
    const double PDEP = depositionFactor(TAUB, TAUCD);
    const bool eroding = TAUCE < TAUB;
    if (CINIT == 0) {
        // Equilibrium concentration: erosion balances deposition.
        if (eroding && WSET * PDEP * PROBR == 0) {
            cohesiveUndefinedNote(WSET, PROBR, PDEP, TAUCD);
            SEDM = 0;
            CCALC = 0;
            return;
        }
        CCALC = eroding ? (TAUB - TAUCE) * ERCOEF * ppm / (WSET * PDEP * PROBR) : 0;
        SEDM = (CCALC / ppm) * RHOW * D * UA;
    } else {
        // From the initial concentration, with half an hour of net erosion
        // minus deposition.
        const double E = eroding ? (TAUB - TAUCE) * ERCOEF : 0;
        const double Q = (CINIT / ppm) * WSET * PDEP * PROBR;
        SEDM = (CINIT / ppm) * RHOW * D * UA + (E - Q) * 1800;
        CCALC = SEDM * ppm / (RHOW * D * UA);
    }
}

}  // namespace shoalrun
