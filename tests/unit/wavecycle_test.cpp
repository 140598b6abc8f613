// Transport formulas over the wave cycle: the fixed-step sums, Yalin's
// trapezoidal form, Bagnold from the peak stress, Ackers-White against an
// independent quadrature, and the cohesive-sediment period average.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "precision.h"
#include "transpo.h"
#include "channels.h"

namespace shoalrun {
namespace {

const double PI = 2 * std::asin(1.0);
const double G = GRAV_SI;
const double RHOW = 1025, RHOS = 2650, DGAMMA = 1625 * G, D50 = 0.0003;
const double PER = 8, W = 2 * PI / PER;

void expectRel(double actual, double expected, double rel) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel) << "expected " << expected;
}

// Phases of a cycle of 8 s: crest side 0 to 1.5 s, trough side 2.5 s to 4 s.
struct Phases {
    INT NPH1 = 10, NPH2 = 10;
    double TPH1 = 1.5, TPH2 = 1.5, DTPH1 = 0.15, DTPH2 = 0.15, TPH2S = 2.5;
};
struct Sums {
    double XC = 0, XT = 0, YC = 0, YT = 0;
};

PhaseSetup setup(const Phases& p) {
    PhaseSetup ph;
    ph.TPH1 = p.TPH1;
    ph.TPH2 = p.TPH2;
    ph.TPH2S = p.TPH2S;
    ph.NPH1 = p.NPH1;
    ph.NPH2 = p.NPH2;
    ph.DTPH1 = p.DTPH1;
    ph.DTPH2 = p.DTPH2;
    return ph;
}
Sums sums(const CycleTransport& t) { return {t.SEDXC, t.SEDXT, t.SEDYC, t.SEDYT}; }

Sums enghanb(double USTCSX, double USTWSX, double PHIB, const Phases& p) {
    CycleTransport t;
    ENGHANB({.RHOW = RHOW, .DGAMMA = DGAMMA, .D50 = D50, .U100 = 0.6, .USTCSX = USTCSX,
             .USTWSX = USTWSX, .PHIB = PHIB, .W = W},
            setup(p), t);
    return sums(t);
}
// Engelund-Hansen's coefficient 0.05 (RHOW U100 / DGAMMA)^2 / D50 with U100 = 0.6.
const double K_EH = SP(0.05f) * (RHOW * 0.6 / DGAMMA) * (RHOW * 0.6 / DGAMMA) / D50;

// Bagnold's inputs in the order of its description.
TransportInput bagnold(INT IRUN, double USTCSX, double USTWSX, double USTCWSX, double USTCR,
                   double U100, double DIR, double WDIR, double PHIB) {
    return {.IRUN = IRUN, .RHOW = RHOW, .DGAMMA = DGAMMA, .U100 = U100, .USTCSX = USTCSX,
            .USTWSX = USTWSX, .USTCWSX = USTCWSX, .USTCR = USTCR, .PHIB = PHIB, .DIR = DIR,
            .WDIR = WDIR};
}

TEST(WaveCycle, EngelundHansenWithoutWaveShearCubesTheComponents) {
    const double PHIB = 0.4, ust = 0.02;
    const Sums s = enghanb(ust, 0, PHIB, Phases{});
    const double ux = ust * std::cos(PHIB), uy = ust * std::sin(PHIB);
    expectRel(s.XC, 2 * K_EH * 1.5 * ux * ux * ux, 1e-12);
    expectRel(s.XT, 2 * K_EH * 1.5 * ux * ux * ux, 1e-12);
    expectRel(s.YC, 2 * K_EH * 1.5 * uy * uy * uy, 1e-12);
    const double t = std::tan(PHIB);
    expectRel(s.YC / s.XC, t * t * t, 1e-12);
}

TEST(WaveCycle, EngelundHansenAveragesTheWaveShearOverEachStep) {
    // One step per phase: the wave part is the mean of its values at the two
    // ends of the step.
    Phases p;
    p.NPH1 = p.NPH2 = 1;
    p.DTPH1 = p.DTPH2 = 1.5;
    const double ucx = 0.02 * std::cos(0.4), uw = 0.05;
    const Sums s = enghanb(0.02, uw, 0.4, p);
    const double uc = ucx + uw * (1 + std::cos(W * 1.5)) / 2;
    const double ut = ucx + uw * (std::cos(W * 2.5) + std::cos(W * 4.0)) / 2;
    expectRel(s.XC, 2 * K_EH * 1.5 * uc * uc * uc, 1e-12);
    expectRel(s.XT, 2 * K_EH * 1.5 * ut * ut * ut, 1e-12);
    EXPECT_LT(s.XT, 0);  // the trough side carries sediment against the waves
}

