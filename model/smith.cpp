#include "smith.h"

#include <cmath>

#include "blcom.h"
#include "concn.h"
#include "record_format.h"
#include "precision.h"
#include "record.h"
#include "spline.h"
#include "channels.h"

namespace shoalrun {

namespace {

// Angle between waves and current (rad) from which the method's assumption
// of collinear flows is doubtful.
const double SMITH_ANGLE_LIMIT = SP(0.2f);

// Roughness table of the method's own: ZFKS, the roughness length over the
// grain size, against the grain Reynolds number RSTAR. The first value is
// 1/27 to single precision, so that the table meets the smooth-bed law
// 1/(9 RSTAR) at RSTAR = 3.
const double RSTAR_TABLE[14] = {3, 4, 5, 6, 8, 10, 13, 15, 20, 30, 40, 60, 80, 100};
const double ZFKS_TABLE[14] = {SP(0.037037037f), SP(0.029f),  SP(0.0253f), SP(0.023f),
                               SP(0.0217f),      SP(0.0214f), SP(0.0218f), SP(0.0223f),
                               SP(0.0236f),      SP(0.0265f), SP(0.029f),  SP(0.031f),
                               SP(0.0323f),      SP(0.03333333f)};

// Natural cubic spline through the roughness table, fitted once (the table
// is fixed) and evaluated at one abscissa inside the table.
const INT NT = 14;
const INT LDCOEF = 13;
struct RoughnessFit {
    double COEF[LDCOEF * 3] = {};
    RoughnessFit() {
        const double ENDPAR[4] = {0, 0, 0, 0};
        INT IER = 0;
        ICSICU(RSTAR_TABLE, ZFKS_TABLE, NT, ENDPAR, COEF, LDCOEF, IER);
    }
};

double roughnessSpline(double RSTAR) {
    static const RoughnessFit fit;
    double YE = 0;
    const INT NE = 1;
    INT IER = 0;
    ICSEVU(RSTAR_TABLE, ZFKS_TABLE, NT, fit.COEF, LDCOEF, &RSTAR, &YE, NE, IER);
    return YE;
}

}  // namespace

double roughnessRatio(double RSTAR) {
    if (RSTAR < 3) return 1 / (9 * RSTAR);  // hydraulically smooth
    if (RSTAR > 100) return SP(1.0f / 30.0f);  // hydraulically rough
    return roughnessSpline(RSTAR);
}

void USTARS(const double& UB, const double& D50, const double& RHOW, const double& FCW,
            const double& UA) {
    Blcom& bl = BLCOM();
    const double VISK = 0.013 / RHOW;  // kinematic viscosity of water (cm2/s)
    bl.VK = SP(0.4f);
    // Maximum wave shear velocity from the wave bed stress.
    const double TAUW = SP(0.5f) * FCW * RHOW * (UB * UB);
    bl.USTARM = std::sqrt(TAUW / RHOW);
    bl.USTAR1 = std::sqrt(FCW / 2) * UA;
    bl.EVK0 = (bl.USTAR1 + bl.USTARM) * bl.VK;
    const double RSTAR = bl.USTARM * D50 / VISK;
    bl.Z0 = roughnessRatio(RSTAR) * D50;
}

void SMITH(const RunRecord& r, double& SEDV) {
    const double &RHOW = r.RHOW, &RHOS = r.RHOS, &D50 = r.D50, &F = r.F, &FCW = r.FCW;
    const double &UA = r.UA, &UB = r.UB, &PER = r.PER, &UCRS = r.UCRS, &PHI100 = r.PHI100;
    const double& TSUSOFF = r.TSUSOFF;
    const INT& IP2 = r.IP2;
    // CGS copies of the run's values; the run record itself is not touched.
    const double rhow = RHOW / 1000;
    const double rhos = RHOS / 1000;
    const double d50 = D50 * 100;
    const double ua = UA * 100;
    const double ub = UB * 100;
    const double ucrs = UCRS * 100;
    // (The method takes its roughness from the grains alone, not from RH.)

    if (std::fabs(PHI100) >= SMITH_ANGLE_LIMIT) {
        warning("phi100_above_10_degrees", {"", "", "", " ***WARNING*** ",
                Rec(" PHI100 > 10 DEGREES").A("     ").A("SMITH (1977) METHOD MAY NOT BE APPROPRIATE")});
    }

    // With the Smith friction method the boundary layer is already in BLCOM.
    if (IP2 != 2) USTARS(ub, d50, rhow, FCW, ua);

    // Sediment is suspended from the wave crest until TSUSOFF.
    Blcom& bl = BLCOM();
    bl.T1 = 0;
    bl.T2 = TSUSOFF;

    double SEDX = 0;
    CONCN({.D50 = d50, .RHOS = rhos, .RHOW = rhow, .F = F, .PER = PER, .UCRS = ucrs, .FCW = FCW,
           .UB = ub},
          SEDX);
    SEDV = SEDX / 10000;  // cm2/s to m3/s per metre of width
}

}  // namespace shoalrun
