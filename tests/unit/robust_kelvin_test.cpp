// Kelvin functions at arguments far beyond the model's range and at
// arguments and orders that are not numbers: they must return (zero, or
// not-a-number) without undefined arithmetic, which the sanitizer build would
// stop on, and without running their recurrence without end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kelvin.h"

namespace {

TEST(RobustKelvin, HugeArgumentsGiveZero) {
    // ker and kei decay like exp(-x/sqrt 2): far below the smallest double here.
    for (double x : {1e6, 2.2e9, 1e12, 1e300}) {
        for (double order : {0.3, 1.7, 2.5}) {
            double vr = -1, vi = -1;
            shoalrun::KELVIN(2, 0, order, x, vr, vi);
            EXPECT_EQ(vr, 0.0) << "x " << x << " order " << order;
            EXPECT_EQ(vi, 0.0) << "x " << x << " order " << order;
        }
    }
}

TEST(RobustKelvin, ArgumentsThatAreNotNumbersGiveNotANumberOrZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The largest double overflows inside the continued fraction: not a number
    // is an answer there too, as long as no undefined arithmetic happens.
    for (double x : {nan, inf, std::numeric_limits<double>::max()}) {
        double vr = 0, vi = 0;
        shoalrun::KELVIN(2, 0, 0.3, x, vr, vi);
        EXPECT_TRUE(std::isnan(vr) || vr == 0) << x << " " << vr;
        EXPECT_TRUE(std::isnan(vi) || vi == 0) << x << " " << vi;
    }
    double kr = 0, ki = 0;
    int e2 = 0;
    shoalrun::kelvinRealScaled(0.3, nan, kr, ki, e2);
    EXPECT_TRUE(std::isnan(kr));
    EXPECT_TRUE(std::isnan(ki));
}

TEST(RobustKelvin, OrdersBeyondAnyUseReturn) {
    // The upward recurrence in the order must not run without end (an
    // infinite settling exponent of the suspended-load method).
    const double inf = std::numeric_limits<double>::infinity();
    for (double order : {inf, -inf, 1e300, 1e17, std::numeric_limits<double>::quiet_NaN()}) {
        double vr = 0, vi = 0;
        shoalrun::KELVIN(2, 0, order, 1.5477, vr, vi);
        EXPECT_FALSE(std::isfinite(vr) && vr != 0) << order << " " << vr;
    }
}

}  // namespace