TEST(WaveCycle, PhasesOfZeroDurationAddNothing) {
    Phases p;
    p.TPH1 = 0;
    p.DTPH1 = 0;
    p.TPH2 = 0;  // the trough side is skipped even with a step set
    const Sums s = enghanb(0.02, 0.05, 0.4, p);
    EXPECT_EQ(s.XC, 0);
    EXPECT_EQ(s.YC, 0);
    EXPECT_EQ(s.XT, 0);
    EXPECT_EQ(s.YT, 0);
}

TEST(WaveCycle, EinsteinBrownOnTheTroughSideIsNegative) {
    // Along-wave shear 0.01 + 0.05 cos(W t) < 0 for t from 3 s to 4 s.
    Phases p;
    p.TPH1 = 0;
    p.DTPH1 = 0;
    p.TPH2 = 1;
    p.TPH2S = 3;
    p.NPH2 = 1;
    p.DTPH2 = 1;
    const double FALL = 0.04;
    CycleTransport t;
    EINBWNB({.RHOW = RHOW, .DGAMMA = DGAMMA, .D50 = D50, .FALL = FALL, .USTCSX = 0.01,
             .USTWSX = 0.05, .PHIB = 0, .W = W},
            setup(p), t);
    const Sums s = sums(t);
    const double r = RHOW / (DGAMMA * D50);
    const double K = 40 * FALL * D50 * r * r * r;
    const double u = 0.01 + 0.05 * (std::cos(W * 3) + std::cos(W * 4)) / 2;
    ASSERT_LT(u, 0);
    expectRel(s.XT, -2 * K * 1 * std::pow(u, 6), 1e-12);
    EXPECT_EQ(s.YT, 0);  // no across-wave shear with PHIB = 0
}

Sums yalinb(double USTCSX, double USTWSX, double PHIB, const Phases& p) {
    CycleTransport t;
    YALINB({.RHOW = RHOW, .RHOS = RHOS, .DGAMMA = DGAMMA, .D50 = D50, .USTCSX = USTCSX,
            .USTWSX = USTWSX, .USTCR = 0.015, .PHIB = PHIB, .W = W},
           setup(p), t);
    return sums(t);
}

TEST(WaveCycle, YalinBelowTheThresholdIsZero) {
    // Largest shear magnitude 0.005 + 0.008 = 0.013 < 0.015.
    const Sums s = yalinb(0.005, 0.008, 0.5, Phases{});
    EXPECT_EQ(s.XC, 0);
    EXPECT_EQ(s.XT, 0);
    EXPECT_EQ(s.YC, 0);
    EXPECT_EQ(s.YT, 0);
}

TEST(WaveCycle, YalinUnderASteadyShear) {
    // Magnitude 0.03 = twice the threshold: excess s = 3.
    Phases p;
    p.DTPH2 = 0;  // a trough-side phase of zero duration
    const double PHIB = 0.3;
    const Sums s = yalinb(0.03, 0, PHIB, p);
    const double YA = SP(2.45f) * std::pow(RHOW / RHOS, SP(0.4f)) *
                      std::sqrt(RHOW * 0.015 * 0.015 / (DGAMMA * D50));
    const double f = std::fabs(std::log(1 + YA * 3) / YA - 3);
    expectRel(s.XC, 2 * SP(0.635f) * D50 * 0.03 * std::cos(PHIB) * 1.5 * f, 1e-12);
    expectRel(s.YC, 2 * SP(0.635f) * D50 * 0.03 * std::sin(PHIB) * 1.5 * f, 1e-12);
    EXPECT_EQ(s.XT, 0);
    EXPECT_EQ(s.YT, 0);
}

// The console lines of BAGNLDB: a label and a number.
std::vector<std::pair<std::string, double>> consoleValues() {
    std::vector<std::pair<std::string, double>> v;
    std::istringstream in(channels().console);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find("= ");
        if (eq == std::string::npos) {
            v.emplace_back(line, 0);
            continue;
        }
        v.emplace_back(line.substr(0, eq + 2), std::strtod(line.c_str() + eq + 2, nullptr));
    }
    return v;
}

