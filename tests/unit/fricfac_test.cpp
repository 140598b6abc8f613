// Friction step: the case table (current only, waves only, Grant-Madsen with
// and without ripples, Smith), the folded angle, the warnings, and the
// Grant-Madsen iteration against an independent solution of its relations.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "fricfac.h"
#include "single.h"
#include "units.h"

namespace shr {
namespace {

constexpr double kPi = std::numbers::pi;

struct Input {
    INT IRUN = 7;
    double U = 0.3, Z = 1.0, DIR = 30, UB = 0.5, AB = 0.64, PER = 8, WDIR = 0, D50 = 0.0002;
    double RH = 0, RHOW = 1025;
    INT IP2 = 1;
};

struct Output {
    double RH = 0;  // as rewritten
    double Z0C = -1, FCW = -1, UA = -1, PHIB = -1, U100 = -1, PHI100 = -1;
    double USTCS = -1, USTWS = -1, USTCWS = -1, USTC = -1, USTW = -1, USTCW = -1;
    std::string console, outdata;
};

Output run(const Input& in) {
    channels().clear();
    Output o;
    o.RH = in.RH;
    FRICFAC(in.IRUN, in.U, in.Z, in.DIR, in.UB, in.AB, in.PER, in.WDIR, in.D50, o.RH, in.RHOW,
            in.IP2, o.Z0C, o.FCW, o.UA, o.PHIB, o.U100, o.PHI100, o.USTCS, o.USTWS, o.USTCWS,
            o.USTC, o.USTW, o.USTCW);
    o.console = channels().console;
    o.outdata = channels().outdata;
    channels().clear();
    return o;
}

// ---------------------------------------------------------------------------
// Current only and waves only.

TEST(Fricfac, CurrentOnly) {
    Input in;
    in.UB = 0;
    in.U = 0.6;
    in.Z = 2.5;
    in.RH = 0.01;
    const Output o = run(in);
    EXPECT_EQ(o.FCW, SP(0.006f));
    // Log profile u(z) = (u*/kappa) ln(z/z0), z0 = RH/30, through U at Z.
    const double z0 = 0.01 / 30;
    const double ustarOverKappa = 0.6 / std::log(2.5 / z0);
    EXPECT_NEAR(o.U100, ustarOverKappa * std::log(1 / z0), 1e-14);
    EXPECT_EQ(o.UA, o.U100);
    EXPECT_EQ(o.PHIB, 0);
    EXPECT_EQ(o.PHI100, 0);
    EXPECT_EQ(o.RH, 0.01);
    EXPECT_EQ(o.Z0C, 0.01);
    for (double v : {o.USTCS, o.USTWS, o.USTCWS, o.USTC, o.USTW, o.USTCW}) EXPECT_EQ(v, 0);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.outdata, "");
}

TEST(Fricfac, CurrentOnlyWithoutRoughnessUsesTheGrainSize) {
    Input in;
    in.UB = 0;
    in.U = 0.6;
    in.Z = 2.5;
    in.RH = 0;
    in.D50 = 0.0005;
    const Output o = run(in);
    EXPECT_EQ(o.RH, 0.0005);
    EXPECT_EQ(o.Z0C, 0.0005);
    const double z0 = 0.0005 / 30;
    EXPECT_NEAR(o.U100, 0.6 * std::log(1 / z0) / std::log(2.5 / z0), 1e-14);

    in.U = 0;  // no current and no waves: still the current-only path
    const Output still = run(in);
    EXPECT_EQ(still.U100, 0);
    EXPECT_EQ(still.UA, 0);
    EXPECT_EQ(still.FCW, SP(0.006f));
}

TEST(Fricfac, WavesOnly) {
    Input in;
    in.U = 0;
    in.UB = 0.5;
    in.AB = 0.64;
    in.RH = 0.03;
    const Output o = run(in);
    // Swart: exp(5.213 (D50/AB)^0.194 - 5.977); (0.0002/0.64)^0.194 = 0.208930,
    // exp(1.089152 - 5.977) = 0.0075376.
    EXPECT_NEAR(o.FCW, 0.0075376, 0.0000001);
    // Skin-friction wave shear velocity tau = rho FCW UB^2 / 2.
    EXPECT_NEAR(o.USTWS * o.USTWS, o.FCW * 0.25 / 2, 1e-15);
    EXPECT_EQ(o.USTCWS, o.USTWS);
    EXPECT_EQ(o.USTCS, 0);
    EXPECT_EQ(o.UA, 0);
    EXPECT_EQ(o.U100, 0);
    EXPECT_EQ(o.PHIB, 0);
    EXPECT_EQ(o.PHI100, 0);
    EXPECT_EQ(o.Z0C, 0.03);
    EXPECT_EQ(o.RH, 0.03);
    EXPECT_EQ(o.USTC, 0);
    EXPECT_EQ(o.USTW, 0);
    EXPECT_EQ(o.USTCW, 0);
    EXPECT_EQ(o.outdata, "");

    in.AB = 0.0002;  // excursion as small as the grains: exp(-0.764) = 0.466, capped
    EXPECT_EQ(run(in).FCW, 0.28);
}

// ---------------------------------------------------------------------------
// Grant and Madsen against an independent solution.

// The Grant-Madsen relations solved by bisection: the friction-factor relation
// for X = 4 sqrt(FCW) at given CR, and CR as the fixed point of
// CR = sqrt(1 + 2 q^2 cos(phi) + q^4).
struct GrantMadsen {
    double FCW, USTW, USTCW, USTC, DELTCW, Z0C, UA, U100;
};

GrantMadsen grantMadsen(double U, double Z, double phi, double UB, double PER, double KB) {
    const double kappa = SP(0.4f), omega = 2 * kPi / PER, z0 = KB / 30;
    auto state = [&](double CR) {
        const double A = CR * UB / (omega * z0);
        // 1/X + log10(1/X) - log10(A) + 1.65 - 0.24 X decreases with X.
        double lo = 1e-3, hi = 1e3;
        for (int i = 0; i < 200; ++i) {
            const double X = 0.5 * (lo + hi);
            const double g = 1 / X - std::log10(X) - std::log10(A) + SP(1.65f) - SP(0.24f) * X;
            (g > 0 ? lo : hi) = X;
        }
        const double X = 0.5 * (lo + hi);
        GrantMadsen s{};
        s.FCW = X * X / 16;
        s.USTW = std::sqrt(CR * s.FCW / 2) * UB;
        s.USTCW = std::sqrt(CR) * s.USTW;
        s.DELTCW = 2 * kappa * s.USTCW / omega;
        // U at Z on the profile above the wave boundary layer:
        // U = (USTC/kappa) ln(Z/Z0C), with ln(DELTCW/Z0C) = USTC ln(DELTCW/z0)/USTCW.
        double ulo = 0, uhi = 100;
        for (int i = 0; i < 200; ++i) {
            const double us = 0.5 * (ulo + uhi);
            const double lnz0c = std::log(s.DELTCW) - us * std::log(s.DELTCW / z0) / s.USTCW;
            const double uz = us / kappa * (std::log(Z) - lnz0c);
            (uz < U ? ulo : uhi) = us;
        }
        s.USTC = 0.5 * (ulo + uhi);
        s.Z0C = s.DELTCW * std::exp(-s.USTC * std::log(s.DELTCW / z0) / s.USTCW);
        return s;
    };
    auto excess = [&](double CR) {
        const GrantMadsen s = state(CR);
        const double q = s.USTC / s.USTW;
        return std::sqrt(1 + 2 * q * q * std::cos(phi) + q * q * q * q) - CR;
    };
    double lo = 1, hi = 2;
    while (excess(hi) > 0) hi *= 2;
    for (int i = 0; i < 100; ++i) {
        const double CR = 0.5 * (lo + hi);
        (excess(CR) > 0 ? lo : hi) = CR;
    }
    GrantMadsen s = state(0.5 * (lo + hi));
    s.UA = s.USTC / kappa * std::log(s.DELTCW / s.Z0C);
    s.U100 = s.DELTCW > 1 ? (s.USTC / s.USTCW) * (s.USTC / kappa) * std::log(1 / z0)
                          : s.USTC / kappa * std::log(1 / s.Z0C);
    return s;
}

void expectRelNear(double actual, double expected, double rel, const char* what) {
    EXPECT_NEAR(actual, expected, rel * std::fabs(expected)) << what;
}

TEST(Fricfac, GrantMadsenWithoutRipplesMatchesIndependentSolution) {
    Input in;  // U = 0.3 m/s at 1 m, UB = 0.5 m/s, 8 s, 30 degrees, 0.2 mm sand
    const Output o = run(in);
    const GrantMadsen gm = grantMadsen(0.3, 1.0, kPi / 6, 0.5, 8, SP(2.5f) * 0.0002);
    const double rel = 1e-4;  // the iterations stop at a relative change of 1e-5
    expectRelNear(o.FCW, gm.FCW, rel, "FCW");
    expectRelNear(o.USTWS, gm.USTW, rel, "USTWS");
    expectRelNear(o.USTCWS, gm.USTCW, rel, "USTCWS");
    expectRelNear(o.USTCS, gm.USTC, rel, "USTCS");
    expectRelNear(o.Z0C, gm.Z0C, 1e-3, "Z0C");
    expectRelNear(o.UA, gm.UA, rel, "UA");
    expectRelNear(o.U100, gm.U100, rel, "U100");
    EXPECT_NEAR(o.PHI100, kPi / 6, 1e-15);
    EXPECT_EQ(o.PHIB, o.PHI100);
    // Without ripples the total-roughness shear velocities are not computed.
    EXPECT_EQ(o.USTC, 0);
    EXPECT_EQ(o.USTW, 0);
    EXPECT_EQ(o.USTCW, 0);
    EXPECT_EQ(o.RH, 0);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.outdata, "");
}

