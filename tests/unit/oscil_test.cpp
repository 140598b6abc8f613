// Linear wave theory at the bed: the dispersion relation, the no-wave and
// deep-water cut-offs, the breaking warning and the iteration limit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "record_format.h"
#include "steps.h"
#include "channels.h"

namespace shoalrun {
namespace {

const double kPi = 2.0 * std::asin(1.0);
const double kG = 9.8100004196167;  // 9.81 held in single precision

// kh from omega^2 h / g = kh tanh(kh), by bisection: an independent solution.
double khByBisection(double T, double h) {
    const double w = 2 * kPi / T;
    const double y = w * w * h / kG;
    double lo = 0, hi = y + 1;  // x tanh x <= x, and x tanh x > x - 1
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (mid * std::tanh(mid) < y ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

struct Wave {
    double UB = -1, AB = -1, WL = -1;
    INT IBRK = -1;
};

Wave run(double H, double T, double h, INT IRUN = 0) {
    channels().clear();
    Wave w;
    OSCIL(H, T, h, w.UB, w.AB, w.WL, w.IBRK, IRUN);
    return w;
}

const std::string kBreaking =
    "\n\n\n ***WARNING***\n THIS CASE CORRESPONDS TO BREAKING WAVE CONDITIONS WHERE\n"
    " LINEAR WAVE THEORY IS NOT VALID\n";

TEST(Oscil, WorkedExample) {
    // H = 1 m, T = 8 s, h = 10 m: L0 = 99.92 m, kh = 0.8862, L = 70.90 m,
    // UB = 0.390 m/s, AB = 0.497 m, no breaking (Hmax = 7.14 m).
    Wave w;
    w.IBRK = 1;
    channels().clear();
    OSCIL(1.0, 8.0, 10.0, w.UB, w.AB, w.WL, w.IBRK);
    EXPECT_EQ(editF(7, 2, w.WL), "  70.90");
    EXPECT_EQ(editF(6, 3, w.UB), " 0.390");
    EXPECT_EQ(editF(6, 3, w.AB), " 0.497");
    EXPECT_EQ(w.IBRK, 0);
    EXPECT_EQ(channels().console, "");
    EXPECT_EQ(channels().outdata, "");

    // The same numbers from the independent root: Newton stops with a step
    // below 1e-4, so the remaining error is of the order of that step squared.
    const double x = khByBisection(8.0, 10.0);
    EXPECT_NEAR(x, 0.8862, 5e-5);
    const double L0 = kG * 64 / (2 * kPi);
    EXPECT_NEAR(w.WL, L0 * std::tanh(x), 1e-6 * w.WL);
    const double ub = kPi * 1.0 / (8.0 * std::sinh(x));
    EXPECT_NEAR(w.UB, ub, 1e-6 * ub);
    EXPECT_NEAR(w.AB, ub / (2 * kPi / 8.0), 1e-6 * ub);
}

TEST(Oscil, AgreesWithTheIndependentRootOverManyWaves) {
    for (double T : {3.0, 5.0, 8.0, 12.0, 20.0}) {
        for (double h : {0.5, 2.0, 10.0, 30.0}) {
            const double L0 = kG * T * T / (2 * kPi);
            if (h / L0 > 0.5) continue;
            const Wave w = run(0.01, T, h);
            const double x = khByBisection(T, h);
            EXPECT_NEAR(w.WL, L0 * std::tanh(x), 1e-6 * w.WL) << "T=" << T << " h=" << h;
            const double ub = kPi * 0.01 / (T * std::sinh(x));
            EXPECT_NEAR(w.UB, ub, 1e-6 * ub) << "T=" << T << " h=" << h;
        }
    }
}

TEST(Oscil, NoWavesAndDeepWaterGiveZeros) {
    // No waves: zeros whatever the period and depth; IBRK is left alone.
    Wave w = run(0.0, 8.0, 10.0);
    EXPECT_EQ(w.UB, 0);
    EXPECT_EQ(w.AB, 0);
    EXPECT_EQ(w.WL, 0);
    EXPECT_EQ(w.IBRK, -1);
    EXPECT_EQ(channels().console + channels().outdata, "");

    // T = 5 s: L0 = 39.03 m, so h = 20 m has h/L0 = 0.512 > 0.5.
    w = run(1.0, 5.0, 20.0);
    EXPECT_EQ(w.UB, 0);
    EXPECT_EQ(w.AB, 0);
    EXPECT_EQ(w.WL, 0);
    EXPECT_EQ(w.IBRK, -1);

    // h/L0 exactly 0.5 is computed; a hair above it is not.
    const double L0 = (5.0 * kG) * 5.0 / (2 * kPi);
    w = run(1.0, 5.0, 0.5 * L0);
    EXPECT_GT(w.WL, 0);
    EXPECT_GT(w.UB, 0);
    EXPECT_EQ(w.IBRK, 0);
    w = run(1.0, 5.0, 0.5 * L0 * (1 + 1e-12));
    EXPECT_EQ(w.WL, 0);
    EXPECT_EQ(w.UB, 0);
}

TEST(Oscil, BreakingWarning) {
    // h = 3 m, T = 8 s: Hmax = 0.142 L tanh(kh), about 2.5 m.
    const double x = khByBisection(8.0, 3.0);
    const double L = kG * 64 / (2 * kPi) * std::tanh(x);
    const double hmax = 0.142 * L * std::tanh(x);
    ASSERT_NEAR(hmax, 2.5, 0.1);

    Wave w = run(hmax * (1 + 1e-5), 8.0, 3.0);
    EXPECT_EQ(w.IBRK, 1);
    EXPECT_EQ(channels().console, kBreaking);
    EXPECT_EQ(channels().outdata, kBreaking);
    // The run goes on: the orbital motion is computed.
    const double ub = kPi * hmax * (1 + 1e-5) / (8.0 * std::sinh(x));
    EXPECT_NEAR(w.UB, ub, 1e-6 * ub);

    w = run(hmax * (1 - 1e-5), 8.0, 3.0);
    EXPECT_EQ(w.IBRK, 0);
    EXPECT_EQ(channels().console + channels().outdata, "");
}

TEST(Oscil, NewtonIterationLimit) {
    // A period so long that omega^2 underflows to zero: the Newton step is not
    // a number and never gets small. After 200 passes the warning is written
    // and the last estimate is used.
    const Wave w = run(1.0, 1e200, 10.0, 12);
    const std::string want =
        "\n\n\n ***WARNING***\n"
        " FOR BT# 12 THE DISPERSION EQUATION DID NOT CONVERGE IN 200 ITERATIONS\n"
        " THE LAST ESTIMATE OF THE WAVE NUMBER IS USED\n";
    EXPECT_EQ(channels().console, want);
    EXPECT_EQ(channels().outdata, want);
    EXPECT_FALSE(std::isfinite(w.WL));
    EXPECT_EQ(w.IBRK, 0);
}

}  // namespace
}  // namespace shoalrun