TEST(WaveCycle, BagnoldAtTheThreshold) {
    channels().clear();
    double SEDV = -1, SEDIR = 0, RK = -1;
    const double PHIB = 30 * PI / 180;
    BAGNLDB(bagnold(1, 0.02, 0.05, 0.015, 0.015, 0.6, 30, 0, PHIB), SEDV, SEDIR, RK);
    EXPECT_EQ(RK, SP(0.005f));  // EST = 0
    const double TAUCR = RHOW * 0.015 * 0.015;
    expectRel(SEDV, SP(0.005f) * TAUCR * 0.6 / DGAMMA, 1e-12);
    // Towards the peak shear under the crest: current plus the full wave shear.
    const double angq = std::atan2(0.02 * std::sin(PHIB), 0.02 * std::cos(PHIB) + 0.05);
    EXPECT_NEAR(SEDIR, angq * 180 / PI, 1e-9);
    const auto v = consoleValues();
    ASSERT_EQ(v.size(), 6u);
    const char* labels[] = {" est= ", " taumax= ", " rk= ", " u100= ", " dgamma= ", " sed= "};
    const double values[] = {0, TAUCR, 0.005, 0.6, DGAMMA, SEDV};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(v[k].first, labels[k]);
        EXPECT_NEAR(v[k].second, values[k], std::fabs(values[k]) * 1e-7) << labels[k];
    }
    EXPECT_EQ(channels().outdata, "");
}

TEST(WaveCycle, BagnoldBelowTheThreshold) {
    channels().clear();
    double SEDV = -1, SEDIR = 0, RK = -1;
    BAGNLDB(bagnold(1, 0.02, 0.05, 0.01, 0.015, 0.6, 30, 0, 0.5), SEDV, SEDIR, RK);
    EXPECT_EQ(SEDV, 0);
    EXPECT_EQ(SEDIR, 0);
    EXPECT_EQ(RK, 0);
    const auto v = consoleValues();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].first, " est= ");
    expectRel(v[0].second, (0.01 * 0.01 - 0.015 * 0.015) / (0.015 * 0.015), 1e-7);
}

const char* const BAGNOLD_LIMIT_WARNING =
    "\n\n ***WARNING***\n"
    " FOR BT#  4 BAGNOLD EFFICIENCY FACTOR 0.005*EXP(0.7*EST) ABOVE 1, SET TO 1:\n"
    " THE WORK OF TRANSPORT CANNOT EXCEED THE STREAM POWER AVAILABLE\n";

// 0.005 e^(0.7 EST) with the single-precision constants passes 1 at
// EST = ln(1 / 0.005f) / 0.7f = 7.5690249702 (mpmath); just below it the
// factor is 0.99999995, just above 1.00000009.
TEST(WaveCycle, BagnoldEfficiencyLimitActsAndWarnsExactlyAboveOne) {
    const double USTCR = 0.015, U100 = 0.6;
    const char* labels[] = {" est= ", " taumax= ", " rk= ", " u100= ", " dgamma= ", " sed= "};
    for (double est : {7.5690249, 7.5690251}) {
        channels().clear();
        const bool above = est > 7.56902497;
        const double USTCWSX = USTCR * std::sqrt(1 + est);
        double SEDV = -1, SEDIR = 0, RK = -1;
        BAGNLDB(bagnold(4, 0.02, 0.05, USTCWSX, USTCR, U100, 30, 0, 0.3), SEDV, SEDIR, RK);
        const double unbounded = SP(0.005f) * std::exp(SP(0.7f) * est);
        EXPECT_EQ(unbounded > 1, above);
        const double TAUMAX = RHOW * USTCWSX * USTCWSX;
        if (above) {
            EXPECT_EQ(RK, 1);
            expectRel(SEDV, TAUMAX * U100 / DGAMMA, 1e-14);
        } else {
            expectRel(RK, unbounded, 1e-12);
            EXPECT_LT(RK, 1);
            expectRel(SEDV, unbounded * TAUMAX * U100 / DGAMMA, 1e-12);
        }
        // The method's six console lines, then (only when the limit acts) the
        // warning, which OUTDATA receives alone.
        const auto v = consoleValues();
        ASSERT_EQ(v.size(), above ? 11u : 6u) << est;
        for (int k = 0; k < 6; ++k) EXPECT_EQ(v[k].first, labels[k]);
        expectRel(v[0].second, est, 1e-7);   // est= shows the unbounded EST
        expectRel(v[2].second, RK, 1e-7);    // rk= the factor used
        const std::string warning = above ? BAGNOLD_LIMIT_WARNING : "";
        EXPECT_EQ(channels().outdata, warning);
        EXPECT_EQ(channels().console.substr(channels().console.size() - warning.size()), warning);
        ASSERT_EQ(channels().warnings.size(), above ? 1u : 0u);
        if (above) {
            EXPECT_EQ(channels().warnings[0].code, "bagnold_efficiency_limited");
        }
    }
}

