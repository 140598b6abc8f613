// Romberg quadrature with fixed halvings and columns, and the Ackers-White
// wave-cycle integrands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "bits.h"
#include "romberg.h"

namespace shoalrun {
namespace {

constexpr double kPi = std::numbers::pi;

// A constant integrand for ROMB2: the value is carried in UAX.
double constant(const double&, const double& c, const double&, const double&, const double&,
                const double&, const double&) {
    return c;
}

// Degree-9 polynomial with coefficients 1, -2, 0.5, 3, -1, 0.25, 2, -0.75, 1.5, -0.3.
const double kPoly[10] = {1, -2, 0.5, 3, -1, 0.25, 2, -0.75, 1.5, -0.3};
double poly9(const double& t, const double&, const double&, const double&, const double&,
             const double&, const double&) {
    double p = 0;
    for (int k = 9; k >= 0; --k) p = p * t + kPoly[k];
    return p;
}
double poly9Integral(double a, double b) {
    double s = 0;
    double pa = a, pb = b;  // a^(k+1), b^(k+1)
    for (int k = 0; k <= 9; ++k) {
        s += kPoly[k] * (pb - pa) / (k + 1);
        pa *= a;
        pb *= b;
    }
    return s;
}

double tenth(const double& t, const double&, const double&, const double&, const double&,
             const double&, const double&) {
    const double t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
    return t8 * t2;
}

using test::bits;

struct Result {
    double value, err;
};
Result romb2(double a, double b, AwIntegrand fn, double UAX = 0, double UAY = 0, double UB = 0,
             double W = 0, double FGRK = 0, double AWM = 0, INT NLEV = 6, INT MEXT = 5) {
    Result r{-1, -1};
    ROMB2(NLEV, a, b, fn, {UAX, UAY, UB, W, FGRK, AWM}, MEXT, r.value, r.err);
    return r;
}

TEST(Romberg, ConstantIntegrand) {
    Result r = romb2(1, 4, constant, 2.5);
    EXPECT_EQ(r.value, 7.5);
    EXPECT_EQ(r.err, 0);
    r = romb2(4, 1, constant, 2.5);  // reverse direction: the sign changes
    EXPECT_EQ(r.value, -7.5);
    EXPECT_EQ(r.err, 0);
    r = romb2(2, 2, constant, 2.5);
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(r.err, 0);
}

// Error left by Romberg column `mext` built on trapezoid sums with coarsest
// step h, for a term c h^(2 mext) of the trapezoid error (Euler-Maclaurin):
// each extrapolation with p = 4^j multiplies it by (4^(j - mext) - 1) / (p - 1).
double leftoverError(double c, double h, int mext) {
    double e = c;
    for (int k = 0; k < 2 * mext; ++k) e *= h;
    for (int j = 1; j < mext; ++j) e *= (std::pow(4.0, j - mext) - 1) / (std::pow(4.0, j) - 1);
    return e;
}

double eighth(const double& t, const double&, const double&, const double&, const double&,
              const double&, const double&) {
    const double t2 = t * t, t4 = t2 * t2;
    return t4 * t4;
}

TEST(Romberg, PolynomialsUpToDegreeNineAreExact) {
    // Five columns remove the trapezoid error terms up to h^8, so degree 9 is
    // integrated exactly.
    const double a = -0.5, b = 1.25;
    const double want = poly9Integral(a, b);
    EXPECT_NEAR(romb2(a, b, poly9).value, want, 1e-13 * std::fabs(want));
    // t^10 over [0, 1] keeps exactly one term, B10/10! h^10 (f9(1) - f9(0))
    // = (5/66) h^10, with coarsest step 1/4 (rows 3..7: 4 to 64 intervals).
    EXPECT_NEAR(romb2(0, 1, tenth).value - 1.0 / 11, leftoverError(5.0 / 66, 0.25, 5), 2e-16);
    // Four columns (result R(4,4), steps 1/8 to 1/64) leave B8/8! h^8 8! = -h^8/30
    // of t^8.
    const double e8 = romb2(0, 1, eighth, 0, 0, 0, 0, 0, 0, 6, 4).value - 1.0 / 9;
    EXPECT_NEAR(e8, leftoverError(-1.0 / 30, 0.125, 4), 2e-16);
    EXPECT_GT(std::fabs(e8), 1e-13);  // well above rounding
}

TEST(Romberg, TableAndErrorEstimate) {
    // exp over [0, 1]: the table written out by hand with the textbook
    // definitions, trapezoid sums with 1..64 intervals summed afresh each.
    auto fexp = [](const double& t, const double&, const double&, const double&, const double&,
                   const double&, const double&) { return std::exp(t); };
    long double T[8][6] = {};
    for (int k = 1; k <= 7; ++k) {
        const int n = 1 << (k - 1);
        long double s = (std::exp(0.0L) + std::exp(1.0L)) / 2;
        for (int i = 1; i < n; ++i) s += std::exp(static_cast<long double>(i) / n);
        T[k][1] = s / n;
    }
    for (int j = 2; j <= 5; ++j)
        for (int i = 1; i <= 8 - j; ++i) {
            const long double p = std::pow(4.0L, j - 1);
            T[i][j] = (p * T[i + 1][j - 1] - T[i][j - 1]) / (p - 1);
        }
    const Result r = romb2(0, 1, fexp);
    EXPECT_NEAR(r.value, static_cast<double>(T[3][5]), 1e-15);
    const long double err = ((T[3][5] - T[4][4]) + (T[3][5] - T[2][5])) / 2;
    EXPECT_NEAR(r.err, static_cast<double>(err), 1e-15);
    EXPECT_NE(r.err, 0);
    EXPECT_NEAR(r.value, std::exp(1.0) - 1, 1e-14);
}

TEST(Romberg, PointsAndTheirOrder) {
    // 2^NLEV + 1 evaluations: the two ends in the given order, then each
    // halving's new points lo + I h in increasing order.
    for (RombergEnds ends : {RombergEnds::LowerFirst, RombergEnds::UpperFirst}) {
        std::vector<double> pts;
        double err = 0;
        const double lo = 0.25, up = 2.25;
        romberg(
            [&](double t) {
                pts.push_back(t);
                return t;
            },
            lo, up, 6, 5, ends, err);
        std::vector<double> want;
        if (ends == RombergEnds::LowerFirst) {
            want = {lo, up};
        } else {
            want = {up, lo};
        }
        for (int n = 1; n <= 6; ++n)
            for (int i = 1; i < (1 << n); i += 2) want.push_back(lo + i * (2.0 / (1 << n)));
        EXPECT_EQ(pts, want);
        EXPECT_EQ(pts.size(), 65u);
    }
    // A reverse interval keeps the same pattern from lo with a negative step.
    std::vector<double> pts;
    double err = 0;
    const double v = romberg(
        [&](double t) {
            pts.push_back(t);
            return 1.0;
        },
        1.0, 0.0, 2, 2, RombergEnds::UpperFirst, err);
    EXPECT_EQ(pts, (std::vector<double>{0.0, 1.0, 0.5, 0.75, 0.25}));
    EXPECT_EQ(v, -1);
}

// The two written-out schemes the template serves, step by step as they are
// described: the wave-cycle one (ends a then b, R(k,1)/2 + h_k sum, points
// i h_k + a) and the height integration (ends up then lo, h sum + R(N,1)/2,
// points lo + I h, its estimate from R(L-1,MEXT) and R(L+1,MEXT-1)).
template <class F>
double writtenOut(F f, double a, double b, int nlev, int mext, bool upperFirst, double& err) {
    double R[21][21] = {};
    const double h = b - a;
    double fa = 0, fb = 0;
    if (upperFirst) {
        fb = f(b);
        fa = f(a);
        R[1][1] = (fb + fa) * h / 2;
    } else {
        fa = f(a);
        fb = f(b);
        R[1][1] = (fa + fb) * h / 2;
    }
    for (int k = 1; k <= nlev; ++k) {
        const double hk = h / std::pow(2.0, k);
        double sum = 0;
        for (int i = 1; i <= (1 << k) - 1; i += 2) sum += f(upperFirst ? a + i * hk : i * hk + a);
        R[k + 1][1] = upperFirst ? hk * sum + R[k][1] / 2 : R[k][1] / 2 + hk * sum;
    }
    for (int j = 2; j <= mext; ++j)
        for (int i = 1; i <= nlev + 2 - j; ++i)
            R[i][j] = (std::pow(4.0, j - 1) * R[i + 1][j - 1] - R[i][j - 1]) /
                      (std::pow(4.0, j - 1) - 1);
    const int L = nlev + 2 - mext;
    const double res = R[L][mext];
    err = upperFirst ? ((res - R[L - 1][mext]) + (res - R[L + 1][mext - 1])) / 2
                     : ((res - R[nlev + 3 - mext][mext - 1]) + (res - R[nlev + 1 - mext][mext])) / 2;
    return res;
}

TEST(Romberg, TemplateReproducesBothWrittenSchemesBitForBit) {
    auto f = [](double z) { return std::log(z / 0.003) * std::pow(0.04 / z, 1.7) + std::sin(9 * z); };
    struct {
        double lo, up;
        int nlev, mext;
    } cases[] = {{0.003, 0.04, 6, 5}, {0.04, 0.003, 6, 5}, {0.1, 2.3, 7, 4}, {0.2, 0.9, 3, 3}};
    for (const auto& c : cases)
        for (bool upper : {false, true}) {
            double errWant = 0, errGot = 0;
            const double want = writtenOut(f, c.lo, c.up, c.nlev, c.mext, upper, errWant);
            const double got = romberg(f, c.lo, c.up, c.nlev, c.mext,
                                       upper ? RombergEnds::UpperFirst : RombergEnds::LowerFirst,
                                       errGot);
            EXPECT_EQ(got, want) << c.lo << " " << c.up << " " << upper;
            EXPECT_EQ(errGot, errWant) << c.lo << " " << c.up << " " << upper;
        }
}

TEST(Romberg, IntegrandsWithSteadyCurrent) {
    // No waves, current 1 along the wave line, FGRK 2, m 1.5: r = 2, so
    // FN7 = 1^1.5 * 1 = 1 at every time and FN8 = 0.
    for (double t : {0.0, 1.3, 7.9}) {
        EXPECT_EQ(FN7(t, 1, 0, 0, 0.7, 2, 1.5), 1);
        EXPECT_EQ(FN8(t, 1, 0, 0, 0.7, 2, 1.5), 0);
    }
    const Result r = romb2(0, 3, FN7, 1, 0, 0, 0.7, 2, 1.5);
    EXPECT_EQ(r.value, 3);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(romb2(0, 3, FN8, 1, 0, 0, 0.7, 2, 1.5).value, 0);
    // A cross current: FN8 carries uy, FN7 ux. ux = 0.6, uy = 0.8, U = 1,
    // FGRK 3: r - 1 = 2, m = 2: 4 * 0.6 and 4 * 0.8.
    EXPECT_NEAR(FN7(0.0, 0.6, 0.8, 0, 1, 3, 2), 2.4, 1e-15);
    EXPECT_NEAR(FN8(0.0, 0.6, 0.8, 0, 1, 3, 2), 3.2, 1e-15);
}

TEST(Romberg, NoMotionAtOrBelowTheThreshold) {
    // U * FGRK = 0.5 * 2 = 1 exactly: no motion, even with m = 0 where
    // (r - 1)^m would be 1.
    EXPECT_EQ(FN7(0.0, 0.5, 0, 0, 1, 2, 0), 0);
    EXPECT_EQ(FN8(0.0, 0, 0.5, 0, 1, 2, 0), 0);
    // Just above it, (r - 1)^0 = 1 gives the velocity component.
    EXPECT_EQ(FN7(0.0, 0.5000001, 0, 0, 1, 2, 0), 0.5000001);
    // Below it the integrand is 0, not a power of a negative number.
    EXPECT_EQ(FN7(0.0, 0.2, 0, 0, 1, 2, 1.5), 0);
    EXPECT_EQ(FN8(0.0, 0, 0.2, 0, 1, 2, 1.5), 0);
}

TEST(Romberg, WaveCycleIntegral) {
    // Waves with a following current: ux = 2 + cos(w t) >= 1, FGRK 1, m 2:
    // FN7 = (1 + cos)^2 (2 + cos) = 2 + 5 cos + 4 cos^2 + cos^3, whose mean
    // over a period is 2 + 4/2 = 4; over one 8 s period the integral is 32.
    const double per = 8, w = 2 * kPi / per;
    const Result r = romb2(0, per, FN7, 2, 0, 1, w, 1, 2);
    EXPECT_NEAR(r.value, 32, 1e-12);
    // Over the half period from the crest: 2 T/2 + 4 T/4 + (5 + 1 * 2/3) * 0
    // = 8 + 8 = 16 (the odd powers of cos integrate to 0 over [0, T/2]).
    const Result h = romb2(0, per / 2, FN7, 2, 0, 1, w, 1, 2);
    EXPECT_NEAR(h.value, 16, 1e-6);
}

// FN7 and FN8 integrated together give each integral and error estimate of
// the two integrations apart, to the bit: the same points, the same sums.
TEST(Romberg, PairOfAckersWhiteIntegralsIsTheTwoIntegralsApart) {
    struct Case {
        AwParameters p;
        double a, b;
    } cases[] = {
        {{0.3, 0.2, 0.9, 0.7, 2.1, 1.7}, 0, 1.9},    // a threshold crossed within the phase
        {{-0.1, 0.4, 1.2, 0.5, 1.3, 2.4}, 3.1, 6.3},  // the trough side, against the current
        {{0.05, 0.0, 0.4, 0.9, 0.5, 1.5}, 0, 2},      // below the threshold throughout: 0
        {{0.2, 0.1, 0.8, 0.6, 2.0, 1.6}, 2, 0.5},     // reversed limits
    };
    for (const Case& c : cases) {
        for (INT nlev : {4, 6}) {
            RombergPair both, bothErr;
            ROMB2(nlev, c.a, c.b, c.p, 4, both, bothErr);
            double x = 0, xErr = 0, y = 0, yErr = 0;
            ROMB2(nlev, c.a, c.b, FN7, c.p, 4, x, xErr);
            ROMB2(nlev, c.a, c.b, FN8, c.p, 4, y, yErr);
            EXPECT_EQ(bits(both.first), bits(x));
            EXPECT_EQ(bits(both.second), bits(y));
            EXPECT_EQ(bits(bothErr.first), bits(xErr));
            EXPECT_EQ(bits(bothErr.second), bits(yErr));
        }
    }
    // The cases reach both sides of the threshold.
    RombergPair v, e;
    ROMB2(6, 0.0, 1.9, cases[0].p, 5, v, e);
    EXPECT_NE(v.first, 0);
    ROMB2(6, 0.0, 2.0, cases[2].p, 5, v, e);
    EXPECT_EQ(v.first, 0);
}

}  // namespace
}  // namespace shoalrun
