// Friction step: the case table (current only, waves only, Grant-Madsen with
// and without ripples, Smith), the folded angle, the warnings, and the
// Grant-Madsen iteration against an independent solution of its relations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "blcom.h"
#include "fricfac.h"
#include "precision.h"
#include "record.h"
#include "steps.h"
#include "channels.h"

namespace shoalrun {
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
    RunRecord r;
    r.IRUN = in.IRUN;
    r.U = in.U;
    r.Z = in.Z;
    r.DIR = in.DIR;
    r.UB = in.UB;
    r.AB = in.AB;
    r.PER = in.PER;
    r.WDIR = in.WDIR;
    r.D50 = in.D50;
    r.RH = in.RH;
    r.RHOW = in.RHOW;
    r.IP2 = in.IP2;
    r.Z0C = o.Z0C;
    r.FCW = o.FCW;
    r.UA = o.UA;
    r.PHIB = o.PHIB;
    r.U100 = o.U100;
    r.PHI100 = o.PHI100;
    r.USTCS = o.USTCS;
    r.USTWS = o.USTWS;
    r.USTCWS = o.USTCWS;
    r.USTC = o.USTC;
    r.USTW = o.USTW;
    r.USTCW = o.USTCW;
    FRICFAC(r);
    o.RH = r.RH;
    o.Z0C = r.Z0C;
    o.FCW = r.FCW;
    o.UA = r.UA;
    o.PHIB = r.PHIB;
    o.U100 = r.U100;
    o.PHI100 = r.PHI100;
    o.USTCS = r.USTCS;
    o.USTWS = r.USTWS;
    o.USTCWS = r.USTCWS;
    o.USTC = r.USTC;
    o.USTW = r.USTW;
    o.USTCW = r.USTCW;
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

// ---------------------------------------------------------------------------
// Smith (1977) boundary layer.

// An independent computation of the Smith boundary layer: the same relations
// in Python, with SciPy's natural cubic splines through the two tables and its
// modified Bessel function K of complex argument for the Kelvin functions
// (ker_n x + i kei_n x = exp(-i n pi/2) K_n(x exp(i pi/4))).
const char* const kSmithReference = R"PY(
import sys
import numpy as np
from scipy.interpolate import CubicSpline
from scipy.special import kv

f32 = lambda v: float(np.float32(v))
ax = [1e-10, 2e-10, 6e-10, 1e-9, 2e-9, 6e-9, 1e-8, 2e-8, 6e-8, 1e-7, 2e-7, 6e-7,
      1e-6, 2e-6, 6e-6, 1e-5, 2e-5, 6e-5, 1e-4, 2e-4, 6e-4, 0.001, 0.002, 0.006,
      0.01, 0.02, 0.06, 0.1]
ay = [0.0097, 0.0100, 0.0103, 0.0106, 0.0109, 0.0116, 0.0123, 0.0130, 0.0138,
      0.0147, 0.0156, 0.0170, 0.0180, 0.0191, 0.0209, 0.0229, 0.0250, 0.0289,
      0.0316, 0.0356, 0.0438, 0.0478, 0.0554, 0.0723, 0.0813, 0.1000, 0.1304, 0.1557]
bx = [3, 4, 5, 6, 8, 10, 13, 15, 20, 30, 40, 60, 80, 100]
by = [1/27, 0.0290, 0.0253, 0.0230, 0.0217, 0.0214, 0.0218, 0.0223, 0.0236,
      0.0265, 0.0290, 0.0310, 0.0323, 1/30]
tableA = CubicSpline(ax, [f32(v) for v in ay], bc_type='natural', extrapolate=True)
tableB = CubicSpline(bx, [f32(v) for v in by], bc_type='natural', extrapolate=True)

def kelvin(n, x):
    v = np.exp(-0.5j * n * np.pi) * kv(n, x * np.exp(0.25j * np.pi))
    return v.real, v.imag

def smith(U, Z, UB, PER, D50, RHOW):
    u, z, U0, d, rho = U * 100, Z * 100, UB * 100, D50 * 100, RHOW / 1000
    k = f32(0.4); nu = 0.013 / rho; w = 2 * np.pi / PER
    Z0, sv, n, zfks, rstar = 0.001, 0.0, 0, None, None
    while True:
        n += 1
        usu0 = float(tableA(w * Z0 / U0)) / k
        if n > 50 or abs(usu0 - sv) / usu0 < 1e-6:
            break
        rstar = U0 * usu0 * d / nu
        if rstar < 3:
            zfks = 1 / (9 * rstar)
        elif rstar > 100:
            zfks = f32(1.0 / 30.0)
        else:
            zfks = float(tableB(rstar))
        Z0 = zfks * d
        sv = usu0
    um_ = usu0 * U0
    rkb = Z0 / zfks
    u100 = u * np.log(3000 / rkb) / np.log(30 * z / rkb)
    us1 = np.sqrt(0.003) * u100
    evk0 = k * (us1 + um_)
    xi0 = 2 * np.sqrt(w * Z0 / evk0)
    k0 = complex(*kelvin(0, xi0))
    k1 = complex(*kelvin(1, xi0))
    # Bed stress factor (k1 e^{i pi/4}) / k0 in components.
    df = k1 * np.exp(0.25j * np.pi) / k0
    taum = rho * (us1 * evk0 / (k * (1 + um_ / us1)) + 0.5 * U0 * xi0 * evk0 * abs(df))
    zw = f32(0.03) * U0 / w
    kz = complex(*kelvin(0, 2 * np.sqrt(w * zw / evk0)))
    ratio = kz / k0   # F1 + i F2
    # Largest wave velocity at ZW over the cycle: the amplitude of
    # (1 - F1) cos wt + F2 sin wt.
    amp = abs(complex(1 - ratio.real, ratio.imag))
    um = (us1 / k) * np.log(zw / Z0) / (1 + um_ / us1) + U0 * amp
    fcw = 2 * taum / (rho * um * um)
    print(repr(fcw), repr(u100 / 100), repr(rkb / 100), repr(us1 / 100), repr(um_ / 100),
          repr(np.sqrt(taum / (10 * RHOW))), repr(Z0), repr(evk0), repr(rstar))

for line in sys.stdin:
    smith(*[float(v) for v in line.split()])
)PY";

