// Transport formulas of a steady current: worked values, the Ackers-White
// threshold and note, the Ackers-White coefficients at their range bound and
// the fine-sediment stop, and the cohesive-sediment method.
#include <gtest/gtest.h>

#include <cmath>

#include "precision.h"
#include "record.h"
#include "transpo.h"
#include "channels.h"

namespace shoalrun {
namespace {

const double G = GRAV_SI;
const double RHOW = 1025, RHOS = 2650, DRHO = RHOS - RHOW, DGAMMA = DRHO * G;
const double D50 = 0.0003;
// A current of 0.6 m/s with a friction factor of 0.005: bed stress
// 1025 * 0.005 * 0.36 / 2 = 0.9225 Pa, shear velocity sqrt(0.9225/1025) = 0.03 m/s.
const double UA = 0.6, FCW = 0.005, TAUB = 0.9225;

void expectRel(double actual, double expected, double rel) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel) << "expected " << expected;
}

TEST(Steady, EngelundHansen) {
    double SEDV = 0;
    ENGHAN(UA, TAUB, RHOW, D50, DGAMMA, SEDV);
    // 0.05 U^2 u*^3 / ((s-1)^2 g^2 D50) with u* = 0.03 and s-1 = 1625/1025.
    const double sm1 = DRHO / RHOW;
    const double ust = 0.03;
    expectRel(SEDV, SP(0.05f) * 0.36 * (ust * ust * ust) / (sm1 * sm1 * G * G * D50), 1e-9);
    expectRel(SEDV, 6.6975809e-6, 1e-7);  // the same by hand (Python)
}

TEST(Steady, EinsteinBrownIsCubicInTheBedStress) {
    double SEDV = 0, SEDV2 = 0;
    const double FALL = 0.04;
    EINBWN(FALL, D50, TAUB, DGAMMA, SEDV);
    // theta = 0.9225 / (15941.25 * 0.0003) = 0.19290; 40 * 0.04 * 0.0003 * theta^3.
    expectRel(SEDV, 3.4451602e-6, 1e-7);
    EINBWN(FALL, D50, 2 * TAUB, DGAMMA, SEDV2);
    expectRel(SEDV2 / SEDV, 8, 1e-14);
}

TEST(Steady, ModifiedBagnoldMovesNothingBelowTheCriticalSpeed) {
    double SEDV = 0;
    BAGNLD(2650, 0.5, 0.3, SEDV);
    expectRel(SEDV, 1.73 * 0.008 / 2650, 1e-12);
    EXPECT_NEAR(SEDV, 5.2226e-6, 0.00005e-6);
    // Below UCR (fine grains, whose suspension threshold lets such a current
    // through the gate) and at it: no transport, not the negative cube
    // -1.73 * 0.008 / 2650.
    for (double U100 : {0.1, 0.299999, 0.3}) {
        SEDV = -1;
        BAGNLD(2650, U100, 0.3, SEDV);
        EXPECT_EQ(SEDV, 0) << U100;
    }
    // Fine sand of the whole-program case: 0.16 m/s against UCR = 0.1701 m/s.
    SEDV = -1;
    BAGNLD(2650, 0.16, 0.1701, SEDV);
    EXPECT_EQ(SEDV, 0);
}

TEST(Steady, Yalin) {
    double SEDV = 0;
    const double UCR = 0.3, TAUCR = 0.2;
    YALIN({.RHOW = RHOW, .RHOS = RHOS, .DRHO = DRHO, .G = G, .D50 = D50, .UA = UA,
           .TAUCR = TAUCR, .UCR = UCR, .FCW = FCW},
          SEDV);
    // YS = (0.6/0.3)^2 - 1 = 3; YA = 2.45 (1025/2650)^0.4 sqrt(0.2 / (g 1625 D50)).
    const double YS = 3;
    const double YA = SP(2.45f) * std::pow(RHOW / RHOS, SP(0.4f)) * std::sqrt(TAUCR / (G * DRHO * D50));
    EXPECT_NEAR(YA, 0.34265, 0.00001);
    expectRel(SEDV, SP(0.635f) * D50 * 0.03 * (YS - std::log(1 + YA * YS) / YA), 1e-12);
    // At the threshold the rate is zero, not 0/0.
    YALIN({.RHOW = RHOW, .RHOS = RHOS, .DRHO = DRHO, .G = G, .D50 = D50, .UA = UCR,
           .TAUCR = TAUCR, .UCR = UCR, .FCW = FCW},
          SEDV);
    EXPECT_EQ(SEDV, 0);
}

