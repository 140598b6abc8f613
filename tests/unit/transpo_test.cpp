// The transport step: kinds of flow and their gates, the notes, the phase
// set-up of the wave cycle, the direction rule, and the net transport.
#include <gtest/gtest.h>

#include <cmath>

#include "settle.h"
#include "precision.h"
#include "steps.h"
#include "transpo.h"
#include "channels.h"
#include "record.h"
#include "record_format.h"
#include "run_driver.h"

namespace shoalrun {
namespace {

const double PI = 2 * std::asin(1.0);
const double DEG = PI / 180;

// The inputs of TRANSPO, a current of 0.6 m/s over medium sand by default.
struct In {
    double D = 10, UA = 0.6, UB = 0, U100 = 0.6, PHIB = 0, PHI100 = 0, FCW = 0.005, PER = 0;
    double D50 = 0.0003, RH = 0, F = 1, RHOS = 2650, RHOW = 1025, UCR = 0.3, UCRS = 0.5;
    double USTCR = 0.015, USTCSX = 0, USTWSX = 0, USTCWSX = 0, USTCWSM = 0, AGR = 0.2,
           DGR = 10;
    double DIR = 30, WDIR = 0, TBEDOFF = 0, TBEDON = 0, TSUSOFF = 0, TSUSON = 0;
    double PCTBED = 100, PCTSUS = 0;
    INT IP1 = 1, IP2 = 1, IRUN = 7;
    double CINIT = 0, TAUCD = 0, TAUCE = 0, WSET = 0, PROBR = 0, ERCOEF = 0;
};

// The outputs, with values that a run must overwrite or keep.
struct Out {
    double SEDV = -7, SEDM = -7, SEDIR = -7, SEDXC = -7, SEDXT = -7, SEDYM = -7, CCALC = -7,
           EFFK = -7;
};

Out transpo(const In& i, Out o = Out{}) {
    channels().clear();
    RunRecord r;
    r.IRUN = i.IRUN;
    r.D = i.D;
    r.UA = i.UA;
    r.UB = i.UB;
    r.U100 = i.U100;
    r.PHIB = i.PHIB;
    r.PHI100 = i.PHI100;
    r.FCW = i.FCW;
    r.PER = i.PER;
    r.D50 = i.D50;
    r.RH = i.RH;
    r.F = i.F;
    r.RHOS = i.RHOS;
    r.RHOW = i.RHOW;
    r.UCR = i.UCR;
    r.UCRS = i.UCRS;
    r.USTCR = i.USTCR;
    r.USTCSX = i.USTCSX;
    r.USTWSX = i.USTWSX;
    r.USTCWSX = i.USTCWSX;
    r.USTCWSM = i.USTCWSM;
    r.AGR = i.AGR;
    r.DGR = i.DGR;
    r.DIR = i.DIR;
    r.WDIR = i.WDIR;
    r.TBEDOFF = i.TBEDOFF;
    r.TBEDON = i.TBEDON;
    r.TSUSOFF = i.TSUSOFF;
    r.TSUSON = i.TSUSON;
    r.PCTBED = i.PCTBED;
    r.PCTSUS = i.PCTSUS;
    r.IP1 = i.IP1;
    r.IP2 = i.IP2;
    r.CINIT = i.CINIT;
    r.TAUCD = i.TAUCD;
    r.TAUCE = i.TAUCE;
    r.WSET = i.WSET;
    r.PROBR = i.PROBR;
    r.ERCOEF = i.ERCOEF;
    r.SEDV = o.SEDV;
    r.SEDM = o.SEDM;
    r.SEDIR = o.SEDIR;
    r.SEDXC = o.SEDXC;
    r.SEDXT = o.SEDXT;
    r.SEDYM = o.SEDYM;
    r.CCALC = o.CCALC;
    r.EFFK = o.EFFK;
    TRANSPO(r);
    return Out{r.SEDV, r.SEDM, r.SEDIR, r.SEDXC, r.SEDXT, r.SEDYM, r.CCALC, r.EFFK};
}

// A combined flow: waves of 8 s with a current at 30 degrees to them;
// bedload stops 1.5 s after the crest and starts again 2.5 s after it.
In combined(INT method) {
    In i;
    i.UB = 0.8;
    i.PER = 8;
    i.PHIB = i.PHI100 = 30 * DEG;
    i.USTCSX = 0.02;
    i.USTWSX = 0.05;
    i.USTCWSX = 0.06;
    i.TBEDOFF = 1.5;
    i.TBEDON = 2.5;
    i.PCTBED = 50;
    i.IP1 = method;
    return i;
}

void expectRel(double actual, double expected, double rel) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel) << "expected " << expected;
}