struct SmithResult {
    double FCW, U100, RH, USTCS, USTWS, USTCWS, Z0, EVK0, RSTAR;
};

// Runs the reference on each line of inputs (U Z UB PER D50 RHOW).
std::vector<SmithResult> smithReference(const std::string& inputs) {
    // A private folder: test runs of several build trees may overlap in time.
    char tmpl[] = "/tmp/shr_fricfac_XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made) {
        ADD_FAILURE() << "cannot create a temporary folder";
        return {};
    }
    const std::string dir = made;
    const std::string script = dir + "/hydro_smith_ref.py", in = dir + "/hydro_smith_in.txt",
                      out = dir + "/hydro_smith_out.txt";
    std::ofstream(script) << kSmithReference;
    std::ofstream(in) << inputs;
    const std::string cmd = "/usr/bin/python3 " + script + " < " + in + " > " + out;
    const int rc = std::system(cmd.c_str());
    std::vector<SmithResult> results;
    if (rc != 0) {
        ADD_FAILURE() << "the reference (/usr/bin/python3 with SciPy) did not run: " << cmd;
        return results;
    }
    std::ifstream res(out);
    SmithResult r;
    while (res >> r.FCW >> r.U100 >> r.RH >> r.USTCS >> r.USTWS >> r.USTCWS >> r.Z0 >> r.EVK0 >>
           r.RSTAR)
        results.push_back(r);
    std::filesystem::remove_all(dir);
    return results;
}

