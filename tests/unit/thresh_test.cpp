// Thresholds of motion: the three Shields fits and their bounds, the
// suspension threshold from the settling velocity, and the Ackers-White
// branch with its fine-sediment stop.
#include <gtest/gtest.h>

#include <cmath>

#include "precision.h"
#include "record.h"
#include "steps.h"
#include "channels.h"

namespace shoalrun {
namespace {

const double g = GRAV_SI;
const double mu = 0.0013;

struct ThreshOut {
    double USTCR = -1, USTCRS = -1, UCR = -1, UCRS = -1, DGR = -7, AGR = -8, AWFAC = -9;
};

ThreshOut run(double D50, double UB, int IP1, double FCW, double RHOS = 2650,
              double RHOW = 1025) {
    RunRecord r;
    r.D = 10;
    r.UB = UB;
    r.D50 = D50;
    r.RHOS = RHOS;
    r.RHOW = RHOW;
    r.IP1 = IP1;
    r.FCW = FCW;
    // Results the step does not assign keep these values.
    r.USTCR = r.USTCRS = r.UCR = r.UCRS = -1;
    r.DGR = -7;
    r.AGR = -8;
    r.AWFAC = -9;
    THRESH(r);
    return {r.USTCR, r.USTCRS, r.UCR, r.UCRS, r.DGR, r.AGR, r.AWFAC};
}

// Grain parameter Xi, evaluated in the same order as THRESH so that the
// bounds can be hit exactly.
double grainParameter(double D50, double RHOS, double RHOW) {
    const double nu = mu / RHOW;
    const double drho = RHOS - RHOW;
    return std::sqrt(drho * g * (D50 * D50 * D50) / (nu * nu * RHOW));
}

// A sediment density that gives 1 mm grains a grain parameter of exactly xi,
// searched among the doubles next to the analytic value (Xi^2 is linear in it).
double densityAt(double xi, double RHOW) {
    const double d = 0.001, nu = mu / RHOW;
    const double rs = RHOW + xi * xi * nu * nu * RHOW / (g * d * d * d);
    double lo = rs, hi = rs;
    for (int i = 0; i < 2000; ++i) {
        if (grainParameter(d, lo, RHOW) == xi) return lo;
        if (grainParameter(d, hi, RHOW) == xi) return hi;
        lo = std::nextafter(lo, 0.0);
        hi = std::nextafter(hi, 1e9);
    }
    return rs;  // not hit exactly: the caller checks where it needs it
}

// Shields parameter tau_c / (drho g D50) of each fit at Xi.
double shieldsLow(double xi) {
    const double L = std::log10(xi);
    return std::pow(10.0, SP(0.041f) * L * L - SP(0.356f) * L - SP(0.977f));
}
double shieldsMid(double xi) {
    return std::pow(10.0, SP(0.132f) * std::log10(xi) - SP(1.804f));
}

double shieldsUsed(const ThreshOut& o, double D50, double RHOS, double RHOW) {
    // USTCR^2 = theta (RHOS - RHOW) g D50 / RHOW
    return o.USTCR * o.USTCR * RHOW / ((RHOS - RHOW) * g * D50);
}

TEST(Thresh, SandOfPointTwoMillimetres) {
    const double d = 0.0002, fcw = 0.01;
    EXPECT_NEAR(grainParameter(d, 2650, 1025), 8.79, 0.005);
    const ThreshOut o = run(d, 0.3, 1, fcw);
    EXPECT_NEAR(o.USTCR, 0.0128, 0.00005);
    EXPECT_NEAR(o.USTCRS, 0.0162, 0.00005);
    EXPECT_NEAR(o.USTCRS / 0.8, 0.0202, 0.00005);  // settling velocity
    EXPECT_NEAR(shieldsUsed(o, d, 2650, 1025), shieldsLow(grainParameter(d, 2650, 1025)), 1e-12);
    // Critical velocities through the friction factor: u* = sqrt(FCW/2) u.
    EXPECT_NEAR(o.UCR, o.USTCR / std::sqrt(fcw / 2), 1e-12);
    EXPECT_NEAR(o.UCRS, o.USTCRS / std::sqrt(fcw / 2), 1e-12);
    // Not the Ackers-White method: its fields are left alone.
    EXPECT_EQ(o.DGR, -7);
    EXPECT_EQ(o.AGR, -8);
    EXPECT_EQ(o.AWFAC, -9);
}

TEST(Thresh, SettlingVelocitySolvesTheQuadratic) {
    // The settling velocity ws is the positive root of
    // P ws^2 + 6 mu ws - (d/2)^2 g rho drho (a1 d + a0) / P = 0,  P = rho (b1 d + b0).
    for (double d : {0.0001, 0.0002, 0.0005, 0.002}) {
        const double rho = 1025, drho = 2650 - 1025;
        const ThreshOut o = run(d, 0.3, 2, 0.01);
        const double ws = o.USTCRS / std::sqrt(SP(0.64f));
        const double P = rho * (SP(0.074405f) * d + SP(0.00011607f));
        const double c = (d / 2) * (d / 2) * g * rho * drho * (SP(0.099205f) * d + SP(0.00015476f)) / P;
        EXPECT_NEAR((P * ws * ws + 6 * mu * ws) / c, 1.0, 1e-9) << d;
    }
}

TEST(Thresh, ShieldsFitsAndTheirBounds) {
    const double rs = 2650, rw = 1025;
    struct Case {
        double xi;
        double (*fit)(double);  // nullptr: the constant 0.045
        bool exact;             // a bound: Xi must be hit exactly
    } cases[] = {
        {50, shieldsLow, false},
        {100, shieldsLow, true},  // the bound belongs to the lower fit
        {std::nextafter(100.0, 200.0), shieldsMid, true},
        {1000, shieldsMid, false},
        {std::nextafter(3000.0, 0.0), shieldsMid, true},
        {3000, nullptr, true},  // the bound belongs to the constant
        {5000, nullptr, false},
    };
    for (const Case& c : cases) {
        const double rhos = densityAt(c.xi, rw), d = 0.001;
        const double xi = grainParameter(d, rhos, rw);
        if (c.exact) {
            EXPECT_EQ(xi, c.xi);
        } else {
            EXPECT_NEAR(xi, c.xi, 1e-9 * c.xi);
        }
        const ThreshOut o = run(d, 0, 4, 0.006, rhos, rw);
        const double expected = c.fit ? c.fit(xi) : SP(0.045f);
        EXPECT_NEAR(shieldsUsed(o, d, rhos, rw) / expected, 1.0, 1e-12) << c.xi;
    }
    // The published regimes of 1 mm and 1.2 mm sand.
    EXPECT_NEAR(grainParameter(0.001, rs, rw), 98.3, 0.05);
    EXPECT_NEAR(shieldsUsed(run(0.001, 0, 1, 0.006), 0.001, rs, rw),
                shieldsLow(grainParameter(0.001, rs, rw)), 1e-12);
    EXPECT_NEAR(grainParameter(0.0012, rs, rw), 129, 0.5);
    EXPECT_NEAR(shieldsUsed(run(0.0012, 0, 1, 0.006), 0.0012, rs, rw),
                shieldsMid(grainParameter(0.0012, rs, rw)), 1e-12);
}

// Ackers-White dimensionless grain size, with the exact 1/3 power.
double dgrOf(double D50, double RHOS, double RHOW) {
    const double nu = mu / RHOW;
    return D50 * std::cbrt((RHOS - RHOW) / RHOW * g / (nu * nu));
}

// A grain size whose DGR, as THRESH computes it, is exactly target.
double grainSizeForDgr(double target, double RHOS, double RHOW) {
    const double nu = mu / RHOW;
    const double factor = std::pow((RHOS - RHOW) / RHOW * g / (nu * nu), SP(1.0f / 3.0f));
    double d = target / factor;
    for (int i = 0; i < 200 && d * factor != target; ++i)
        d = d * factor < target ? std::nextafter(d, 1.0) : std::nextafter(d, 0.0);
    EXPECT_EQ(d * factor, target);
    return d;
}

TEST(Thresh, AckersWhiteFineSedimentStops) {
    for (double d : {grainSizeForDgr(1.0, 2650, 1025), 0.00001}) {
        channels().clear();
        try {
            run(d, 0, 5, 0.006);
            ADD_FAILURE() << "no stop for D50 = " << d;
        } catch (const ProgramStop& stop) {
            EXPECT_EQ(stop.message, " FINE SEDIMENT - THEORY NOT APPLICABLE");
        }
        // The run's driver writes the message.
        EXPECT_EQ(channels().console, "");
        EXPECT_EQ(channels().outdata, "");
    }
    channels().clear();
}

TEST(Thresh, AckersWhiteCurrentOnly) {
    const double rs = 2650, rw = 1025;
    struct Case {
        double dgr, agr;
    } cases[] = {
        {std::nextafter(1.0, 2.0), SP(0.23f) / 1.0 + SP(0.14f)},
        {10, SP(0.23f) / std::sqrt(10.0) + SP(0.14f)},
        {60, SP(0.23f) / std::sqrt(60.0) + SP(0.14f)},  // 0.16969, still the formula
        {std::nextafter(60.0, 100.0), SP(0.17f)},
    };
    for (const Case& c : cases) {
        const double d = grainSizeForDgr(c.dgr, rs, rw);
        channels().clear();
        const double fcw = 0.006;
        const ThreshOut o = run(d, 0, 5, fcw, rs, rw);
        EXPECT_EQ(o.DGR, c.dgr);
        EXPECT_NEAR(o.DGR / dgrOf(d, rs, rw), 1.0, 1e-6);
        EXPECT_NEAR(o.AGR, c.agr, 1e-14) << c.dgr;
        // tau_c = rho g D50 s' AGR^2.
        EXPECT_NEAR(o.USTCR, std::sqrt(g * d * (rs - rw) / rw) * o.AGR, 1e-14);
        EXPECT_NEAR(o.UCR, o.USTCR / std::sqrt(fcw / 2), 1e-13);
        EXPECT_EQ(o.USTCRS, o.USTCR);
        EXPECT_EQ(o.UCRS, o.UCR);
        EXPECT_EQ(o.AWFAC, -9);  // only the wave case sets it
        EXPECT_EQ(channels().console, "");
    }
}

TEST(Thresh, AckersWhiteWithWaves) {
    // D50 = 0.5 mm: DGR = 0.0005 (1.5854 * 9.81 / 1.2683e-6^2)^(1/3) = 10.65;
    // log10 DGR = 1.0275, AWFAC = 10^(0.092 * 1.0557 + 1.158 * 1.0275 - 0.367)
    // = 10^0.9198 = 8.316, AGR = 10.65^-1.5 * 8.316 = 0.2393.
    const double d = 0.0005, rs = 2650, rw = 1025, fcw = 0.02;
    const ThreshOut o = run(d, 0.4, 5, fcw, rs, rw);
    EXPECT_NEAR(o.DGR, 10.65, 0.01);
    EXPECT_NEAR(o.AWFAC, 8.316, 0.005);
    EXPECT_NEAR(o.AGR, 0.2393, 0.0005);
    const double L = std::log10(dgrOf(d, rs, rw));
    const double awfac = std::pow(10.0, 0.092 * L * L + 1.158 * L - 0.367);
    EXPECT_NEAR(o.AWFAC / awfac, 1.0, 1e-6);
    EXPECT_NEAR(o.AGR, awfac / std::pow(dgrOf(d, rs, rw), 1.5), 1e-6);
    EXPECT_EQ(o.USTCRS, o.USTCR);
    EXPECT_EQ(o.UCRS, o.UCR);
    EXPECT_NEAR(o.UCR, o.USTCR / std::sqrt(fcw / 2), 1e-13);
}

}  // namespace
}  // namespace shoalrun