TEST(WaveCycle, BagnoldStormRateIsTheStreamPowerBound) {
    // A storm: peak skin shear velocity 0.07 m/s against a critical 0.012 m/s,
    // EST = (0.0049 - 0.000144) / 0.000144 = 33.03, where 0.005 e^(0.7 EST) is
    // 5.4e7. With the factor 1 the rate is TAUMAX U100 / DGAMMA =
    // 1025 * 0.0049 * 0.6 / (1625 * 9.8100004) = 1.8903787e-4 m3/s/m (by hand),
    // 0.50095 kg/s/m for quartz, instead of 1.0e4 m3/s/m.
    channels().clear();
    double SEDV = -1, SEDIR = 0, RK = -1;
    BAGNLDB(bagnold(4, 0.03, 0.06, 0.07, 0.012, 0.6, 30, 0, 0.3), SEDV, SEDIR, RK);
    EXPECT_EQ(RK, 1);
    EXPECT_NEAR(SEDV, 1.8903787e-4, 0.0000001e-4);
    EXPECT_NEAR(RHOS * SEDV, 0.50095, 0.000005);
    const auto v = consoleValues();
    ASSERT_GE(v.size(), 6u);
    EXPECT_NEAR(v[0].second, 33.027778, 0.000001);
    EXPECT_EQ(v[2].second, 1);
    EXPECT_EQ(channels().outdata, BAGNOLD_LIMIT_WARNING);
}

TEST(WaveCycle, BagnoldConsoleValuesKeepTwoDigitExponents) {
    // The highest excess stress ratio met on plausible runs, EST = 627, made
    // the factor 10^188; limited, every console value is d.dddddddd followed
    // by E, a sign and two digits.
    channels().clear();
    double SEDV = -1, SEDIR = 0, RK = -1;
    BAGNLDB(bagnold(4, 0.1, 0.25, 0.012 * std::sqrt(628.0), 0.012, 0.6, 30, 0, 0.3), SEDV, SEDIR, RK);
    EXPECT_EQ(RK, 1);
    std::istringstream in(channels().console);
    std::string line;
    int values = 0;
    for (; values < 6 && std::getline(in, line); ++values) {
        EXPECT_TRUE(std::regex_search(line, std::regex("= +-?[0-9]\\.[0-9]{8}E[+-][0-9]{2}$")))
            << line;
    }
    EXPECT_EQ(values, 6);
}

// Ackers-White over the cycle, checked against a fine trapezoid sum of the
// instantaneous rate QAWK (r - 1)^m (ux, uy), r = U FGRK, written out here.
class AckersWhiteCycle : public ::testing::Test {
protected:
    const double DGR = 10, FCW = 0.01, D = 10;
    const double UAX = 0.3, UAY = 0.4, UB = 1.0;
    double n = 0, m = 0, C = 0, AGR = 0, FGRK = 4, QAWK = 0;

    void SetUp() override {
        // Coefficients of the transition range at DGR = 10.
        const double L = std::log10(DGR);
        n = 1 - SP(0.56f) * L;
        m = SP(9.66f) / DGR + SP(1.34f);
        C = std::pow(10.0, SP(2.86f) * L - L * L - SP(3.53f));
        // The critical mobility that makes FGR/AGR = 4 U: r > 1.6 everywhere,
        // since U >= UAY = 0.4.
        const double s1 = DGAMMA / (RHOW * G);
        const double perUnitAgr = std::pow(FCW / 2, n / 2) / std::sqrt(s1 * G * D50) *
                                  std::pow(1 / (SP(5.75f) * std::log10(10 * D / D50)), 1 - n);
        AGR = perUnitAgr / FGRK;
        QAWK = D50 * C * std::pow(2 / FCW, n / 2);
    }

    // 2 QAWK times the integral of the rate component over [a, b].
    double reference(double a, double b, bool along) const {
        const int N = 200000;
        const double h = (b - a) / N;
        double sum = 0;
        for (int k = 0; k <= N; ++k) {
            const double t = a + k * h;
            const double ux = UB * std::cos(W * t) + UAX;
            const double r = std::sqrt(ux * ux + UAY * UAY) * FGRK;
            const double f = r > 1 ? std::pow(r - 1, m) * (along ? ux : UAY) : 0;
            sum += (k == 0 || k == N) ? f / 2 : f;
        }
        return 2 * QAWK * sum * h;
    }