TEST(Fricfac, SmithBoundaryLayerMatchesIndependentCalculation) {
    struct Case {
        const char* what;
        double U, Z, UB, PER, D50;
        double rstarLo, rstarHi;  // the roughness regime the case is meant to reach
    } cases[] = {
        {"fine sand, transitional", 0.5, 1.0, 0.4, 8, 0.0002, 3, 100},
        {"silt, hydraulically smooth", 0.4, 2.0, 0.2, 6, 0.00002, 0, 3},
        {"gravel, hydraulically rough", 1.0, 1.5, 1.5, 12, 0.02, 100, 1e9},
        {"coarse sand", 0.8, 0.5, 0.6, 10, 0.001, 3, 100},
    };
    std::string inputs;
    for (const Case& c : cases) {
        char line[200];
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g %.17g 1025\n", c.U, c.Z, c.UB,
                      c.PER, c.D50);
        inputs += line;
    }
    const std::vector<SmithResult> ref = smithReference(inputs);
    ASSERT_EQ(ref.size(), std::size(cases));
    for (std::size_t i = 0; i < ref.size(); ++i) {
        const Case& c = cases[i];
        const SmithResult& e = ref[i];
        SCOPED_TRACE(c.what);
        EXPECT_GT(e.RSTAR, c.rstarLo);
        EXPECT_LT(e.RSTAR, c.rstarHi);
        channels().clear();
        const double rhow = 1025;
        RunRecord r;
        r.U = c.U;
        r.Z = c.Z;
        r.UB = c.UB;
        r.PER = c.PER;
        r.D50 = c.D50;
        r.RHOW = rhow;
        r.FCW = r.UA = r.U100 = r.USTCS = r.USTWS = r.USTCWS = -1;
        r.RH = 0.123;
        FRIC4(r);
        const double FCW = r.FCW, UA = r.UA, RH = r.RH, U100 = r.U100, USTCS = r.USTCS,
                     USTWS = r.USTWS, USTCWS = r.USTCWS;
        const double rel = 1e-8;  // the Kelvin series against SciPy's Bessel function
        expectRelNear(FCW, e.FCW, rel, "FCW");
        expectRelNear(U100, e.U100, rel, "U100");
        EXPECT_EQ(UA, U100);
        expectRelNear(RH, c.D50, 1e-12, "RH");
        expectRelNear(USTCS, e.USTCS, rel, "USTCS");
        expectRelNear(USTWS, e.USTWS, rel, "USTWS");
        expectRelNear(USTCWS, e.USTCWS, rel, "USTCWS");
        // The boundary-layer state left for the suspended-load method, in CGS.
        const Blcom& bl = BLCOM();
        EXPECT_EQ(bl.VK, SP(0.4f));
        expectRelNear(bl.USTARM, e.USTWS * 100, rel, "USTARM");
        expectRelNear(bl.USTAR1, e.USTCS * 100, rel, "USTAR1");
        expectRelNear(bl.Z0, e.Z0, rel, "Z0");
        expectRelNear(bl.EVK0, e.EVK0, rel, "EVK0");
        EXPECT_EQ(channels().console, "");
    }
}

Input smithInput() {
    Input in;
    in.IP2 = 2;
    in.U = 0.5;
    in.UB = 0.3;
    in.AB = 0.38;
    in.DIR = 5;  // within the collinear limit
    return in;
}

TEST(Fricfac, SmithIgnoresTheEnteredRoughness) {
    Input in = smithInput();
    in.RH = 0;
    const Output smooth = run(in);
    in.RH = 0.05;
    const Output rippled = run(in);
    EXPECT_EQ(smooth.FCW, rippled.FCW);
    EXPECT_EQ(smooth.UA, rippled.UA);
    EXPECT_EQ(smooth.U100, rippled.U100);
    EXPECT_EQ(smooth.USTCS, rippled.USTCS);
    EXPECT_EQ(smooth.USTWS, rippled.USTWS);
    EXPECT_EQ(smooth.USTCWS, rippled.USTCWS);
    // RH is rewritten to the grain roughness and reported as Z0C.
    EXPECT_NEAR(rippled.RH, in.D50, 1e-15);
    EXPECT_EQ(rippled.Z0C, rippled.RH);
    EXPECT_EQ(rippled.USTC, 0);
    EXPECT_EQ(rippled.USTW, 0);
    EXPECT_EQ(rippled.USTCW, 0);
    EXPECT_NEAR(rippled.PHI100, 5 * kPi / 180, 1e-15);
    // Drag-law current shear velocity sqrt(0.003) U100.
    EXPECT_NEAR(rippled.USTCS, std::sqrt(0.003) * rippled.U100, 1e-15);
    // Current dominated: UA > UB, no warning.
    ASSERT_GT(rippled.UA, in.UB);
    EXPECT_EQ(rippled.console, "");
    EXPECT_EQ(rippled.outdata, "");
}