TEST(Transpo, WavesAloneCarryNoNetTransport) {
    for (INT method = 0; method <= 8; ++method) {
        In i = combined(method);
        i.UA = 0;
        const Out o = transpo(i);
        EXPECT_EQ(o.SEDV, 0) << method;
        EXPECT_EQ(o.SEDM, 0) << method;
        EXPECT_EQ(o.SEDIR, 0) << method;
        EXPECT_EQ(o.SEDXC, -7) << method;  // untouched
        EXPECT_EQ(channels().outdata, "") << method;
        EXPECT_EQ(channels().console, "") << method;
    }
}

TEST(Transpo, CurrentBelowThresholdGivesNothing) {
    for (INT method : {1, 2, 3, 4, 5}) {
        In i;
        i.IP1 = method;
        i.PCTBED = i.PCTSUS = 0;
        const Out o = transpo(i);
        EXPECT_EQ(o.SEDV, 0);
        EXPECT_EQ(o.SEDIR, 0);
        EXPECT_EQ(channels().outdata, "") << method;
    }
}

TEST(Transpo, CurrentOnlyEinsteinBrownWithoutPureBedloadPhase) {
    In i;
    i.IP1 = 2;
    i.PCTBED = 0;
    i.PCTSUS = 100;
    const Out o = transpo(i);
    EXPECT_EQ(channels().outdata,
              "\n NO \"PURE\" BEDLOAD TRANSPORT PHASE THEREFORE THE EINSTEIN-BROWN EQUATION MAY "
              "BE INAPPROPRIATE\n");
    // The rate is still formed: 40 FALL D50 theta^3 with TAUB = 0.9225 Pa.
    const double DGAMMA = 1625 * GRAV_SI;
    const double FALL = settlingVelocity(i.D50, GRAV_SI, 1025, 1625, VISC_SI, UnitSystem::SI);
    const double theta = 0.9225 / (DGAMMA * i.D50);
    expectRel(o.SEDV, 40 * FALL * i.D50 * theta * theta * theta, 1e-12);
    EXPECT_EQ(o.SEDIR, 30);
    expectRel(o.SEDM, 2650 * o.SEDV, 1e-15);
    EXPECT_EQ(o.SEDXC, -7);  // the current-only branch leaves the wave components alone
    EXPECT_EQ(o.SEDYM, -7);

    i.IP1 = 4;
    transpo(i);
    EXPECT_EQ(channels().outdata,
              "\n NO \"PURE\" BEDLOAD TRANSPORT PHASE THEREFORE THE YALIN EQUATION MAY BE "
              "INAPPROPRIATE\n");
    i.IP1 = 1;
    transpo(i);
    EXPECT_EQ(channels().outdata, "");
}

TEST(Transpo, CurrentOnlyMethodsAndDirection) {
    In i;
    i.DIR = -10;  // the current's direction as given, not normalised
    i.IP1 = 3;
    Out o = transpo(i);
    expectRel(o.SEDV, 1.73 / 2650 * 0.3 * 0.3 * 0.3, 1e-12);
    EXPECT_EQ(o.SEDIR, -10);
    EXPECT_EQ(o.EFFK, 0);  // the modified Bagnold form has no efficiency factor
    // The suspended-load method needs waves: all results 0.
    i.IP1 = 6;
    o = transpo(i);
    EXPECT_EQ(o.SEDV, 0);
    EXPECT_EQ(o.SEDIR, 0);
    EXPECT_EQ(o.EFFK, -7);  // not a Bagnold run
    // Method codes outside 1..7 are Engelund-Hansen.
    i.IP1 = 1;
    const Out one = transpo(i);
    EXPECT_GT(one.SEDV, 0);
    for (INT method : {0, 8, -3}) {
        i.IP1 = method;
        o = transpo(i);
        EXPECT_EQ(o.SEDV, one.SEDV) << method;
        EXPECT_EQ(o.SEDIR, one.SEDIR) << method;
    }
}