TEST(Fricfac, GrantMadsenWithRipplesUsesBothRoughnesses) {
    struct Case {
        const char* what;
        double U, Z, UB, PER, RH;
    } cases[] = {
        {"ordinary shelf conditions", 0.3, 1.0, 0.5, 8, 0.05},
        {"storm waves: the wave boundary layer reaches above 1 m", 1.0, 3.0, 6.0, 16, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Input in;
        in.U = c.U;
        in.Z = c.Z;
        in.UB = c.UB;
        in.PER = c.PER;
        in.RH = c.RH;
        const Output o = run(in);
        const double grain = SP(2.5f) * 0.0002;
        const GrantMadsen total =
            grantMadsen(c.U, c.Z, kPi / 6, c.UB, c.PER, grain + SP(27.7f) * c.RH * SP(0.1f));
        const GrantMadsen skin = grantMadsen(c.U, c.Z, kPi / 6, c.UB, c.PER, grain);
        const double rel = 1e-4;
        // The current and total shear velocities from the rippled bed ...
        expectRelNear(o.UA, total.UA, rel, "UA");
        expectRelNear(o.U100, total.U100, rel, "U100");
        expectRelNear(o.Z0C, total.Z0C, 1e-3, "Z0C");
        expectRelNear(o.USTC, total.USTC, rel, "USTC");
        expectRelNear(o.USTW, total.USTW, rel, "USTW");
        expectRelNear(o.USTCW, total.USTCW, rel, "USTCW");
        // ... the friction factor and skin friction from the grains alone.
        expectRelNear(o.FCW, skin.FCW, rel, "FCW");
        expectRelNear(o.USTCS, skin.USTC, rel, "USTCS");
        expectRelNear(o.USTWS, skin.USTW, rel, "USTWS");
        expectRelNear(o.USTCWS, skin.USTCW, rel, "USTCWS");
        EXPECT_EQ(o.RH, c.RH);
        if (c.UB > 1) {
            EXPECT_GT(total.DELTCW, 1);
        }
    }
}

// ---------------------------------------------------------------------------
// Folded angle.

TEST(Fricfac, AngleBetweenWavesAndCurrentIsFolded) {
    struct Case {
        double DIR, WDIR, degrees;
    } cases[] = {
        {0, 0, 0},    {180, 0, 0},  {0, 180, 0},  {90, 0, 90},   {270, 0, 90},
        {0, 270, 90}, {200, 0, 20}, {0, 200, 20}, {10, 350, 20}, {100, 0, 80},
        {45, 10, 35}, {315, 0, 45},
    };
    for (const Case& c : cases) {
        Input in;
        in.DIR = c.DIR;
        in.WDIR = c.WDIR;
        const Output o = run(in);
        EXPECT_NEAR(o.PHI100, c.degrees * kPi / 180, 1e-15) << c.DIR << " " << c.WDIR;
        EXPECT_EQ(o.PHIB, o.PHI100);
    }
}

// ---------------------------------------------------------------------------
// Warnings: console first, then the same lines in OUTDATA.

TEST(Fricfac, CurrentDominatedFlowWarnsGrantMadsen) {
    Input in;
    in.U = 1.5;
    in.UB = 0.1;
    in.AB = 0.13;
    const Output o = run(in);
    ASSERT_GT(o.UA / 0.1, 1);
    const std::string warning =
        "\n\n ***WARNING*** \n"
        " FOR BT#  7 UA/UB>1.0   GRANT AND MADSEN (1979) METHOD MAY NOT BE APPROPRIATE\n";
    EXPECT_EQ(o.console, warning);
    EXPECT_EQ(o.outdata, warning);

    // Any other friction code runs Grant-Madsen too, without the check.
    in.IP2 = 3;
    const Output other = run(in);
    EXPECT_EQ(other.console, "");
    EXPECT_EQ(other.outdata, "");
    EXPECT_EQ(other.UA, o.UA);
    EXPECT_EQ(other.FCW, o.FCW);
}

TEST(Fricfac, BoundaryLayerAboveTheCurrentMeterWarnsOncePerRoughness) {
    Input in;
    in.Z = 0.005;  // a weak current measured 5 mm above the bed
    in.U = 0.02;
    in.RH = 0.02;
    const Output o = run(in);
    const std::string one =
        "\n\n\n ***WARNING***\n"
        " FOR BT#  7 DELTCW>Z   GRANT AND MADSEN (1979) METHOD MAY NOT BE APPROPRIATE\n";
    // With the meter inside the wave boundary layer the rippled-bed current at
    // its top comes out above UB, which the applicability check reports after.
    const std::string uaub =
        "\n\n ***WARNING*** \n"
        " FOR BT#  7 UA/UB>1.0   GRANT AND MADSEN (1979) METHOD MAY NOT BE APPROPRIATE\n";
    EXPECT_EQ(o.console, one + one + uaub);
    EXPECT_EQ(o.outdata, one + one + uaub);

    in.RH = 0;  // one call of the iteration, one warning
    EXPECT_EQ(run(in).console, one);
}

TEST(Fricfac, GrantMadsenIterationCapWarnsAndGoesOn) {
    // A 1 ms period with the current 1 micrometre above the bed: the combined
    // stress ratio does not settle.
    Input in;
    in.U = 5;
    in.UB = 5;
    in.Z = 1e-6;
    in.PER = 1e-3;
    in.AB = 1e-3;
    in.IRUN = 123;
    const Output o = run(in);
    const std::string cap =
        "\n\n ***WARNING*** \n"
        " FOR BT#123 CR NOT CONVERGED IN 200 PASSES   GRANT AND MADSEN (1979) METHOD, LAST "
        "VALUES USED\n";
    ASSERT_GE(o.console.size(), cap.size());
    EXPECT_EQ(o.console.substr(0, cap.size()), cap);
    EXPECT_EQ(o.outdata, o.console);
    // The run went on to its applicability checks.
    EXPECT_NE(o.console.find("DELTCW>Z"), std::string::npos);
}

TEST(Fricfac, Rtan3Bearings) {
    struct Case {
        double SC, CC, angle;
    } cases[] = {
        {0, 1, 0},
        {1, 0, kPi / 2},
        {0, -1, kPi},
        {-1, 0, 3 * kPi / 2},
        {1, 1, kPi / 4},
        {std::sqrt(3.0), 1, kPi / 3},
        {1, -1, 3 * kPi / 4},
        {-1, -1, 5 * kPi / 4},
        {-1, 1, 7 * kPi / 4},
        {-1, std::sqrt(3.0), 2 * kPi - kPi / 6},
        {0, 0, 0},  // no defined phase
    };
    for (const Case& c : cases) {
        double ang = 9;
        RTAN3(ang, c.SC, c.CC);
        EXPECT_NEAR(ang, c.angle, 1e-15) << c.SC << " " << c.CC;
    }
}

}  // namespace
}  // namespace shr