TEST(Fricfac, SmithWarnings) {
    Input in = smithInput();
    in.U = 0.1;  // wave dominated: UA < UB
    const Output o = run(in);
    ASSERT_LE(o.UA, in.UB);
    const std::string uaub =
        "\n\n ***WARNING*** \n"
        " FOR BT#  7 UA/UB<1.0  SMITH (1977) METHOD MAY NOT BE APPROPRIATE\n";
    EXPECT_EQ(o.console, uaub);
    EXPECT_EQ(o.outdata, uaub);

    // The angle limit is the single-precision 0.2 rad (0.20000000298).
    const std::string angle =
        "\n\n\n ***WARNING*** \n"
        " PHI100 > 10 DEGREES     SMITH (1977) METHOD MAY NOT BE APPROPRIATE\n";
    in = smithInput();
    in.DIR = 0.2000000045 * 180 / kPi;
    Output wide = run(in);
    ASSERT_GE(wide.PHI100, SP(0.2f));
    EXPECT_EQ(wide.console, angle);
    EXPECT_EQ(wide.outdata, angle);
    in.DIR = 0.2000000015 * 180 / kPi;  // above the double 0.2, below the limit
    wide = run(in);
    ASSERT_GT(wide.PHI100, 0.2);
    ASSERT_LT(wide.PHI100, SP(0.2f));
    EXPECT_EQ(wide.console, "");
    in.DIR = 0;
    in.WDIR = 0.2000000045 * 180 / kPi + 180;  // opposing, folded to the same angle
    EXPECT_EQ(run(in).console, angle);
}

TEST(Fricfac, SmithFrictionFactorFloor) {
    // Strong flow over silt: the boundary layer gives less than 0.006.
    Input in = smithInput();
    in.U = 2;
    in.UB = 1;
    in.AB = 1.27;
    in.D50 = 0.00002;
    RunRecord r;
    r.U = in.U;
    r.Z = in.Z;
    r.UB = in.UB;
    r.PER = in.PER;
    r.D50 = in.D50;
    r.RHOW = in.RHOW;
    r.FCW = -1;
    FRIC4(r);
    const double FCW = r.FCW, UA = r.UA, USTCWS = r.USTCWS;
    ASSERT_LT(FCW, 0.006);
    ASSERT_GT(FCW, 0.004);
    const Output o = run(in);
    EXPECT_EQ(o.FCW, 0.006);
    EXPECT_EQ(o.UA, UA);
    EXPECT_EQ(o.USTCWS, USTCWS);  // the shear velocities are not rescaled
}

TEST(Fricfac, SmithRoughnessRegimeBounds) {
    struct Case {
        double rstar, zfks;
    } cases[] = {
        {2, 1.0 / 18},
        {std::nextafter(3.0, 0.0), 1 / (9 * std::nextafter(3.0, 0.0))},
        {3, SP(1.0f / 27)},  // the first knot of the table: 1/27 in single precision
        {10, SP(0.0214f)},     // an interior knot
        {100, SP(1.0f / 30)},  // the last knot: 1/30 in single precision, as above 100
        {std::nextafter(100.0, 200.0), SP(1.0f / 30.0f)},
        {1e4, SP(1.0f / 30.0f)},
    };
    for (const Case& c : cases) EXPECT_NEAR(smithRoughnessRatio(c.rstar), c.zfks, 1e-15) << c.rstar;
    EXPECT_EQ(smithRoughnessRatio(3), SP(1.0f / 27));
    EXPECT_EQ(smithRoughnessRatio(1e3), 0.033333335071802139);
}

}  // namespace
}  // namespace shoalrun