TEST(Transpo, CohesiveCurrentOnly) {
    In i;
    i.IP1 = 7;
    i.PCTBED = 0;  // no threshold step for this method: the gates do not apply
    i.CINIT = 100;
    i.TAUCE = 0.1;
    i.TAUCD = 0.5;
    i.WSET = 0.001;
    i.PROBR = 0.5;
    i.ERCOEF = 0.002;
    const Out o = transpo(i);
    // 100 ppm over 10 m at 0.6 m/s plus 1800 s of erosion (0.9225 - 0.1) * 0.002.
    expectRel(o.SEDM, 0.615 + 0.001645 * 1800, 1e-12);
    expectRel(o.SEDV, o.SEDM / 2650, 1e-12);
    expectRel(o.CCALC, o.SEDM * 1e6 / 6150, 1e-12);
    EXPECT_EQ(o.SEDIR, 30);
}

TEST(Transpo, CohesiveWithoutParametersWarnsAndGivesZero) {
    for (double UB : {0.0, 0.8}) {
        In i = combined(7);
        i.UB = UB;
        const Out o = transpo(i);
        EXPECT_EQ(o.SEDV, 0);
        EXPECT_EQ(o.SEDM, 0);
        EXPECT_EQ(o.CCALC, 0);
        EXPECT_NE(channels().outdata.find("SETTLING VELOCITY WSET IS MISSING OR ZERO"),
                  std::string::npos);
    }
}

TEST(Transpo, PhaseSetUp) {
    // Bedload stops at TBEDOFF and restarts at TBEDON.
    PhaseSetup p = phaseSetup(40, 10, 15, 0, 0);
    EXPECT_EQ(p.TPH1, 10);
    EXPECT_EQ(p.NPH1, 20);  // a phase of 10 s or more takes 20 steps
    EXPECT_EQ(p.DTPH1, 0.5);
    EXPECT_EQ(p.TPH2, 5);
    EXPECT_EQ(p.TPH2S, 15);
    EXPECT_EQ(p.NPH2, 10);
    EXPECT_EQ(p.DTPH2, 0.5);
    p = phaseSetup(40, 9.99, 15, 0, 0);
    EXPECT_EQ(p.NPH1, 10);
    EXPECT_DOUBLE_EQ(p.DTPH1, 0.999);
    // No restart before the trough: no trough-side phase.
    p = phaseSetup(40, 9.99, 0, 3, 0);
    EXPECT_EQ(p.TPH1, 9.99);
    EXPECT_EQ(p.TPH2, 0);
    EXPECT_EQ(p.TPH2S, 0);
    EXPECT_EQ(p.DTPH2, 0);
    // Transport never stops: the half period splits at PER/4.
    for (const auto& t : {std::pair{20.0, 0.0}, std::pair{0.0, 20.0}}) {
        p = phaseSetup(40, t.first, 0, t.second, 15);
        EXPECT_EQ(p.TPH1, 10);
        EXPECT_EQ(p.TPH2, 10);
        EXPECT_EQ(p.TPH2S, 10);
        EXPECT_EQ(p.NPH1, 20);
        EXPECT_EQ(p.NPH2, 20);
    }
    // No bedload-only phase (suspension threshold at or below the bedload
    // one): the phases are those of the suspended load.
    p = phaseSetup(8, 0, 0, 2.1, 2.62);
    EXPECT_EQ(p.TPH1, 2.1);
    EXPECT_EQ(p.TPH2S, 2.62);
    EXPECT_DOUBLE_EQ(p.TPH2, 4 - 2.62);
    EXPECT_EQ(p.NPH1, 10);
    EXPECT_DOUBLE_EQ(p.DTPH1, 0.21);
    p = phaseSetup(8, 0, 0, 2.1, 0);
    EXPECT_EQ(p.TPH1, 2.1);
    EXPECT_EQ(p.TPH2, 0);
}

