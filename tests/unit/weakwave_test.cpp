// Combined-flow runs whose wave motion at the bed is too weak for the
// combined-flow friction methods are computed as a current alone.
#include <gtest/gtest.h>

#include <cmath>

#include "record.h"
#include "shrbat.h"
#include "steps.h"
#include "channels.h"

namespace {

shoalrun::RunRecord weakWaveRun(int ip2, double rh) {
    shoalrun::RunRecord r;
    r.IRUN = 7;
    r.D = 12;
    r.U = 1;
    r.Z = 1;
    r.DIR = 30;
    r.WHT = 0.01;  // a 1 cm wave of 4 s in 12 m: under 1 mm/s at the bed
    r.PER = 4;
    r.WDIR = 0;
    r.D50 = 0.0002;
    r.RH = rh;
    r.F = 1;
    r.RHOS = 2650;
    r.RHOW = 1025;
    r.IP1 = 1;
    r.IP2 = ip2;
    shoalrun::OSCIL(r.WHT, r.PER, r.D, r.UB, r.AB, r.WL, r.IBRK, r.IRUN);
    return r;
}

const char* kWarning =
    "\n\n ***WARNING***\n"
    " FOR BT#  7 WAVE MOTION AT THE BED TOO WEAK FOR THE COMBINED-FLOW METHOD\n"
    " WAVES NEGLECTED: THE RUN IS COMPUTED AS A CURRENT ALONE\n";

TEST(WeakWaves, GrantMadsenWithRipplesFallsBackToCurrentAlone) {
    shoalrun::RunRecord r = weakWaveRun(1, 0.02);
    ASSERT_GT(r.UB, 0);
    ASSERT_LT(r.UB, 0.001);
    shoalrun::channels().clear();
    shoalrun::frictionStep(r);
    // Current alone: Sternberg friction factor, the log profile with roughness
    // length RH/30 scaled to U at Z = 1 m gives U100 = U exactly.
    EXPECT_EQ(r.UB, 0);
    EXPECT_EQ(r.AB, 0);
    EXPECT_DOUBLE_EQ(r.FCW, static_cast<double>(0.006f));
    EXPECT_DOUBLE_EQ(r.U100, 1.0);
    EXPECT_DOUBLE_EQ(r.UA, 1.0);
    EXPECT_EQ(r.RH, 0.02);
    EXPECT_EQ(r.PHIB, 0);
    EXPECT_NE(shoalrun::channels().console.find(kWarning), std::string::npos);
    EXPECT_NE(shoalrun::channels().outdata.find(kWarning), std::string::npos);
}

TEST(WeakWaves, SmithFallsBackWithTheEnteredRoughness) {
    shoalrun::RunRecord r = weakWaveRun(2, 0);
    shoalrun::channels().clear();
    shoalrun::frictionStep(r);
    EXPECT_EQ(r.UB, 0);
    // The Smith boundary layer had rewritten RH; the current-alone step starts
    // again from the entered zero, which it replaces by the grain size.
    EXPECT_EQ(r.RH, r.D50);
    EXPECT_DOUBLE_EQ(r.U100, 1.0);
    EXPECT_TRUE(std::isfinite(r.FCW));
    EXPECT_NE(shoalrun::channels().outdata.find(kWarning), std::string::npos);
}

TEST(WeakWaves, OrdinaryCombinedFlowIsLeftAlone) {
    shoalrun::RunRecord r = weakWaveRun(1, 0.02);
    r.WHT = 1.5;
    r.PER = 8;
    shoalrun::OSCIL(r.WHT, r.PER, r.D, r.UB, r.AB, r.WL, r.IBRK, r.IRUN);
    const double ub = r.UB;
    shoalrun::channels().clear();
    shoalrun::frictionStep(r);
    EXPECT_EQ(r.UB, ub);
    EXPECT_GT(r.UA, 0);
    EXPECT_GT(r.USTCW, 0);
    EXPECT_EQ(shoalrun::channels().outdata.find("TOO WEAK"), std::string::npos);
}

}  // namespace
