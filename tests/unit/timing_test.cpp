// Transport-phase timing: current-only, waves-only and combined-flow branches.
// Combined-flow results are checked against a brute-force sampling of the
// shear velocity over one wave period.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "precision.h"
#include "record.h"
#include "steps.h"

namespace shoalrun {
namespace {

constexpr double kPi = std::numbers::pi;

struct TimingOut {
    double TBEDOFF = -1, TBEDON = -1, TSUSOFF = -1, TSUSON = -1, PCTBED = -1, PCTSUS = -1;
    double USTCS1 = -1, USTCSX = -1, USTWSX = -1, USTCWSX = -1, USTCWSM = -1;
};

struct TimingIn {
    double UA = 0, PHIB = 0, UB = 0, PER = 8, U100 = 0, USTCR = 0, USTCRS = 0, USTCS = 0,
           USTWS = 0, USTCWS = 0;
};

TimingOut run(const TimingIn& in) {
    TimingOut o;  // every output starts non-zero, so zeroing is visible
    RunRecord r;
    r.UA = in.UA;
    r.PHIB = in.PHIB;
    r.UB = in.UB;
    r.PER = in.PER;
    r.U100 = in.U100;
    r.USTCR = in.USTCR;
    r.USTCRS = in.USTCRS;
    r.USTCS = in.USTCS;
    r.USTWS = in.USTWS;
    r.USTCWS = in.USTCWS;
    r.TBEDOFF = o.TBEDOFF;
    r.TBEDON = o.TBEDON;
    r.TSUSOFF = o.TSUSOFF;
    r.TSUSON = o.TSUSON;
    r.PCTBED = o.PCTBED;
    r.PCTSUS = o.PCTSUS;
    r.USTCS1 = o.USTCS1;
    r.USTCSX = o.USTCSX;
    r.USTWSX = o.USTWSX;
    r.USTCWSX = o.USTCWSX;
    r.USTCWSM = o.USTCWSM;
    TIMING(r);
    o = TimingOut{r.TBEDOFF, r.TBEDON, r.TSUSOFF, r.TSUSON, r.PCTBED, r.PCTSUS,
                  r.USTCS1, r.USTCSX, r.USTWSX, r.USTCWSX, r.USTCWSM};
    return o;
}

TEST(Timing, CurrentOnlyIsAllOrNothing) {
    // U100 = 0.5 m/s: drag-law shear velocity sqrt(0.003) * 0.5 = 0.027386 m/s.
    const double ustcs1 = std::sqrt(SP(0.003f)) * 0.5;
    EXPECT_NEAR(ustcs1, 0.0273861, 1e-6);
    struct Case {
        double USTCR, USTCRS, PCTBED, PCTSUS;
    } cases[] = {
        {0.010, 0.020, 0, 100},   // above both thresholds
        {0.010, 0.030, 100, 0},   // between them
        {0.030, 0.040, 0, 0},     // below both
        {0.010, ustcs1, 0, 100},  // exactly at the suspension threshold
    };
    for (const Case& c : cases) {
        TimingIn in;
        in.U100 = 0.5;
        in.UA = 0.5;
        in.USTCR = c.USTCR;
        in.USTCRS = c.USTCRS;
        in.USTCS = 0.05;
        in.USTWS = 0.05;
        in.USTCWS = 0.05;
        const TimingOut o = run(in);
        SCOPED_TRACE(c.USTCRS);
        EXPECT_DOUBLE_EQ(o.USTCS1, ustcs1);
        EXPECT_EQ(o.PCTBED, c.PCTBED);
        EXPECT_EQ(o.PCTSUS, c.PCTSUS);
        EXPECT_EQ(o.TBEDOFF, 0);
        EXPECT_EQ(o.TBEDON, 0);
        EXPECT_EQ(o.TSUSOFF, 0);
        EXPECT_EQ(o.TSUSON, 0);
        // The transport shear velocities are not set without waves.
        EXPECT_EQ(o.USTCSX, 0);
        EXPECT_EQ(o.USTWSX, 0);
        EXPECT_EQ(o.USTCWSX, 0);
        EXPECT_EQ(o.USTCWSM, 0);
    }
}

TEST(Timing, WavesOnlyWorkedExample) {
    // USTWSX = 2 USTCRS: |cos wt| = 1/2 at wt = pi/3, i.e. t = PER/6; the
    // bedload threshold USTWSX cos(5 pi/12) is crossed at t = 5 PER/24.
    TimingIn in;
    in.UB = 0.4;
    in.PER = 9;
    in.USTWS = 0.03;
    in.USTCWS = 0.03;
    in.USTCRS = 0.015;
    in.USTCR = 0.03 * std::cos(5 * kPi / 12);
    const TimingOut o = run(in);
    EXPECT_NEAR(o.TSUSOFF, 9.0 / 6, 1e-12);
    EXPECT_NEAR(o.TSUSON, 9.0 / 3, 1e-12);
    EXPECT_NEAR(o.PCTSUS, 200.0 / 3, 1e-10);  // 66.67 %
    EXPECT_NEAR(o.TBEDOFF, 9.0 * 5 / 24, 1e-12);
    EXPECT_NEAR(o.TBEDON, 9.0 * 7 / 24, 1e-12);
    EXPECT_NEAR(o.PCTBED, 100.0 / 6, 1e-10);  // 400 (5/24 - 4/24)
    EXPECT_EQ(o.USTWSX, 0.03);
    EXPECT_EQ(o.USTCWSX, 0.03);
    EXPECT_EQ(o.USTCSX, 0);
    EXPECT_EQ(o.USTCWSM, 0.03);
}

TEST(Timing, WavesOnlyWithoutBedloadOnlyPhase) {
    TimingIn in;
    in.UB = 0.4;
    in.USTWS = in.USTCWS = 0.03;
    in.USTCR = 0.015;
    in.USTCRS = 0.015;  // thresholds equal: no bedload-only phase
    TimingOut o = run(in);
    EXPECT_NEAR(o.PCTSUS, 200.0 / 3, 1e-10);
    EXPECT_EQ(o.PCTBED, 0);
    EXPECT_EQ(o.TBEDOFF, 0);
    EXPECT_EQ(o.TBEDON, 0);

    in.USTCR = 0.04;  // both thresholds above the wave shear velocity
    in.USTCRS = 0.05;
    o = run(in);
    EXPECT_EQ(o.PCTSUS, 0);
    EXPECT_EQ(o.PCTBED, 0);
    EXPECT_EQ(o.TSUSOFF, 0);
    EXPECT_EQ(o.TSUSON, 0);
}

// Independent reference: the shear velocity of the current (magnitude c at
// angle phi to the waves) plus the wave shear velocity w cos(wt), sampled over
// one period; transport phases are where it exceeds the thresholds.
struct Sampled {
    double pctSus, pctBed, tSusOff, tSusOn, tBedOff, tBedOn;
};

Sampled sample(double c, double w, double phi, double tauBed, double tauSus, double per) {
    const int n = 400000;
    int sus = 0, bed = 0;
    for (int i = 0; i < n; ++i) {
        const double t = (i + 0.5) * per / n;
        const double wave = w * std::cos(2 * kPi * t / per);
        const double along = c * std::cos(phi) + wave;
        const double across = c * std::sin(phi);
        const double mag = std::sqrt(along * along + across * across);
        if (mag > tauSus) {
            ++sus;
        } else if (mag > tauBed) {
            ++bed;
        }
    }
    // First times after the crest, within the half period, where each
    // threshold is crossed downwards and then upwards (0 when it is not).
    auto crossings = [&](double tau, double& off, double& on) {
        off = on = 0;
        const int m = 200000;
        bool above = true;
        for (int i = 0; i <= m; ++i) {
            const double t = i * (per / 2) / m;
            const double wave = w * std::cos(2 * kPi * t / per);
            const double along = c * std::cos(phi) + wave;
            const double across = c * std::sin(phi);
            const bool now = std::sqrt(along * along + across * across) > tau;
            if (above && !now && off == 0) off = t;
            if (!above && now && on == 0) on = t;
            above = now;
        }
    };
    Sampled s{100.0 * sus / n, 100.0 * bed / n, 0, 0, 0, 0};
    crossings(tauSus, s.tSusOff, s.tSusOn);
    crossings(tauBed, s.tBedOff, s.tBedOn);
    return s;
}

TEST(Timing, CombinedFlowAgreesWithSampledCycle) {
    const double per = 10;
    struct Case {
        const char* what;
        double c, w, phi, tauBed, tauSus;
    } cases[] = {
        {"collinear, suspension ends before the trough and does not restart", 0.3, 1.0, 0, 0.5,
         0.8},
        {"collinear, both phases restart before the trough", 0.1, 1.0, 0, 0.3, 0.5},
        {"oblique current", 0.4, 0.8, kPi / 3, 0.35, 0.6},
        {"cross-current between the thresholds: bedload all the time", 0.5, 0.6, kPi / 2, 0.3,
         0.7},
        {"suspension threshold above the largest shear velocity", 0.2, 0.5, 0.3, 0.4, 0.9},
        {"bedload threshold above the largest shear velocity", 0.2, 0.5, 0.3, 0.8, 0.9},
        {"opposing-current minimum above the bedload threshold", 0.9, 0.5, 0, 0.3, 1.2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TimingIn in;
        in.UA = 0.5;
        in.UB = 0.6;
        in.PER = per;
        in.PHIB = k.phi;
        in.U100 = 0;  // no drag-law shear velocity: USTCSX is USTCS
        in.USTCS = k.c;
        in.USTWS = k.w;
        in.USTCWS = 0;
        in.USTCR = k.tauBed;
        in.USTCRS = k.tauSus;
        const TimingOut o = run(in);
        const Sampled s = sample(k.c, k.w, k.phi, k.tauBed, k.tauSus, per);
        EXPECT_NEAR(o.PCTSUS, s.pctSus, 0.01);
        EXPECT_NEAR(o.PCTBED, s.pctBed, 0.01);
        EXPECT_LE(o.PCTBED + o.PCTSUS, 100 + 1e-9);
        EXPECT_GE(o.PCTBED, -1e-9);
        if (o.PCTSUS > 0 && o.PCTSUS < 100) {
            EXPECT_NEAR(o.TSUSOFF, s.tSusOff, 1e-3);
            EXPECT_NEAR(o.TSUSON, s.tSusOn, 1e-3);
        }
        if (o.PCTBED > 0 && o.PCTBED + o.PCTSUS < 100) {
            EXPECT_NEAR(o.TBEDOFF, s.tBedOff, 1e-3);
            EXPECT_NEAR(o.TBEDON, s.tBedOn, 1e-3);
        }
    }
}

TEST(Timing, CombinedFlowHandWorkedValues) {
    // Collinear: shear c + w cos(wt) with c = 0.3, w = 1. Suspension (0.8) ends
    // at cos(wt) = 0.5, t = PER/6, and the opposing minimum -0.7 never reaches
    // -0.8 again: 200 (PER/6) / PER = 33.33 %. Bedload (0.5) ends at
    // cos(wt) = 0.2 and restarts at cos(wt) = -0.8.
    TimingIn in;
    in.UA = 0.5;
    in.UB = 0.6;
    in.PER = 12;
    in.USTCS = 0.3;
    in.USTWS = 1.0;
    in.USTCR = 0.5;
    in.USTCRS = 0.8;
    const TimingOut o = run(in);
    EXPECT_NEAR(o.TSUSOFF, 2.0, 1e-12);
    EXPECT_EQ(o.TSUSON, 0);
    EXPECT_NEAR(o.PCTSUS, 100.0 / 3, 1e-10);
    const double toff = std::acos(0.2) / (2 * kPi) * 12;
    const double ton = std::acos(-0.8) / (2 * kPi) * 12;
    EXPECT_NEAR(o.TBEDOFF, toff, 1e-12);
    EXPECT_NEAR(o.TBEDON, ton, 1e-12);
    EXPECT_NEAR(o.PCTBED, 100 * (12 - 2 * (ton - toff)) / 12 - 100.0 / 3, 1e-10);
    // Transport shear velocities: current and wave add at the crest.
    EXPECT_EQ(o.USTCSX, 0.3);
    EXPECT_EQ(o.USTWSX, 1.0);
    EXPECT_NEAR(o.USTCWSM, 1.3, 1e-15);
}

TEST(Timing, CrossCurrentAboveSuspensionThreshold) {
    // phi = pi/2 and a current shear velocity above USTCRS: V <= 0.
    TimingIn in;
    in.UA = 0.5;
    in.UB = 0.6;
    in.PER = 7;
    in.PHIB = kPi / 2;
    in.USTCS = 0.05;
    in.USTWS = 0.02;
    in.USTCR = 0.01;
    in.USTCRS = 0.03;
    const TimingOut o = run(in);
    EXPECT_EQ(o.TSUSOFF, 3.5);
    EXPECT_EQ(o.PCTSUS, 100);
    EXPECT_EQ(o.PCTBED, 0);
    EXPECT_EQ(o.TSUSON, 0);
    EXPECT_EQ(o.TBEDOFF, 0);
}

TEST(Timing, TransportShearVelocities) {
    // The drag-law value wins over a smaller skin-friction current shear
    // velocity; the combined value is the larger of USTCWS and the vector sum.
    TimingIn in;
    in.UA = 0.5;
    in.UB = 0.6;
    in.U100 = 1.0;
    in.PHIB = kPi / 2;
    in.USTCS = 0.01;
    in.USTWS = 0.04;
    in.USTCWS = 0.02;
    in.USTCR = in.USTCRS = 1;  // no transport
    TimingOut o = run(in);
    const double drag = std::sqrt(SP(0.003f));
    EXPECT_DOUBLE_EQ(o.USTCS1, drag);
    EXPECT_DOUBLE_EQ(o.USTCSX, drag);
    EXPECT_DOUBLE_EQ(o.USTCWSM, std::hypot(drag, 0.04));
    EXPECT_EQ(o.USTCWSX, 0.02);

    in.USTCWS = 0.5;  // above the vector sum
    o = run(in);
    EXPECT_EQ(o.USTCWSM, 0.5);
}

}  // namespace
}  // namespace shoalrun