// With X along the wave line and Y across it on the current's side, PHI the
// current's angle to the waves.
TEST(Transpo, DirectionRule) {
    // Along the current: no deviation; along the wave line: the wave direction.
    EXPECT_NEAR(transportDirection(std::cos(10 * DEG), std::sin(10 * DEG), 10 * DEG, 10, 20), 10, 1e-12);
    EXPECT_NEAR(transportDirection(1, 0, 10 * DEG, 10, 20), 20, 1e-12);
    // Normalisation: -5 becomes 355, 365 becomes 5.
    EXPECT_NEAR(transportDirection(1, 0, 10 * DEG, 5, 0), 355, 1e-12);
    EXPECT_NEAR(transportDirection(1, 0, 10 * DEG, 355, 200), 5, 1e-12);
    // The four ranges of |DIR - WDIR|, with a deviation of 20 degrees (PHI 30,
    // transport at 10 degrees from the wave line) signed as DIR - WDIR.
    const struct {
        double DIR, WDIR, SEDIR;
    } cases[] = {
        {100, 50, 80},   {50, 100, 70},  {90, 0, 70},     // d <= 90: DIR - DEVQ
        {200, 100, 220}, {100, 200, 80}, {180, 0, 200},   // 90 < d <= 180: DIR + DEVQ
        {300, 100, 280}, {100, 300, 120}, {270, 0, 250},  // 180 < d <= 270: DIR - DEVQ
        {350, 30, 10},   {30, 350, 10},  {360, 0, 20},    // 270 < d <= 360: DIR + DEVQ
        {400, 0, 0},                                      // beyond 360: no bearing
    };
    for (const auto& c : cases)
        EXPECT_NEAR(transportDirection(std::cos(10 * DEG), std::sin(10 * DEG), 30 * DEG, c.DIR, c.WDIR),
                    c.SEDIR, 1e-9)
            << "DIR " << c.DIR << " WDIR " << c.WDIR;
}

TEST(Transpo, WaveCycleGates) {
    In i = combined(1);
    i.TBEDOFF = i.TSUSOFF = 0;
    Out o = transpo(i);
    EXPECT_EQ(o.SEDV, 0);
    EXPECT_EQ(o.SEDXC, -7);  // returned before the components were cleared
    i = combined(1);
    i.PCTBED = i.PCTSUS = 0;
    o = transpo(i);
    EXPECT_EQ(o.SEDV, 0);
    EXPECT_EQ(o.SEDXC, -7);
}

TEST(Transpo, WaveCycleNetTransportFromItsComponents) {
    // Engelund-Hansen with a steady current part only (no wave shear): the
    // crest-side phase of 1.5 s and the trough-side phase from 2.5 s to 4 s
    // each carry 2 K T (u* cos PHIB)^3 along and 2 K T (u* sin PHIB)^3 across.
    In i = combined(1);
    i.USTWSX = 0;
    const Out o = transpo(i);
    const double DGAMMA = 1625 * GRAV_SI;
    const double r = 1025 * 0.6 / DGAMMA;
    const double K = SP(0.05f) * r * r / 0.0003;
    const double ux = 0.02 * std::cos(30 * DEG), uy = 0.02 * std::sin(30 * DEG);
    const double xm = 2 * K * 3.0 * ux * ux * ux / 8, ym = 2 * K * 3.0 * uy * uy * uy / 8;
    expectRel(o.SEDXC, 2 * K * 1.5 * ux * ux * ux, 1e-12);
    expectRel(o.SEDXT, 2 * K * 1.5 * ux * ux * ux, 1e-12);
    expectRel(o.SEDYM, ym, 1e-12);
    expectRel(o.SEDV, std::hypot(xm, ym), 1e-12);
    expectRel(o.SEDM, 2650 * o.SEDV, 1e-15);
    // The direction rule with PHI100 = 30 degrees and DIR - WDIR = 30.
    const double devq = 30 - std::atan2(ym, xm) / DEG;
    EXPECT_NEAR(o.SEDIR, 30 - devq, 1e-9);
}

// Fine sand goes straight into suspension: no bedload-only phase, only the
// suspension times. The fixed-step methods integrate over those phases instead
// of reporting no transport while the sediment is moving.
TEST(Transpo, WaveCycleWithSuspensionOnly) {
    for (INT method : {1, 2, 4}) {
        In i = combined(method);
        i.TBEDOFF = i.TBEDON = 0;
        i.TSUSOFF = 1.5;
        i.TSUSON = 2.5;
        i.PCTBED = 0;
        i.PCTSUS = 75;
        const Out o = transpo(i);
        const Out bed = transpo(combined(method));  // the same phases as bedload times
        EXPECT_GT(o.SEDV, 0) << method;
        EXPECT_EQ(o.SEDV, bed.SEDV) << method;
        EXPECT_EQ(o.SEDIR, bed.SEDIR) << method;
    }
}

