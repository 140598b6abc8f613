// Friction step of a run: classifies the forcing (current only, waves only,
// combined flow) and fills the friction factor, the near-bed current and the
// shear velocities, by the Grant and Madsen (1979) iteration or the Smith
// (1977) boundary layer for combined flow.
#include "record.h"
#include "fricfac.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "blcom.h"
#include "record_format.h"
#include "kelvin.h"
#include "precision.h"
#include "spline.h"
#include "channels.h"

namespace shoalrun {
namespace {


// Von Karman's constant as the model holds it.
const double VKARMAN = SP(0.4f);

// Relative change below which the Grant-Madsen iterations have converged.
const double GM_TOLERANCE = SP(1e-5f);

// Angle between waves and current above which the Smith method, which treats
// them as collinear, is doubtful (rad, about 11.5 degrees).
const double SMITH_ANGLE_LIMIT = SP(0.2f);

std::string forRun(const INT& IRUN) { return Rec(" FOR BT#").I(3, IRUN).str(); }

void warnNotConverged(const INT& IRUN, const char* quantity) {
    warning("friction_not_converged", {"", "", " ***WARNING*** ",
            Rec(forRun(IRUN))
                .A(" ")
                .A(quantity)
                .A(" NOT CONVERGED IN ")
                .I(3, kGrantMadsenPassLimit)
                .A(" PASSES")
                .A("  ")
                .A(" GRANT AND MADSEN (1979) METHOD, LAST VALUES USED")});
}

}  // namespace

void FRIC1(const double& U, const double& Z, const double& D50, double& RH, double& FCW,
           double& UA, double& U100) {
    // Sternberg's drag for a steady current.
    FCW = SP(0.006f);
    // A bed entered without roughness is taken as flat sand: its grains roughen it.
    if (RH == 0) RH = D50;
    // Logarithmic profile with roughness length RH/30, scaled to the measured
    // speed at Z and evaluated 1 m above the bed.
    U100 = U * std::log(30 / RH) / std::log(30 * Z / RH);
    UA = U100;
}

void FRIC3(const double& AB, const double& D50, double& FCW) {
    // Swart-type wave friction factor with the grain diameter as roughness,
    // capped at the rough-bed limit.
    const double swart = std::exp(SP(5.213f) * std::pow(D50 / AB, SP(0.194f)) - SP(5.977f));
    FCW = std::min(0.28, swart);
}

void FRIC2(const GrantMadsenInput& in, GrantMadsenResult& out) {
    const INT& IRUN = in.IRUN;
    const double &U = in.U, &Z = in.Z, &PHI100 = in.PHI100, &UB = in.UB, &PER = in.PER;
    const double& KB = in.KB;
    double &Z0C = out.Z0C, &FCW = out.FCW, &UA = out.UA, &PHIB = out.PHIB, &U100 = out.U100;
    double &USTC = out.USTC, &USTW = out.USTW, &USTCW = out.USTCW;
    const double kappa = VKARMAN;
    const double omega = 2 * kPi / PER;
    PHIB = PHI100;
    const double z0 = KB / 30;  // roughness length of the bed

    double CR = 1;  // ratio of the combined to the wave-only maximum bed stress
    FCW = SP(0.01f);
    const double ln10 = std::log(10.0);
    double DELTCW = 0;  // thickness of the wave boundary layer
    bool newtonWarned = false;
    const double cosPHI100 = std::cos(PHI100);

    for (int pass = 1;; ++pass) {
        const double A = CR * UB / (omega * z0);

        // Wave friction factor from the implicit relation
        // 1/X + log10(1/X) = log10(A) - 1.65 + 0.24 X with X = 4 sqrt(FCW).
        for (int step = 1;; ++step) {
            const double X = 4 * std::sqrt(FCW);
            const double f = SP(0.24f) * X - SP(1.65f) + std::log10(A * X) - 1 / X;
            const double fprime = 1 / (X * X) + SP(0.24f) + 1 / (X * ln10);
            const double Xnew = X - f / fprime;
            const double FCWnew = (Xnew / 4) * (Xnew / 4);
            const double change = std::fabs(FCWnew / FCW - 1);
            FCW = FCWnew;
            if (!(change >= GM_TOLERANCE)) break;
            if (step == kGrantMadsenPassLimit) {
                if (!newtonWarned) warnNotConverged(IRUN, "FCW");
                newtonWarned = true;
                break;
            }
        }

        // Wave and combined shear velocities, boundary-layer thickness 2 kappa USTCW / omega.
        USTW = std::sqrt(SP(0.5f) * CR * FCW) * UB;
        USTCW = std::sqrt(CR) * USTW;
        DELTCW = SP(0.8f) * USTCW / omega;

        // Current shear velocity that matches the measured U at Z to the log
        // profile above the wave boundary layer: B USTC^2 + C USTC - kappa U = 0.
        const double B = std::log(DELTCW / z0) / USTCW;
        const double C = std::log(Z / DELTCW);
        USTC = (std::sqrt(C * C + 4 * B * kappa * U) - C) / (2 * B);
        Z0C = DELTCW * std::exp(-USTC * B);  // apparent roughness felt by the current

        const double q = USTC / USTW;
        const double q2 = q * q;
        const double CRnew = std::sqrt(1 + 2 * q2 * cosPHI100 + q2 * q2);
        const double change = std::fabs(CRnew / CR - 1);
        CR = CRnew;
        if (!(change >= GM_TOLERANCE)) break;
        if (pass == kGrantMadsenPassLimit) {
            warnNotConverged(IRUN, "CR");
            break;
        }
    }

    // Current speed at the top of the wave boundary layer.
    UA = (USTC / kappa) * std::log(DELTCW / Z0C);
    if (Z < DELTCW) {
        warning("deltcw_above_z", {"", "", "", " ***WARNING***",
                Rec(forRun(IRUN))
                    .A(" DELTCW>Z")
                    .A("  ")
                    .A(" GRANT AND MADSEN (1979) METHOD MAY NOT BE APPROPRIATE")});
    }
    if (DELTCW > 1) {
        // 1 m lies inside the wave boundary layer.
        U100 = (USTC / USTCW) * (USTC / kappa) * std::log(1 / z0);
    } else {
        U100 = (USTC / kappa) * std::log(1 / Z0C);
    }
}

void RTAN3(double& ANG, const double& SC, const double& CC) {
    if (CC == 0 && SC == 0) {
        ANG = 0;
    } else if (CC == 0 && SC > 0) {
        ANG = kPi / 2;
    } else if (CC < 0 && SC == 0) {
        ANG = kPi;
    } else if (CC == 0 && SC < 0) {
        ANG = 3 * kPi / 2;
    } else if (CC > 0 && SC >= 0) {
        ANG = std::atan2(SC, CC);
    } else if (CC < 0 && SC > 0) {
        ANG = kPi - std::atan2(SC, -CC);
    } else if (CC < 0 && SC < 0) {
        ANG = kPi + std::atan2(-SC, -CC);
    } else if (CC > 0 && SC < 0) {
        ANG = 2 * kPi - std::atan2(-SC, CC);
    }
}

double smithRoughnessRatio(double RSTAR) {
    if (RSTAR < 3) return 1 / (9 * RSTAR);   // hydraulically smooth
    if (RSTAR > 100) return SP(1.0f / 30.0f);  // hydraulically rough
    return splineTableB(RSTAR);                // transition
}

void FRIC4(RunRecord& r) {
    // The record's fields under the names of the method's description.
    const double &U = r.U, &Z = r.Z, &UB = r.UB, &PER = r.PER, &D50 = r.D50, &RHOW = r.RHOW;
    double &FCW = r.FCW, &UA = r.UA, &RH = r.RH, &U100 = r.U100, &USTCS = r.USTCS;
    double &USTWS = r.USTWS, &USTCWS = r.USTCWS;
    // Centimetre-gram-second units throughout.
    const double u = U * 100;
    const double z = Z * 100;
    const double U0 = UB * 100;  // near-bed orbital velocity amplitude
    const double d50 = D50 * 100;
    const double rho = RHOW / 1000;
    const double kappa = VKARMAN;
    const double nu = 0.013 / rho;  // kinematic viscosity
    const double omega = 2 * kPi / PER;

    // Maximum wave shear velocity from the empirical wave boundary-layer
    // relation (table A), alternating with the roughness length of the grains
    // at the resulting roughness Reynolds number (table B).
    double Z0 = 0.001;
    double ZFKS = 1.0 / 30.0;
    double USU0 = 0;
    double USU0SV = 0;
    for (int pass = 1;; ++pass) {
        const double RK0U0 = splineTableA(omega * Z0 / U0);
        USU0 = RK0U0 / kappa;
        const double DIFF = std::fabs(USU0 - USU0SV) / USU0;
        if (pass > 50 || DIFF < 1e-6) break;
        const double USTARM = U0 * USU0;
        const double RSTAR = USTARM * d50 / nu;
        ZFKS = smithRoughnessRatio(RSTAR);
        Z0 = ZFKS * d50;
        USU0SV = USU0;
    }
    const double USTARM = USU0 * U0;
    const double RKB = Z0 / ZFKS;  // grain roughness, the grain diameter

    // Current: logarithmic profile with roughness length RKB/30 scaled to the
    // measured speed, at 1 m; its shear velocity by a drag coefficient of 0.003.
    const double u100 = u * std::log(3000 / RKB) / std::log(30 * z / RKB);
    const double ua = u100;
    const double USTAR1 = std::sqrt(0.006 / 2) * ua;

    // Eddy viscosity EVK0 z; the oscillatory boundary layer in Kelvin functions
    // of the scaled height XI = 2 sqrt(omega z / EVK0).
    const double EVK0 = kappa * (USTAR1 + USTARM);
    const double XI0 = 2 * std::sqrt(omega * Z0 / EVK0);
    double VR00 = 0, VI00 = 0, VR10 = 0, VI10 = 0;
    KELVIN(1, 0, 0.0, XI0, VR00, VI00);
    if (std::fabs(VI00) < 1e-30) VI00 = 0;
    KELVIN(1, 1, 0.0, XI0, VR10, VI10);

    // Maximum combined bed stress: current stress plus the wave stress amplitude.
    const double D = std::sqrt(2.0) * (VR00 * VR00 + VI00 * VI00);
    const double DF1 = ((VR10 + VI10) * VR00 + (VI10 - VR10) * VI00) / D;
    const double DF2 = -((VR10 + VI10) * VI00 - (VI10 - VR10) * VR00) / D;
    const double TAUM = rho * (USTAR1 * EVK0 / (kappa * (1 + USTARM / USTAR1)) +
                               0.5 * U0 * XI0 * EVK0 * std::sqrt(DF1 * DF1 + DF2 * DF2));

    // Wave velocity at the reference height ZW: U0 [(1 - F1) cos wt + F2 sin wt].
    const double DELW = SP(0.03f) * U0 / omega;
    const double ZW = DELW;
    const double XI = 2 * std::sqrt(omega * ZW / EVK0);
    double VR0Z = 0, VI0Z = 0;
    KELVIN(1, 0, 0.0, XI, VR0Z, VI0Z);
    const double K2 = VR00 * VR00 + VI00 * VI00;
    const double F1 = (VR0Z * VR00 + VI0Z * VI00) / K2;
    const double F2 = (VI0Z * VR00 - VR0Z * VI00) / K2;

    // Phase of the largest wave velocity there, and the largest combined velocity.
    double theta = 0;
    RTAN3(theta, F2, 1 - F1);
    const double TM = theta / omega;
    const double UM = (USTAR1 / kappa) * std::log(ZW / Z0) / (1 + USTARM / USTAR1) +
                      U0 * ((1 - F1) * std::cos(omega * TM) + F2 * std::sin(omega * TM));

    // Friction factor relating the maximum stress to that velocity; none when
    // the velocity is not positive (or is beyond any physical size).
    if (UM <= 0 || 1 / UM < 1e-30) {
        FCW = 0;
    } else {
        FCW = 2 * TAUM / (rho * (UM * UM));
    }

    // State left for the Smith suspended-load method (CGS).
    Blcom& bl = BLCOM();
    bl.VK = kappa;
    bl.USTARM = USTARM;
    bl.Z0 = Z0;
    bl.USTAR1 = USTAR1;
    bl.EVK0 = EVK0;

    // Results in SI.
    UA = ua / 100;
    U100 = u100 / 100;
    RH = RKB / 100;
    USTCS = USTAR1 / 100;
    USTWS = USTARM / 100;
    USTCWS = std::sqrt(TAUM / (10 * RHOW));
}

void FRICFAC(RunRecord& r) {
    // The record's fields under the names of the method's description.
    const INT &IRUN = r.IRUN, &IP2 = r.IP2;
    const double &U = r.U, &Z = r.Z, &DIR = r.DIR, &UB = r.UB, &AB = r.AB, &PER = r.PER;
    const double &WDIR = r.WDIR, &D50 = r.D50;
    double &RH = r.RH, &Z0C = r.Z0C, &FCW = r.FCW, &UA = r.UA, &PHIB = r.PHIB, &U100 = r.U100;
    double &PHI100 = r.PHI100, &USTCS = r.USTCS, &USTWS = r.USTWS, &USTCWS = r.USTCWS;
    double &USTC = r.USTC, &USTW = r.USTW, &USTCW = r.USTCW;
    USTCS = USTWS = USTCWS = 0;
    USTC = USTW = USTCW = 0;

    if (UB == 0) {  // current only
        FRIC1(U, Z, D50, RH, FCW, UA, U100);
        PHIB = PHI100 = 0;
        Z0C = RH;
        return;
    }
    if (U == 0) {  // waves only
        FRIC3(AB, D50, FCW);
        UA = U100 = PHIB = PHI100 = 0;
        Z0C = RH;
        // Grain-roughness wave shear velocity from the same friction factor;
        // with no current it is also the combined one.
        USTWS = std::sqrt(FCW / 2) * UB;
        USTCWS = USTWS;
        return;
    }

    // Combined flow: angle between the wave and current lines, folded to 0..90 degrees.
    const double d = std::fabs(DIR - WDIR);
    PHI100 = std::min({d, std::fabs(d - 180), 360 - d}) * kPi / 180;
    PHIB = PHI100;

    if (IP2 == 2) {  // Smith (1977)
        if (std::fabs(PHI100) >= SMITH_ANGLE_LIMIT) {
            warning("phi100_above_10_degrees", {"", "", "", " ***WARNING*** ",
                    Rec(" PHI100 > 10 DEGREES")
                        .A("     ")
                        .A("SMITH (1977) METHOD MAY NOT BE APPROPRIATE")});
        }
        FRIC4(r);
        USTC = USTW = USTCW = 0;
        Z0C = RH;
        if (FCW < 0.006) FCW = 0.006;
    } else {  // Grant and Madsen (1979)
        const double grainKB = SP(2.5f) * D50;
        const GrantMadsenInput grain{IRUN, U, Z, PHI100, UB, PER, grainKB};
        GrantMadsenResult g;
        if (RH == 0) {
            // The grains alone: their shear velocities are the skin-friction ones.
            FRIC2(grain, g);
            Z0C = g.Z0C;
            FCW = g.FCW;
            UA = g.UA;
            PHIB = g.PHIB;
            U100 = g.U100;
            USTCS = g.USTC;
            USTWS = g.USTW;
            USTCWS = g.USTCW;
        } else {
            // Total roughness (grains plus ripples of steepness 0.1) for the
            // current and the total shear velocities ...
            const double totalKB = grainKB + SP(27.7f) * RH * SP(0.1f);
            GrantMadsenResult total;
            FRIC2({IRUN, U, Z, PHI100, UB, PER, totalKB}, total);
            Z0C = total.Z0C;
            UA = total.UA;
            PHIB = total.PHIB;
            U100 = total.U100;
            USTC = total.USTC;
            USTW = total.USTW;
            USTCW = total.USTCW;
            // ... grain roughness alone for the friction factor and the
            // skin-friction shear velocities.
            FRIC2(grain, g);
            FCW = g.FCW;
            USTCS = g.USTC;
            USTWS = g.USTW;
            USTCWS = g.USTCW;
        }
    }

    // Applicability of the chosen method: Grant-Madsen for wave-dominated,
    // Smith for current-dominated flows.
    const double ratio = UA / UB;
    if (IP2 == 1 && ratio > 1) {
        warning("current_exceeds_waves", {"", "", " ***WARNING*** ",
                Rec(forRun(IRUN))
                    .A(" UA/UB>1.0")
                    .A("  ")
                    .A(" GRANT AND MADSEN (1979) METHOD MAY NOT BE APPROPRIATE")});
    } else if (IP2 == 2 && ratio <= 1) {
        warning("waves_exceed_current", {"", "", " ***WARNING*** ",
                Rec(forRun(IRUN))
                    .A(" UA/UB<1.0")
                    .A("  ")
                    .A("SMITH (1977) METHOD MAY NOT BE APPROPRIATE")});
    }
}

}  // namespace shoalrun
