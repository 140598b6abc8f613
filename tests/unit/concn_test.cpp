// The concentration profile and depth integration of the Smith suspended
// load: the closed-form window integrals against quadrature, F9Z against a
// brute-force time average of u*c, the whole transport against an independent
// Python/SciPy recomputation (Kelvin functions from K_nu of complex argument,
// numpy FFT, time averages by Gauss-Legendre quadrature), the console lines,
// and the two cases without integration.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "blcom.h"
#include "concn.h"
#include "record_format.h"
#include "kelvin.h"
#include "smith.h"
#include "settle.h"
#include "romberg.h"
#include "channels.h"

namespace shoalrun {
namespace {

// The Python reference (run with Debian's python3).
const char* const kReference = R"PY(# Independent recomputation of the Smith suspended transport in CGS: Kelvin
# functions from the modified Bessel function K_nu of complex argument,
# Fourier coefficients by numpy's FFT, and the window mean of u*c by
# Gauss-Legendre quadrature in time instead of the closed forms.
import cmath, math, sys
import numpy as np
from scipy.special import kv

def f32(x): return float(np.float32(x))

def kelvin(nu, x):  # ker_nu(x) + i kei_nu(x)
    return cmath.exp(-0.5j * nu * math.pi) * kv(nu, x * cmath.exp(0.25j * math.pi))

a = dict(zip(sys.argv[1::2], map(float, sys.argv[2::2])))
D50, RHOS, RHOW, F, PER, UCRS, FCW, UB = (a[k] for k in
    ('D50', 'RHOS', 'RHOW', 'F', 'PER', 'UCRS', 'FCW', 'UB'))
USTAR1, USTARM, Z0, EVK0, T1, T2 = (a[k] for k in ('USTAR1', 'USTARM', 'Z0', 'EVK0', 'T1', 'T2'))
VK = f32(0.4)
W = 2 * math.pi / PER
GAMN = f32(0.635) * F
TAUCS = FCW / 2 * RHOW * UCRS ** 2
VISC, G = 0.013, 981.0
r = D50 / 2
FALL = (-3 * VISC + math.sqrt(9 * VISC ** 2 + r * r * G * RHOW * (RHOS - RHOW)
        * (f32(0.015476) + f32(0.099205) * D50))) / (RHOW * (f32(0.011607) + f32(0.074405) * D50))
PN = FALL / EVK0
ZA = 2 * D50
xi = lambda z: 2 * math.sqrt(W * z / EVK0)
XI0, XIA = xi(Z0), xi(ZA)
K00 = kelvin(0, XI0)
KA = kelvin(PN, XIA)
# d/dx ln(ker + i kei) of order 0: -e^{i pi/4} K1 / K0 at x e^{i pi/4}
zz = XI0 * cmath.exp(0.25j * math.pi)
DF = -cmath.exp(0.25j * math.pi) * kv(1, zz) / kv(0, zz)
C1 = GAMN * (RHOW * USTAR1 ** 2 / TAUCS - 1)
C2 = GAMN * RHOW / TAUCS * EVK0 * UB * XI0 / 2 * abs(DF)
PHASE = cmath.phase(DF)
# The bed stress rho EVK0 z du/dz at Z0 of the wave solution goes as
# -cos(W t + PHASE); the concentration follows it, and is never negative.
t = np.arange(50) * PER / 50
c = np.maximum(0.0, C1 - C2 * np.cos(W * t + PHASE))
X = np.fft.fft(c)
AM = np.zeros(52); BM = np.zeros(52)
AM[1:51] = X.real / 50
BM[1:51] = -X.imag / 50
# One-sided real series: mean, harmonics 1..24 twice, 25 once (cosine).
A = np.zeros(26); B = np.zeros(26)
A[0] = AM[1]
A[1:25] = 2 * AM[2:26]; B[1:25] = 2 * BM[2:26]
A[25] = AM[26]
# Time of the peak bed stress, from a central difference of the velocity
# profile U0 Re[(1 - K0(xi(z)) / K0(XI0)) e^{iWt}] at Z0 on a fine grid.
def wave_u(z, tt):
    return (UB * (1 - kelvin(0, xi(z)) / K00) * np.exp(1j * W * tt)).real
tt = np.linspace(0, PER, 20001)[:-1]
h = 1e-6 * Z0
tau = RHOW * EVK0 * Z0 * (wave_u(Z0 + h, tt) - wave_u(Z0 - h, tt)) / (2 * h)
print('TPEAK', repr(tt[np.argmax(tau)]))

nodes, weights = np.polynomial.legendre.leggauss(400)
tq = T1 + (nodes + 1) * (T2 - T1) / 2
wq = weights * (T2 - T1) / 2
M = np.arange(1, 26)

def f9z(z):
    C30 = (USTAR1 / VK) * math.log(z / Z0) / (USTARM / USTAR1 + 1)
    q = ZA / z
    rv = kelvin(0, xi(z)) / K00
    D1, D2 = 1 - rv.real, rv.imag
    rp = kelvin(PN, xi(z)) / KA
    F1P, F2P = rp.real, -rp.imag
    if z == ZA: F1P, F2P = 1.0, 0.0
    # each harmonic Re[(A - iB) e^{iMWt}] times the complex ratio rp
    amp = (A[1:] - 1j * B[1:]) * (rp if z != ZA else 1.0)
    u = C30 + UB * (D1 * np.cos(W * tq) + D2 * np.sin(W * tq))
    wave = (amp[:, None] * np.exp(1j * np.outer(M, W * tq))).real.sum(0)
    cz = A[0] * q ** PN + q ** (PN / 2) * wave
    return float((u * cz * wq).sum() / (T2 - T1))

def romberg(f, lo, up, nlev, mext):
    R = [[0.0] * (mext + 1) for _ in range(nlev + 2)]
    H = up - lo
    R[1][1] = (f(up) + f(lo)) * H / 2
    for n in range(1, nlev + 1):
        h = H / 2 ** n
        R[n + 1][1] = h * sum(f(lo + i * h) for i in range(1, 2 ** n, 2)) + R[n][1] / 2
    for j in range(2, mext + 1):
        for i in range(1, nlev + 3 - j):
            R[i][j] = (4 ** (j - 1) * R[i + 1][j - 1] - R[i][j - 1]) / (4 ** (j - 1) - 1)
    return R[nlev - mext + 2][mext]

print('ZA', repr(ZA)); print('PN', repr(PN))
print('C1', repr(C1)); print('C2', repr(C2)); print('PHASE', repr(PHASE))
for k in (1, 2, 3, 26, 50):
    print('AM%d' % k, repr(AM[k])); print('BM%d' % k, repr(BM[k]))
for frac in (0.25, 0.5, 0.9):
    z = Z0 * (ZA / Z0) ** frac
    print('F9Z_%g' % frac, repr(z), repr(f9z(z)))
print('F9Z_ZA', repr(ZA), repr(f9z(ZA)))
print('SEDX', repr(2 * romberg(f9z, Z0, ZA, 6, 5) * (T2 - T1) / PER))
)PY";

constexpr double kPi = 3.14159265358979323846;

// Composite Simpson rule with n (even) intervals.
template <class Fn>
double simpson(Fn f, double a, double b, int n = 20000) {
    const double h = (b - a) / n;
    double s = f(a) + f(b);
    for (int i = 1; i < n; ++i) s += (i % 2 ? 4 : 2) * f(a + i * h);
    return s * h / 3;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(WindowIntegrals, AgreeWithQuadrature) {
    struct Window {
        double PER, T1, T2;
    } windows[] = {{8, 0, 2}, {8, 0, 4}, {5.5, 0.3, 2.1}, {12, 0, 0.7}};
    for (const Window& win : windows) {
        const double w = 2 * kPi / win.PER;
        SCOPED_TRACE(win.PER);
        SCOPED_TRACE(win.T2);
        const WindowIntegrals r = windowIntegrals(w, win.T1, win.T2);
        auto quad = [&](auto f) { return simpson(f, win.T1, win.T2); };
        const double tol = 1e-10 * (win.T2 - win.T1);
        EXPECT_NEAR(r.RI1, quad([&](double t) { return std::cos(w * t); }), tol);
        EXPECT_NEAR(r.RI2, quad([&](double t) { return std::sin(w * t); }), tol);
        EXPECT_NEAR(r.RI5, quad([&](double t) { return std::cos(w * t) * std::cos(w * t); }), tol);
        EXPECT_NEAR(r.RI7, quad([&](double t) { return std::sin(w * t) * std::sin(w * t); }), tol);
        EXPECT_NEAR(r.RI9, quad([&](double t) { return std::sin(w * t) * std::cos(w * t); }), tol);
        for (INT m : {1, 2, 3, 7, 25, 26, 49, 50}) {
            SCOPED_TRACE(m);
            const HarmonicIntegrals h = harmonicIntegrals(m, w, win.T1, win.T2);
            EXPECT_NEAR(h.RI3, quad([&](double t) { return std::cos(m * w * t); }), tol);
            EXPECT_NEAR(h.RI4, quad([&](double t) { return std::sin(m * w * t); }), tol);
            if (m == 1) continue;
            EXPECT_NEAR(h.RI6, quad([&](double t) { return std::cos(w * t) * std::cos(m * w * t); }), tol);
            EXPECT_NEAR(h.RI8, quad([&](double t) { return std::sin(w * t) * std::sin(m * w * t); }), tol);
            EXPECT_NEAR(h.RI10, quad([&](double t) { return std::cos(w * t) * std::sin(m * w * t); }), tol);
            EXPECT_NEAR(h.RI11, quad([&](double t) { return std::sin(w * t) * std::cos(m * w * t); }), tol);
        }
    }
}

// CGS inputs of one run: the worked example of the shear velocities (UB 50
// cm/s, FCW 0.01, UA 20 cm/s, D50 0.02 cm, RHOW 1.025 g/cm3), quartz grains,
// wave period 8 s, suspension threshold 15 cm/s.
struct CgsRun {
    double D50 = 0.02, RHOS = 2.65, RHOW = 1.025, F = 1, PER = 8, UCRS = 15, FCW = 0.01,
           UB = 50, UA = 20;
    double T1 = 0, T2 = 2;
};

SuspensionInput suspensionOf(const CgsRun& r) {
    return {.D50 = r.D50, .RHOS = r.RHOS, .RHOW = r.RHOW, .F = r.F, .PER = r.PER, .UCRS = r.UCRS, .FCW = r.FCW,
            .UB = r.UB};
}

double runConcn(const CgsRun& r) {
    USTARS(r.UB, r.D50, r.RHOW, r.FCW, r.UA);
    BLCOM().T1 = r.T1;
    BLCOM().T2 = r.T2;
    channels().clear();
    double SEDX = -1;
    CONCN(suspensionOf(r), SEDX);
    return SEDX;
}

// Runs the Python reference on one run; returns its named results.
std::map<std::string, std::vector<double>> pythonReference(const CgsRun& r) {
    namespace fs = std::filesystem;
    const char* py = "/usr/bin/python3";
    EXPECT_EQ(std::system((std::string(py) + " -c 'import scipy, numpy' 2>/dev/null").c_str()), 0)
        << "the reference needs Debian's python3 with numpy and scipy (python3-scipy)";
    char tmpl[] = "/tmp/shr_concn_XXXXXX";
    EXPECT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir(tmpl);
    std::ofstream(dir / "ref.py") << kReference;
    const Blcom& bl = BLCOM();
    std::ostringstream cmd;
    cmd.precision(17);
    cmd << py << " " << (dir / "ref.py") << " D50 " << r.D50 << " RHOS " << r.RHOS << " RHOW "
        << r.RHOW << " F " << r.F << " PER " << r.PER << " UCRS " << r.UCRS << " FCW " << r.FCW
        << " UB " << r.UB << " USTAR1 " << bl.USTAR1 << " USTARM " << bl.USTARM << " Z0 "
        << bl.Z0 << " EVK0 " << bl.EVK0 << " T1 " << r.T1 << " T2 " << r.T2 << " > "
        << (dir / "out.txt");
    EXPECT_EQ(std::system(cmd.str().c_str()), 0) << "the Python reference failed";
    std::map<std::string, std::vector<double>> out;
    std::ifstream in(dir / "out.txt");
    for (std::string l; std::getline(in, l);) {
        std::istringstream ls(l);
        std::string name;
        ls >> name;
        for (double v; ls >> v;) out[name].push_back(v);
    }
    fs::remove_all(dir);
    return out;
}

// The model's Kelvin series take Euler's constant in single precision, which
// moves its values from the exact ones by about 1e-9 (relative).
constexpr double kRel = 1e-7;

// The reference concentration as the model's series gives it at the time t
// (s), written out from AM and BM: the mean, twice harmonics 1 to 24, and the
// cosine of harmonic 25 once.
double seriesAt(const Blcom& bl, double t) {
    double c = bl.AM[1];
    for (int m = 1; m <= 25; ++m) {
        const double f = m < 25 ? 2 : 1;
        c += f * bl.AM[m + 1] * std::cos(m * bl.W * t) +
             (m < 25 ? f * bl.BM[m + 1] * std::sin(m * bl.W * t) : 0.0);
    }
    return c;
}

CgsRun withWindow(double T2) {
    CgsRun r;
    r.T2 = T2;
    return r;
}

TEST(Concn, AgreesWithIndependentRecomputation) {
    const CgsRun runs[] = {
        CgsRun{},           // suspension over a quarter period
        withWindow(0.04),   // 1 % of the half period
        withWindow(1.2),    // 30 %
        withWindow(4),      // the whole half cycle from the crest
        [] { CgsRun r; r.T1 = 0.3; r.T2 = 2.1; r.PER = 5.5; r.D50 = 0.035; r.UA = 35; return r; }(),
    };
    for (const CgsRun& r : runs) {
        SCOPED_TRACE(r.T2);
        const double SEDX = runConcn(r);
        const auto ref = pythonReference(r);
        ASSERT_EQ(ref.count("SEDX"), 1u);
        const Blcom& bl = BLCOM();
        EXPECT_DOUBLE_EQ(bl.ZA, ref.at("ZA")[0]);
        EXPECT_NEAR(bl.PN, ref.at("PN")[0], 1e-13 * bl.PN);
        EXPECT_EQ(bl.NSAMP, 50);
        EXPECT_NEAR(bl.W, 2 * kPi / r.PER, 1e-15);
        EXPECT_EQ(bl.U0, r.UB);
        const double scale = std::fabs(ref.at("AM2")[0]);
        for (int k : {1, 2, 3, 26, 50}) {
            EXPECT_NEAR(bl.AM[k], ref.at("AM" + std::to_string(k))[0], kRel * scale) << k;
            EXPECT_NEAR(bl.BM[k], ref.at("BM" + std::to_string(k))[0], kRel * scale) << k;
        }
        EXPECT_EQ(bl.AM[51], 0);
        EXPECT_EQ(bl.BM[51], 0);
        // The window mean of u*c at heights between Z0 and ZA, and at ZA.
        for (const char* name : {"F9Z_0.25", "F9Z_0.5", "F9Z_0.9", "F9Z_ZA"}) {
            const std::vector<double>& zf = ref.at(name);
            double FZ = 0;
            F9Z(FZ, zf[0]);
            EXPECT_NEAR(FZ, zf[1], kRel * std::fabs(zf[1])) << name;
        }
        EXPECT_NEAR(SEDX, ref.at("SEDX")[0], kRel * std::fabs(ref.at("SEDX")[0]));
        EXPECT_GT(SEDX, 0);  // waves and current together: carried with the current

        // The concentration peaks where the bed stress of the boundary-layer
        // solution peaks (to one sample), just before the crest.
        const double dt = r.PER / 50;
        double tPeak = 0, cPeak = -1;
        for (int j = 0; j < 50; ++j) {
            const double c = seriesAt(bl, j * dt);
            if (c > cPeak) cPeak = c, tPeak = j * dt;
        }
        const double tStress = ref.at("TPEAK")[0];
        const double gap = std::fabs(std::remainder(tPeak - tStress, r.PER));
        EXPECT_LE(gap, dt) << tPeak << " against " << tStress;
        EXPECT_GT(tStress, r.PER / 2);
    }
}

TEST(F9Z, VanishesAtTheRoughnessLength) {
    runConcn(CgsRun{});
    double FZ = 1;
    F9Z(FZ, BLCOM().Z0);
    EXPECT_EQ(FZ, 0.0);
}

// The time average of u*c built from the model's own harmonics, with the
// velocity and concentration structure taken from KELVIN: checks the closed
// forms and the sums of F9Z, including the special values at ZA.
TEST(F9Z, EqualsBruteForceTimeAverage) {
    runConcn(CgsRun{});
    Blcom& bl = BLCOM();
    const double windows[][2] = {{0, 0.04}, {0, 1.2}, {0, 2}, {0.3, 2.1}, {0, 4}};
    for (const auto& win : windows) {
        bl.T1 = win[0];
        bl.T2 = win[1];
        for (double frac : {0.1, 0.6, 1.0}) {
            const double z = bl.Z0 * std::pow(bl.ZA / bl.Z0, frac);
            const double zeval = frac == 1.0 ? bl.ZA : z;
            SCOPED_TRACE(zeval);
            const double C30 = (bl.USTAR1 / bl.VK) * std::log(zeval / bl.Z0) /
                               (bl.USTARM / bl.USTAR1 + 1);
            const double q = bl.ZA / zeval;
            const double xi = 2 * std::sqrt(bl.W * zeval / bl.EVK0);
            double kr = 0, ki = 0, kpr = 0, kpi = 0;
            KELVIN(1, 0, 0, xi, kr, ki);
            KELVIN(2, 0, bl.PN, xi, kpr, kpi);
            const std::complex<double> v =
                std::complex<double>(kr, ki) / std::complex<double>(bl.XI0KER, bl.XI0KEI);
            const std::complex<double> cp =
                std::complex<double>(kpr, kpi) / std::complex<double>(bl.XIAKER, bl.XIAKEI);
            double F1P = cp.real(), F2P = -cp.imag();
            if (zeval == bl.ZA) {
                F1P = 1;
                F2P = 0;
            }
            // Harmonic m of the series at ZA is Re[(a - i b) e^{i m w t}], and
            // at z its amplitude is multiplied by the ratio F1P - i F2P.
            const std::complex<double> ratio(F1P, -F2P);
            auto uc = [&](double t) {
                const double u = C30 + bl.U0 * ((1 - v.real()) * std::cos(bl.W * t) +
                                                v.imag() * std::sin(bl.W * t));
                double wave = 0;
                for (int m = 1; m <= 25; ++m) {
                    const double a = (m < 25 ? 2 : 1) * bl.AM[m + 1];
                    const double b = m < 25 ? 2 * bl.BM[m + 1] : 0.0;
                    wave += (std::complex<double>(a, -b) * ratio *
                             std::polar(1.0, m * bl.W * t)).real();
                }
                const double c = bl.AM[1] * std::pow(q, bl.PN) + std::pow(q, bl.PN / 2) * wave;
                return u * c;
            };
            const double mean = simpson(uc, bl.T1, bl.T2, 4000) / (bl.T2 - bl.T1);
            double FZ = 0;
            F9Z(FZ, zeval);
            EXPECT_NEAR(FZ, mean, 1e-9 * std::fabs(mean));
        }
    }
}

TEST(Concn, WritesFiveConsoleLinesAndNothingToOutdata) {
    const double SEDX = runConcn(CgsRun{});
    const std::vector<std::string> got = lines(channels().console);
    ASSERT_EQ(got.size(), 5u) << channels().console;
    EXPECT_EQ(got[0], " BEGIN INTEGRATION OVER WATER DEPTH");
    // The window 0..2 s of the 8 s period: SEDX = 2 RSLT 2 / 8 = RSLT / 2.
    EXPECT_EQ(got[1], " RSLT = " + editE(10, 3, 2 * SEDX));
    EXPECT_EQ(got[2], " END INTEGRATION OVER WATER DEPTH");
    EXPECT_EQ(got[3], " SEDX = " + editE(11, 4, SEDX));
    EXPECT_EQ(got[4], " SEDY =  0.0000E+00");
    // E10.3 and E11.4: a sign or blank, 0., the digits, E and a signed exponent.
    EXPECT_TRUE(std::regex_match(got[1], std::regex(R"( RSLT = [ -]0\.\d{3}E[+-]\d{2})")));
    EXPECT_TRUE(std::regex_match(got[3], std::regex(R"( SEDX = [ -]0\.\d{4}E[+-]\d{2})")));
    EXPECT_EQ(channels().outdata, "");
}

// A bedload phase without a suspension phase leaves an empty window: no
// transport, no division by zero, the usual console lines.
TEST(Concn, EmptyWindowGivesZero) {
    CgsRun r;
    r.T2 = 0;
    const double SEDX = runConcn(r);
    EXPECT_EQ(SEDX, 0.0);
    EXPECT_EQ(channels().console,
              " BEGIN INTEGRATION OVER WATER DEPTH\n RSLT =  0.000E+00\n"
              " END INTEGRATION OVER WATER DEPTH\n SEDX =  0.0000E+00\n SEDY =  0.0000E+00\n");
    EXPECT_EQ(channels().outdata, "");
}

// Very fine grains in weak flow: roughness length at or above the reference
// height 2 D50, so there is no layer to integrate over.
TEST(Concn, ReferenceHeightNotAboveRoughnessLengthGivesZeroAndNote) {
    const std::string note =
        "\n REFERENCE HEIGHT 2*D50 NOT ABOVE ROUGHNESS LENGTH Z0 THEREFORE THE SUSPENDED LOAD IS "
        "SET TO ZERO\n";
    const std::string console =
        " BEGIN INTEGRATION OVER WATER DEPTH\n RSLT =  0.000E+00\n"
        " END INTEGRATION OVER WATER DEPTH\n SEDX =  0.0000E+00\n SEDY =  0.0000E+00\n";
    // 10 micron grains, UB 10 cm/s, FCW 0.005: USTARM = 0.5 cm/s, RSTAR =
    // 0.5 * 0.001 / (0.013 / 1.025) = 0.0394, Z0 = D50 / (9 RSTAR) = 0.0028 cm
    // against ZA = 0.002 cm.
    CgsRun fine;
    fine.D50 = 0.001;
    fine.UB = 10;
    fine.FCW = 0.005;
    fine.UA = 5;
    fine.UCRS = 2;
    EXPECT_EQ(runConcn(fine), 0.0);
    EXPECT_NEAR(BLCOM().Z0, 0.001 / (9 * 0.5 * 0.001 / (0.013 / 1.025)), 1e-12);
    EXPECT_GT(BLCOM().Z0, BLCOM().ZA);
    EXPECT_EQ(channels().console, console);
    EXPECT_EQ(channels().outdata, note);

    // Equal heights.
    CgsRun r;
    USTARS(r.UB, r.D50, r.RHOW, r.FCW, r.UA);
    BLCOM().Z0 = 2 * r.D50;
    BLCOM().T1 = 0;
    BLCOM().T2 = 2;
    channels().clear();
    double SEDX = -1;
    CONCN(suspensionOf(r), SEDX);
    EXPECT_EQ(SEDX, 0.0);
    EXPECT_EQ(channels().console, console);
    EXPECT_EQ(channels().outdata, note);
}

// The result is the period average: the height integral RSLT of the window
// mean, doubled for the same span before the crest and weighted by the
// window's share of the period, 2 RSLT (T2 - T1) / PER, for windows of 1 %,
// 30 % and 100 % of the half period.
TEST(Concn, ResultIsThePeriodAverage) {
    for (double T2 : {0.04, 1.2, 4.0}) {
        SCOPED_TRACE(T2);
        CgsRun r = withWindow(T2);
        const double SEDX = runConcn(r);
        const std::vector<std::string> got = lines(channels().console);
        ASSERT_EQ(got.size(), 5u);
        // RSLT, the height integral of the window mean, from the same F9Z.
        const Blcom& bl = BLCOM();
        double err = 0;
        const double RSLT = romberg(
            [](double z) {
                double FZ = 0;
                F9Z(FZ, z);
                return FZ;
            },
            bl.Z0, bl.ZA, 6, 5, RombergEnds::UpperFirst, err);
        EXPECT_EQ(got[1], " RSLT = " + editE(10, 3, RSLT));
        EXPECT_DOUBLE_EQ(SEDX, 2 * RSLT * T2 / r.PER);
    }
}

// The settling exponent PN = FALL / EVK0 just below and just above 3.125:
// below, the profile is integrated; above, the result is 0, with the
// warning (console first, then OUTDATA) and the five console lines with
// zeros, and no reference-height note even where ZA <= Z0.
TEST(Concn, SettlingExponentBeyondTheMethodsThreshold) {
    const CgsRun r;
    const double FALL =
        settlingVelocity(r.D50, 981, r.RHOW, r.RHOS - r.RHOW, 0.013, UnitSystem::CGS);
    const std::string warning =
        "\n\n ***WARNING*** - SMITH (1977) SETTLING EXPONENT PN =    3.1250 ABOVE 3.125:\n"
        "                 0.8 X SETTLING VELOCITY EXCEEDS USTAR1 + USTARM, SO THE\n"
        "                 GRAINS ARE NOT SUSPENDED AND THE SUSPENDED LOAD IS SET TO ZERO\n";
    const std::string zeros =
        " RSLT =  0.000E+00\n END INTEGRATION OVER WATER DEPTH\n SEDX =  0.0000E+00\n"
        " SEDY =  0.0000E+00\n";
    // The eddy-viscosity slope that gives PN = 3.125 to rounding, then the
    // next slopes that give PN at most 3.125 and just above it.
    auto slope = [&](bool above) {
        double EVK0 = FALL / 3.125;
        while (FALL / EVK0 > 3.125) EVK0 = std::nextafter(EVK0, 1e300);
        if (above)
            while (FALL / EVK0 <= 3.125) EVK0 = std::nextafter(EVK0, 0.0);
        return EVK0;
    };
    struct Case {
        double EVK0;
        double Z0;
        bool suspends;
    } cases[] = {
        {slope(false), 0.0005, true},  // PN = 3.125 or one rounding below
        {slope(true), 0.0005, false},  // the next double above
        {slope(true), 0.05, false},    // and ZA <= Z0: the warning, not the note
        {FALL / 2.9, 0.0005, true},
    };
    for (const Case& c : cases) {
        Blcom& bl = BLCOM();
        USTARS(r.UB, r.D50, r.RHOW, r.FCW, r.UA);
        // A current strong enough that there is suspension at PN = 3.125.
        bl.USTAR1 = 5;
        bl.USTARM = 3.5;
        bl.EVK0 = c.EVK0;
        bl.Z0 = c.Z0;
        bl.T1 = 0;
        bl.T2 = 2;
        channels().clear();
        double SEDX = -1;
        CONCN({.D50 = r.D50,
               .RHOS = r.RHOS,
               .RHOW = r.RHOW,
               .F = r.F,
               .PER = r.PER,
               .UCRS = 5.0,
               .FCW = r.FCW,
               .UB = r.UB},
              SEDX);
        SCOPED_TRACE(bl.PN);
        EXPECT_EQ(bl.PN > 3.125, !c.suspends);
        if (c.suspends) {
            EXPECT_GT(SEDX, 0);
            EXPECT_EQ(channels().outdata, "");
            EXPECT_TRUE(channels().warnings.empty());
        } else {
            EXPECT_EQ(SEDX, 0.0);
            EXPECT_FALSE(std::signbit(SEDX));
            EXPECT_EQ(channels().outdata, warning);
            EXPECT_EQ(channels().console,
                      " BEGIN INTEGRATION OVER WATER DEPTH\n" + warning + zeros);
            ASSERT_EQ(channels().warnings.size(), 1u);
            EXPECT_EQ(channels().warnings[0].code, "smith_settling_exponent_too_large");
        }
    }
}

// Where the method's own stress never reaches its critical stress for
// suspension, C1 + C2 < 0 and every sample is bounded to 0: no transport,
// however the window is set.
TEST(Concn, ConcentrationBelowZeroOverTheWholeCycleGivesZero) {
    CgsRun r;
    r.UCRS = 200;  // TAUCS far above the stress of the flow
    r.T2 = 4;
    const double SEDX = runConcn(r);
    const Blcom& bl = BLCOM();
    for (int k = 1; k <= 100; ++k) {
        EXPECT_EQ(bl.AM[k], 0.0) << k;
        EXPECT_EQ(bl.BM[k], 0.0) << k;
    }
    EXPECT_EQ(SEDX, 0.0);
    EXPECT_FALSE(std::signbit(SEDX));
    EXPECT_EQ(channels().outdata, "");
}

}  // namespace
}  // namespace shoalrun