TEST(Transpo, WaveCycleWithoutAnyShearHasNoDirection) {
    In i = combined(2);
    i.USTCSX = i.USTWSX = 0;
    const Out o = transpo(i);
    EXPECT_EQ(o.SEDV, 0);
    EXPECT_EQ(o.SEDIR, 0);
    EXPECT_EQ(o.SEDXC, 0);
    EXPECT_EQ(o.SEDYM, 0);
}

TEST(Transpo, BagnoldEfficiencyFactorIsShown) {
    In i = combined(3);
    // EST = (0.035^2 - 0.015^2) / 0.015^2 = 4.4444; K = 0.005 exp(0.7 EST) = 0.11223.
    i.USTCWSX = 0.035;
    Out o = transpo(i);
    expectRel(o.EFFK, SP(0.005f) * std::exp(SP(0.7f) * (0.035 * 0.035 / 0.000225 - 1)), 1e-9);
    EXPECT_NEAR(o.EFFK, 0.11223, 0.000005);
    expectRel(o.SEDV, o.EFFK * 1025 * 0.035 * 0.035 * 0.6 / (1625 * GRAV_SI), 1e-12);
    EXPECT_EQ(channels().outdata, "");
    // EST = (0.06^2 - 0.015^2) / 0.015^2 = 15: 0.005 exp(10.5) = 181.6 is
    // limited to 1, which the report shows, with the warning of run 7.
    i.USTCWSX = 0.06;
    o = transpo(i);
    EXPECT_EQ(o.EFFK, 1);
    expectRel(o.SEDV, 1025 * 0.06 * 0.06 * 0.6 / (1625 * GRAV_SI), 1e-12);
    expectRel(o.SEDV, 1.3888496e-4, 1e-7);  // by hand
    expectRel(o.SEDM, 2650 * o.SEDV, 1e-15);
    EXPECT_EQ(channels().outdata,
              "\n\n ***WARNING***\n"
              " FOR BT#  7 BAGNOLD EFFICIENCY FACTOR 0.005*EXP(0.7*EST) ABOVE 1, SET TO 1:\n"
              " THE WORK OF TRANSPORT CANNOT EXCEED THE STREAM POWER AVAILABLE\n");
    // Below the threshold the factor shown is 0, not the previous run's.
    i.USTCWSX = 0.01;
    o = transpo(i, o);
    EXPECT_EQ(o.EFFK, 0);
    EXPECT_EQ(o.SEDV, 0);
    EXPECT_EQ(o.SEDIR, 0);
}

TEST(Transpo, BagnoldCurrentAloneBelowTheCriticalSpeedMovesNothing) {
    // Fine grains: suspended from 0.0019 m/s of shear velocity, moved as
    // bedload only from 0.0093 m/s, so a current of 0.16 m/s below UCR =
    // 0.1701 m/s has a suspension phase and passes the gate.
    In i;
    i.IP1 = 3;
    i.D50 = 0.00006;
    i.U100 = i.UA = 0.16;
    i.UCR = 0.1701;
    i.PCTBED = 0;
    i.PCTSUS = 100;
    Out o = transpo(i);
    EXPECT_EQ(o.SEDV, 0);
    EXPECT_EQ(o.SEDM, 0);
    EXPECT_EQ(o.EFFK, 0);
    EXPECT_EQ(channels().outdata, "");
    // Yalin on the same flow: YS = (0.16 / 0.1701)^2 - 1 < 0 gives 0 (with
    // its note on the missing bedload-only phase).
    i.IP1 = 4;
    o = transpo(i);
    EXPECT_EQ(o.SEDV, 0);
}

// The capacity warning of run 12 for a rate and the capacity it exceeds.
std::string capacityWarning(const char* rate, const char* capacity) {
    return std::string("\n\n ***WARNING***\n FOR BT# 12 NET TRANSPORT RATE ") + rate +
           " M**3/S/M IS MORE THAN THE FLOW CAN CARRY\n"
           " (A PACKED BED, VOLUME CONCENTRATION 0.635, MOVING WITH THE CURRENT\n"
           " THROUGH THE WHOLE DEPTH: " + capacity + " M**3/S/M)\n"
           " THE TRANSPORT FORMULA IS OUTSIDE ITS RANGE FOR THIS RUN; THE RATE IS NOT CHANGED\n";
}

