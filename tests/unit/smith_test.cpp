// The Smith suspended-load driver and its shear velocities: the worked
// example, the roughness regimes and their bounds, the unit conversions (the
// run record left as it was), the choice between USTARS and the friction
// step's boundary layer, the suspension window and the angle warning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "blcom.h"
#include "concn.h"
#include "precision.h"
#include "record.h"
#include "smith.h"
#include "channels.h"

namespace shoalrun {
namespace {

// UB 0.5 m/s, FCW 0.01, UA 0.2 m/s, D50 0.2 mm, RHOW 1025 kg/m3, in CGS.
TEST(Ustars, WorkedExample) {
    USTARS(50.0, 0.02, 1.025, 0.01, 20.0);
    const Blcom& bl = BLCOM();
    // USTARM = sqrt(0.5 * 0.01 * 50^2) = sqrt(12.5); USTAR1 = sqrt(0.005) * 20;
    // EVK0 = 0.4 (USTAR1 + USTARM) with 0.4 in single precision.
    EXPECT_NEAR(bl.USTARM, 3.5355339059, 1e-9);
    EXPECT_NEAR(bl.USTAR1, 1.4142135624, 1e-9);
    EXPECT_NEAR(bl.EVK0, 1.9798990168, 1e-9);
    EXPECT_EQ(bl.VK, SP(0.4f));
    // RSTAR = USTARM D50 / (0.013 / RHOW) = 5.5752650; the natural cubic spline
    // of the roughness table there (SciPy CubicSpline, bc_type='natural', on
    // the single-precision ZFKS values) is 0.0238663204, between the table
    // values at 5 and 6.
    EXPECT_NEAR(bl.USTARM * 0.02 / (0.013 / 1.025), 5.5752650055, 1e-9);
    EXPECT_NEAR(bl.Z0 / 0.02, 0.0238663204, 1e-9);
}

TEST(Ustars, RoughnessRegimes) {
    struct Case {
        double RSTAR, ZFKS;
        double tol;
    } cases[] = {
        {0.5, 1 / 4.5, 1e-15},                 // smooth: VISK / (9 USTARM) over D50
        {2.999999, 1 / (9 * 2.999999), 1e-15},
        {3, SP(0.037037037f), 1e-15},          // first table point, equal to 1/27
        {3.5, 0.0326128587, 1e-10},            // spline values from SciPy's natural
        {6, SP(0.023f), 1e-15},                // cubic spline on the same table
        {50, 0.0303341572, 1e-10},
        {99.5, 0.0333097491, 1e-10},
        {100, SP(0.03333333f), 1e-15},         // last table point
        {100.000001, SP(0.033333335f), 0},     // rough: 1/30 in single precision
        {5000, SP(0.033333335f), 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(roughnessRatio(c.RSTAR), c.ZFKS, c.tol) << c.RSTAR;
    }
    // The smooth and transitional regimes meet without a jump at 3.
    EXPECT_NEAR(roughnessRatio(std::nextafter(3.0, 0.0)), roughnessRatio(3.0), 1e-9);
}

TEST(Ustars, RoughnessLengthInEachRegime) {
    // RSTAR = sqrt(0.5 FCW) UB D50 RHOW / 0.013, chosen through D50.
    const double rstarSmooth = std::sqrt(12.5) * 0.005 * 1.025 / 0.013;  // 1.394
    struct Case {
        double D50, ZFKS;
    } cases[] = {
        {0.005, 1 / (9 * rstarSmooth)},  // smooth
        {0.02, 0.0238663204},            // RSTAR 5.575: table (worked example)
        {0.5, SP(0.033333335f)},         // RSTAR 139.4: rough
    };
    for (const Case& c : cases) {
        USTARS(50.0, c.D50, 1.025, 0.01, 20.0);
        EXPECT_NEAR(BLCOM().Z0, c.ZFKS * c.D50, 1e-10 * c.D50) << c.D50;
    }
}

struct SmithArgs {
    double RHOW = 1025, RHOS = 2650, D50 = 0.0002, F = 1, RH = 0.03, FCW = 0.01, UA = 0.2,
           UB = 0.5, PER = 8, UCRS = 0.15, PHI100 = 0.1, TSUSOFF = 2;
    INT IP2 = 1;
    double SEDV = -1;
    void call() {
        RunRecord r;
        r.RHOW = RHOW;
        r.RHOS = RHOS;
        r.D50 = D50;
        r.F = F;
        r.RH = RH;
        r.FCW = FCW;
        r.UA = UA;
        r.UB = UB;
        r.PER = PER;
        r.UCRS = UCRS;
        r.PHI100 = PHI100;
        r.TSUSOFF = TSUSOFF;
        r.IP2 = IP2;
        SMITH(r, SEDV);
    }
};

bool sameInputs(const SmithArgs& a, const SmithArgs& b) {
    return a.RHOW == b.RHOW && a.RHOS == b.RHOS && a.D50 == b.D50 && a.F == b.F &&
           a.RH == b.RH && a.FCW == b.FCW && a.UA == b.UA && a.UB == b.UB && a.PER == b.PER &&
           a.UCRS == b.UCRS && a.PHI100 == b.PHI100 && a.TSUSOFF == b.TSUSOFF && a.IP2 == b.IP2;
}

// Values that do not survive a multiplication by 100 and a division by 100.
SmithArgs awkwardArgs() {
    SmithArgs a;
    a.D50 = 0.000213;
    a.RH = 0.0307;
    a.UA = 0.2371;
    a.UB = 0.5137;
    a.UCRS = 0.1589;
    a.TSUSOFF = 1.93;
    return a;
}

TEST(Smith, LeavesItsArgumentsAndConvertsTheTransport) {
    SmithArgs a = awkwardArgs();
    const SmithArgs before = a;
    channels().clear();
    a.call();
    EXPECT_TRUE(sameInputs(a, before));
    EXPECT_EQ(BLCOM().T1, 0.0);
    EXPECT_EQ(BLCOM().T2, before.TSUSOFF);  // seconds, not converted

    // The same transport from the CGS routines called by hand.
    USTARS(before.UB * 100, before.D50 * 100, before.RHOW / 1000, before.FCW, before.UA * 100);
    double SEDX = 0;
    CONCN({.D50 = before.D50 * 100,
           .RHOS = before.RHOS / 1000,
           .RHOW = before.RHOW / 1000,
           .F = before.F,
           .PER = before.PER,
           .UCRS = before.UCRS * 100,
           .FCW = before.FCW,
           .UB = before.UB * 100},
          SEDX);
    EXPECT_NE(SEDX, 0.0);
    EXPECT_EQ(a.SEDV, SEDX / 10000);
}

TEST(Smith, FrictionStepBoundaryLayerIsKeptWhenIp2Is2) {
    for (INT ip2 : {0, 1, 2, 3}) {
        SCOPED_TRACE(ip2);
        // A boundary layer left by the friction step, unlike what USTARS gives.
        Blcom& bl = BLCOM();
        bl.USTAR1 = 2.0;
        bl.USTARM = 4.0;
        bl.Z0 = 0.0012;
        bl.EVK0 = 2.4;
        SmithArgs a;
        a.IP2 = ip2;
        channels().clear();
        a.call();
        if (ip2 == 2) {
            EXPECT_EQ(bl.USTAR1, 2.0);
            EXPECT_EQ(bl.USTARM, 4.0);
            EXPECT_EQ(bl.Z0, 0.0012);
            EXPECT_EQ(bl.EVK0, 2.4);
        } else {
            EXPECT_NEAR(bl.USTARM, std::sqrt(12.5), 1e-12);
            EXPECT_NEAR(bl.USTAR1, std::sqrt(0.005) * 20, 1e-12);
            EXPECT_NEAR(bl.Z0, 0.02 * 0.0238663204, 1e-11);
        }
        EXPECT_NE(a.SEDV, 0.0);
    }
}

TEST(Smith, AngleWarning) {
    const std::string warning =
        "\n\n\n ***WARNING*** \n PHI100 > 10 DEGREES     SMITH (1977) METHOD MAY NOT BE "
        "APPROPRIATE\n";
    struct Case {
        double PHI100;
        bool warns;
    } cases[] = {
        {SP(0.2f), true},  // the limit itself, held in single precision
        {0.2, false},      // the double 0.2 lies just below it
        {0.1745, false},   // 10 degrees
        {1.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.PHI100);
        SmithArgs a;
        a.PHI100 = c.PHI100;
        channels().clear();
        a.call();
        const std::string& con = channels().console;
        if (c.warns) {
            EXPECT_EQ(channels().outdata, warning);
            // Console: the warning first, then the method's progress lines.
            EXPECT_EQ(con.substr(0, warning.size()), warning);
            EXPECT_EQ(con.substr(warning.size(), 36), " BEGIN INTEGRATION OVER WATER DEPTH\n");
        } else {
            EXPECT_EQ(channels().outdata, "");
            EXPECT_EQ(con.substr(0, 36), " BEGIN INTEGRATION OVER WATER DEPTH\n");
        }
    }
}

// A run with a bedload phase and no suspension phase reaches the method with
// TSUSOFF = 0.
TEST(Smith, NoSuspensionPhaseGivesZero) {
    SmithArgs a;
    a.TSUSOFF = 0;
    channels().clear();
    a.call();
    EXPECT_EQ(a.SEDV, 0.0);
}

}  // namespace
}  // namespace shoalrun