    Sums run(double TBEDOFF, double TBEDON, double TSUSOFF, double TSUSON, double TPH2S) {
        CycleTransport t{-1, -1, -1, -1};
        AckersWhiteLimits limits;
        limits.TLO2 = TPH2S;
        const INT NLEV = 6, MEXT = 5;
        ACKWHTB({.RHOW = RHOW, .DGAMMA = DGAMMA, .G = G, .D50 = D50, .D = D, .PER = PER, .W = W,
                 .FCW = FCW, .DGR = DGR, .AGR = AGR, .UAX = UAX, .UAY = UAY, .UB = UB,
                 .TBEDOFF = TBEDOFF, .TBEDON = TBEDON, .TSUSOFF = TSUSOFF, .TSUSON = TSUSON},
                NLEV, MEXT, limits, t);
        return sums(t);
    }
};

TEST_F(AckersWhiteCycle, BedloadPhases) {
    const Sums s = run(1.5, 2.5, 0, 0, 2.5);
    expectRel(s.XC, reference(0, 1.5, true), 1e-7);
    expectRel(s.YC, reference(0, 1.5, false), 1e-7);
    expectRel(s.XT, reference(2.5, 4, true), 1e-7);
    expectRel(s.YT, reference(2.5, 4, false), 1e-7);
    EXPECT_LT(s.XT, 0);
}

TEST_F(AckersWhiteCycle, SuspensionPhasesWhenBedloadTimesAreZero) {
    const Sums s = run(0, 0, 1.2, 3.1, 0);
    expectRel(s.XC, reference(0, 1.2, true), 1e-7);
    expectRel(s.YC, reference(0, 1.2, false), 1e-7);
    expectRel(s.XT, reference(3.1, 4, true), 1e-7);
    expectRel(s.YT, reference(3.1, 4, false), 1e-7);
}

TEST_F(AckersWhiteCycle, NoRestartBeforeTheTrough) {
    const Sums s = run(1.5, 0, 0, 0, 0);
    expectRel(s.XC, reference(0, 1.5, true), 1e-7);
    EXPECT_EQ(s.XT, 0);
    EXPECT_EQ(s.YT, 0);
}

// Transport that never stops: the crest side covers the whole half period
// once and there is no trough-side phase, whatever the restart times say.
TEST_F(AckersWhiteCycle, TransportThatNeverStops) {
    for (const auto& c : {std::pair{PER / 2, 0.0}, std::pair{0.0, PER / 2}}) {
        const Sums s = run(c.first, 0, c.second, 1.0, PER / 4);
        expectRel(s.XC, reference(0, PER / 2, true), 1e-7);
        expectRel(s.YC, reference(0, PER / 2, false), 1e-7);
        EXPECT_EQ(s.XT, 0);
        EXPECT_EQ(s.YT, 0);
    }
}

TEST(WaveCycle, CohesiveAveragesTwentySamplesOfThePeriod) {
    // ux = 0.5 cos(2 pi t / 8) + 0.1, tau = 1025 * 0.01 / 2 * ux^2. Only the
    // sample at the crest (tau = 1.845) exceeds TAUCE = 1.8; the end of the
    // period is not sampled, so ER = 0.045 / 20. The mean stress of the 20
    // samples is 5.125 (0.25/2 + 0.01) = 0.691875, so PD = 1 - 0.00691875.
    channels().clear();
    double SEDM = 0, CCALC = 0;
    TARVGBB({.RHOW = RHOW, .D = 10, .PER = PER, .FCW = 0.01, .UAX = 0.1, .UAY = 0, .UB = 0.5,
             .CINIT = 0, .TAUCE = 1.8, .TAUCD = 100, .WSET = 0.001, .PROBR = 0.5,
             .ERCOEF = 0.002},
            SEDM, CCALC);
    const double ER = 0.045 / 20, PD = 1 - 0.00691875;
    expectRel(CCALC, 0.002 * ER * 1e6 / (0.001 * PD * 0.5), 1e-9);
    expectRel(SEDM, CCALC / 1e6 * RHOW * 10 * 0.1, 1e-9);
    // From an initial concentration of 50 ppm.
    TARVGBB({.RHOW = RHOW, .D = 10, .PER = PER, .FCW = 0.01, .UAX = 0.1, .UAY = 0, .UB = 0.5,
             .CINIT = 50, .TAUCE = 1.8, .TAUCD = 100, .WSET = 0.001, .PROBR = 0.5,
             .ERCOEF = 0.002},
            SEDM, CCALC);
    const double expected = 50e-6 * RHOW * 10 * 0.1 + (0.002 * ER - 50e-6 * 0.001 * PD * 0.5) * 1800;
    expectRel(SEDM, expected, 1e-9);
    expectRel(CCALC, SEDM * 1e6 / (RHOW * 10 * 0.1), 1e-9);
    EXPECT_EQ(channels().outdata, "");
}

}  // namespace
}  // namespace shoalrun