TEST(Transpo, CapacityWarningOnlyAboveWhatThePackedBedCarries) {
    // 0.635 (single precision) x 1.5 m/s x 2 m = 1.905 m3/s/m.
    const double capacity = SP(0.635f) * 1.5 * 2;
    EXPECT_NEAR(capacity, 1.905, 1e-7);
    struct Case {
        double SEDV;
        bool warns;
    };
    for (const Case c : {Case{capacity, false}, Case{std::nextafter(capacity, 10.0), true},
                         Case{3.5, true}, Case{0, false}, Case{-5, false},
                         Case{std::nan(""), false}}) {
        channels().clear();
        double SEDV = c.SEDV;
        transportCapacityCheck(12, SEDV, 1.5, 2);
        EXPECT_TRUE(SEDV == c.SEDV || std::isnan(c.SEDV));  // the rate is not changed
        ASSERT_EQ(channels().warnings.size(), c.warns ? 1u : 0u) << c.SEDV;
        if (!c.warns) {
            EXPECT_EQ(channels().console, "");
            EXPECT_EQ(channels().outdata, "");
            continue;
        }
        EXPECT_EQ(channels().warnings[0].code, "transport_exceeds_capacity");
        const std::string text =
            capacityWarning(c.SEDV == 3.5 ? "3.500E+00" : "1.905E+00", "1.905E+00");
        EXPECT_EQ(channels().console, text);
        EXPECT_EQ(channels().outdata, text);
    }
}

// A current-alone run through the model's steps and its report, with the codes of the
// warnings it wrote.
RunRecord currentRun(INT IRUN, double D, double U, double D50, INT IP1) {
    RunRecord r;
    r.IRUN = IRUN;
    r.D = D;
    r.U = U;
    r.Z = 1;
    r.D50 = D50;
    r.F = 1;
    r.RHOS = 2650;
    r.RHOW = 1025;
    r.IP1 = IP1;
    r.IP2 = 1;
    channels().clear();
    computeBatchRun(r);
    return r;
}

TEST(Transpo, CapacityWarningOnAckersWhiteAtTheEdgeOfItsRange) {
    // 1 m deep, 1.5 m/s at 1 m, 0.07 mm (DGR = 1.49): SEDV = 2.04 m3/s/m
    // against 0.635 x 1.5 x 1 = 0.9525 m3/s/m.
    const RunRecord r = currentRun(12, 1, 1.5, 0.00007, 5);
    EXPECT_NEAR(r.DGR, 1.49, 0.005);
    EXPECT_NEAR(r.SEDV, 2.04, 0.005);
    const std::string text = capacityWarning(
        std::string(Rec().PE(9, 3, r.SEDV).str()).c_str(), "9.525E-01");
    // On the console, and in the report just before the RESULTS section.
    EXPECT_NE(channels().console.find(text), std::string::npos);
    const std::size_t at = channels().outdata.find(text);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(channels().outdata.compare(at + text.size(), 13, "\n   RESULTS:\n"), 0);
    // The report still shows the rate the formula gives.
    EXPECT_NE(channels().outdata.find(Rec().T(6).A("TIME-AVERAGED NET SEDIMENT TRANSPORT =")
                                          .G(12, 4, r.SEDV).str()),
              std::string::npos);
    ASSERT_EQ(channels().warnings.size(), 1u);
    EXPECT_EQ(channels().warnings[0].code, "transport_exceeds_capacity");

    // An ordinary Ackers-White run, 10 m deep, 0.8 m/s, 0.3 mm: no warning.
    const RunRecord ordinary = currentRun(12, 10, 0.8, 0.0003, 5);
    EXPECT_GT(ordinary.SEDV, 0);
    EXPECT_EQ(channels().warnings.size(), 0u);
    EXPECT_EQ(channels().console.find("WARNING"), std::string::npos);
}

TEST(Transpo, SmithMethodGoesInTheCurrentDirection) {
    In i = combined(6);
    i.RH = 0.001;
    i.FCW = 0.01;
    i.UCRS = 0.02;
    i.TSUSOFF = 2;
    const Out o = transpo(i);
    EXPECT_EQ(o.SEDIR, 30);
    EXPECT_EQ(o.SEDXC, 0);   // cleared on entry to the wave-cycle branch
    EXPECT_EQ(o.SEDYM, -7);  // assigned by the fixed-step methods only
}

}  // namespace
}  // namespace shoalrun