TEST(Steady, YalinBelowTheThresholdIsZero) {
    const double UCR = 0.3, TAUCR = 0.2;
    for (double ua : {0.2, 0.29999, 0.01}) {
        // YS < 0: the formula's last factor changes sign with YS, so that the
        // unguarded expression would give a positive rate.
        const double ys = (ua / UCR) * (ua / UCR) - 1;
        const double ya =
            SP(2.45f) * std::pow(RHOW / RHOS, SP(0.4f)) * std::sqrt(TAUCR / (G * DRHO * D50));
        const double unguarded = SP(0.635f) * D50 * std::sqrt(FCW / 2) * ua * ys *
                                 (1 - std::log(1 + ya * ys) / (ya * ys));
        EXPECT_GT(unguarded, 0) << ua;
        double SEDV = -1;
        YALIN({.RHOW = RHOW, .RHOS = RHOS, .DRHO = DRHO, .G = G, .D50 = D50, .UA = ua,
           .TAUCR = TAUCR, .UCR = UCR, .FCW = FCW},
          SEDV);
        EXPECT_EQ(SEDV, 0) << ua;
    }
}

TEST(Steady, AckersWhiteCoefficientsAtTheirRangeBound) {
    double C = 0, m = 0, n = 0;
    INTVAL(60, C, m, n);
    EXPECT_NEAR(n, 0.004235, 0.0000005);  // 1 - 0.56 log10 60
    expectRel(m, 9.66 / 60 + 1.34, 1e-7);
    expectRel(C, std::pow(10.0, 2.86 * std::log10(60.0) - std::pow(std::log10(60.0), 2) - 3.53), 1e-6);
    INTVAL(60.0001, C, m, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(m, SP(1.5f));
    EXPECT_EQ(C, SP(0.025f));
}

TEST(Steady, AckersWhiteStopsForFineSediment) {
    for (double DGR : {1.0, 0.5}) {
        channels().clear();
        double C = 0, m = 0, n = 0;
        try {
            INTVAL(DGR, C, m, n);
            FAIL() << "no stop for DGR = " << DGR;
        } catch (const ProgramStop& stop) {
            EXPECT_EQ(stop.message, " FINE SEDIMENT - THEORY NOT APPLICABLE");
        }
        // The run's driver writes the message.
        EXPECT_EQ(channels().console, "");
        EXPECT_EQ(channels().outdata, "");
    }
    double C = 0, m = 0, n = 0;
    INTVAL(1.0001, C, m, n);  // just above the bound: no stop
    EXPECT_GT(n, 0.99);
}

const char* const AW_NOTE =
    " ACKERS-WHITE MOBILITY NUMBER \"FGR\" IS LESS THAN \"AGR\",\n"
    " WHERE AGR IS THE CRITICAL MOBILITY NUMBER\n"
    " CALCULATED USING THE ACKERS-WHITE METHOD\n";

TEST(Steady, AckersWhiteAtAndBelowTheCriticalMobility) {
    // Coarse grains (DGR > 60: n = 0, m = 1.5, C = 0.025): the mobility number
    // is U / (sqrt(g D50 s1) 5.75 log10(10 D / D50)).
    const double DGR = 80, D = 10;
    const double s1 = DGAMMA / (RHOW * G);
    const double FGR = 1.0 / std::sqrt(G * D50 * s1) * (UA / (SP(5.75f) * std::log10(10 * D / D50)));
    double SEDV = -1;
    channels().clear();
    ACKWHT({.RHOW = RHOW, .DGAMMA = DGAMMA, .G = G, .D50 = D50, .D = D, .UA = UA,
            .FCW = FCW, .DGR = DGR, .AGR = FGR},
           SEDV);
    EXPECT_EQ(SEDV, 0);
    EXPECT_EQ(channels().console, "");
    EXPECT_EQ(channels().outdata, "");

    SEDV = -1;
    ACKWHT({.RHOW = RHOW, .DGAMMA = DGAMMA, .G = G, .D50 = D50, .D = D, .UA = UA,
            .FCW = FCW, .DGR = DGR, .AGR = std::nextafter(FGR, 1.0e9)},
           SEDV);
    EXPECT_EQ(SEDV, 0);
    EXPECT_EQ(channels().console, AW_NOTE);
    EXPECT_EQ(channels().outdata, AW_NOTE);

    // Twice the critical number: G_gr = 0.025 (2 - 1)^1.5, rate U D50 G_gr.
    channels().clear();
    ACKWHT({.RHOW = RHOW, .DGAMMA = DGAMMA, .G = G, .D50 = D50, .D = D, .UA = UA,
            .FCW = FCW, .DGR = DGR, .AGR = FGR / 2},
           SEDV);
    expectRel(SEDV, UA * D50 * SP(0.025f), 1e-12);
    EXPECT_EQ(channels().outdata, "");
}

TEST(Steady, AckersWhiteInTheTransitionRange) {
    // DGR = 10: n = 0.44, m = 2.306, C = 0.021380; F_gr = 0.33901 (Python).
    double SEDV = 0;
    ACKWHT({.RHOW = RHOW, .DGAMMA = DGAMMA, .G = G, .D50 = D50, .D = 10, .UA = UA,
            .FCW = FCW, .DGR = 10, .AGR = 0.2},
           SEDV);
    expectRel(SEDV, 6.2145382e-6, 1e-7);
}

TEST(Steady, CohesiveSediment) {
    double SEDM = 0, CCALC = 0;
    channels().clear();
    // Bed stress above the deposition threshold: no deposition; 30 minutes of
    // erosion (0.9225 - 0.1) * 0.002 on top of 100 ppm carried at 0.6 m/s over 10 m.
    TARVGB({.D = 10, .RHOW = RHOW, .CINIT = 100, .TAUCE = 0.1, .TAUCD = 0.5, .WSET = 0.001,
            .PROBR = 0.5, .ERCOEF = 0.002, .UA = UA},
           TAUB, SEDM, CCALC);
    expectRel(SEDM, 0.615 + 0.001645 * 1800, 1e-12);
    expectRel(CCALC, SEDM * 1e6 / 6150, 1e-12);
    // Below it: the deposition factor 1 - 0.9225/2 = 0.53875 enters.
    TARVGB({.D = 10, .RHOW = RHOW, .CINIT = 100, .TAUCE = 0.1, .TAUCD = 2, .WSET = 0.001,
            .PROBR = 0.5, .ERCOEF = 0.002, .UA = UA},
           TAUB, SEDM, CCALC);
    expectRel(SEDM, 3.5759515125, 1e-12);
    expectRel(CCALC, 581.45553049, 1e-9);
    // Equilibrium concentration without an initial one.
    TARVGB({.D = 10, .RHOW = RHOW, .CINIT = 0, .TAUCE = 0.1, .TAUCD = 2, .WSET = 0.001,
            .PROBR = 0.5, .ERCOEF = 0.002, .UA = UA},
           TAUB, SEDM, CCALC);
    expectRel(CCALC, 0.8225 * 0.002 * 1e6 / (0.001 * 0.53875 * 0.5), 1e-12);
    expectRel(SEDM, CCALC / 1e6 * 6150, 1e-12);
    // No erosion, no initial concentration: nothing in suspension.
    TARVGB({.D = 10, .RHOW = RHOW, .CINIT = 0, .TAUCE = 1.0, .TAUCD = 2, .WSET = 0.001,
            .PROBR = 0.5, .ERCOEF = 0.002, .UA = UA},
           TAUB, SEDM, CCALC);
    EXPECT_EQ(CCALC, 0);
    EXPECT_EQ(SEDM, 0);
    EXPECT_EQ(channels().outdata, "");
}

TEST(Steady, CohesiveSedimentWithoutParametersWarnsAndGivesZero) {
    double SEDM = -1, CCALC = -1;
    channels().clear();
    TARVGB({.D = 10, .RHOW = RHOW, .CINIT = 0, .TAUCE = 0, .TAUCD = 0, .WSET = 0,
            .PROBR = 0, .ERCOEF = 0, .UA = UA},
           TAUB, SEDM, CCALC);
    EXPECT_EQ(SEDM, 0);
    EXPECT_EQ(CCALC, 0);
    const std::string pad(17, ' ');
    EXPECT_EQ(channels().outdata,
              "\n\n ***WARNING*** - COHESIVE SEDIMENT CONCENTRATION CANNOT BE CALCULATED:\n" + pad +
                  "SETTLING VELOCITY WSET IS MISSING OR ZERO\n" + pad +
                  "PROBABILITY OF RESUSPENSION PROBR IS MISSING OR ZERO\n" + pad +
                  "CRITICAL STRESS FOR DEPOSITION TAUCD IS MISSING OR ZERO\n" + pad +
                  "(THE SIX PARAMETERS ARE READ FROM THE FILE COHESIVE)\n" + pad +
                  "TRANSPORT RATE AND CONCENTRATION ARE SET TO ZERO\n");
    EXPECT_EQ(channels().console, "");
    // Only the deposition factor zero (bed stress above TAUCD).
    channels().clear();
    TARVGB({.D = 10, .RHOW = RHOW, .CINIT = 0, .TAUCE = 0.1, .TAUCD = 0.5, .WSET = 0.001,
            .PROBR = 0.5, .ERCOEF = 0.002, .UA = UA},
           TAUB, SEDM, CCALC);
    EXPECT_EQ(SEDM, 0);
    EXPECT_EQ(channels().outdata,
              "\n\n ***WARNING*** - COHESIVE SEDIMENT CONCENTRATION CANNOT BE CALCULATED:\n" + pad +
                  "PROBABILITY OF DEPOSITION IS ZERO (BED STRESS NOT BELOW TAUCD)\n" + pad +
                  "(THE SIX PARAMETERS ARE READ FROM THE FILE COHESIVE)\n" + pad +
                  "TRANSPORT RATE AND CONCENTRATION ARE SET TO ZERO\n");
}

}  // namespace
}  // namespace shoalrun
