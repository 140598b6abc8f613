// Natural cubic splines: building and evaluation, the library's message line,
// and the two fixed boundary-layer tables. Spline values are checked against
// SciPy's natural cubic spline (Debian's python3), an independent
// construction of the same interpolant.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "precision.h"
#include "spline.h"
#include "channels.h"

namespace shoalrun {
namespace {

// The tables as published: abscissae, and ordinates in single precision.
const std::vector<double> kAX = {1e-10, 2e-10, 6e-10, 1e-9, 2e-9, 6e-9, 1e-8, 2e-8, 6e-8, 1e-7,
                                 2e-7,  6e-7,  1e-6,  2e-6, 6e-6, 1e-5, 2e-5, 6e-5, 1e-4, 2e-4,
                                 6e-4,  0.001, 0.002, 0.006, 0.01, 0.02, 0.06, 0.1};
const std::vector<double> kAY = {
    SP(0.0097f), SP(0.0100f), SP(0.0103f), SP(0.0106f), SP(0.0109f), SP(0.0116f), SP(0.0123f),
    SP(0.0130f), SP(0.0138f), SP(0.0147f), SP(0.0156f), SP(0.0170f), SP(0.0180f), SP(0.0191f),
    SP(0.0209f), SP(0.0229f), SP(0.0250f), SP(0.0289f), SP(0.0316f), SP(0.0356f), SP(0.0438f),
    SP(0.0478f), SP(0.0554f), SP(0.0723f), SP(0.0813f), SP(0.1000f), SP(0.1304f), SP(0.1557f)};
const std::vector<double> kBX = {3, 4, 5, 6, 8, 10, 13, 15, 20, 30, 40, 60, 80, 100};
const std::vector<double> kBY = {SP(1.0f / 27), SP(0.0290f), SP(0.0253f), SP(0.0230f), SP(0.0217f),
                                 SP(0.0214f),   SP(0.0218f), SP(0.0223f), SP(0.0236f), SP(0.0265f),
                                 SP(0.0290f),   SP(0.0310f), SP(0.0323f), SP(1.0f / 30)};

const double kNatural[4] = {0, 0, 0, 0};

struct Spline {
    std::vector<double> xt, yt, coef;
    INT ier = -1;
    Spline(std::vector<double> x, std::vector<double> y) : xt(std::move(x)), yt(std::move(y)) {
        const INT nt = static_cast<INT>(xt.size()), ld = nt - 1;
        coef.assign(3 * ld, 0.0);
        ICSICU(xt.data(), yt.data(), nt, kNatural, coef.data(), ld, ier);
    }
    double operator()(double x, INT* ierOut = nullptr) const {
        const INT nt = static_cast<INT>(xt.size()), ld = nt - 1, ne = 1;
        double y = 0;
        INT e = -1;
        ICSEVU(xt.data(), yt.data(), nt, coef.data(), ld, &x, &y, ne, e);
        if (ierOut) *ierOut = e;
        return y;
    }
};

std::string uertst(INT ier, const char* name) {
    channels().clear();
    UERTST(ier, name);
    std::string line = channels().console;
    channels().clear();
    return line;
}

TEST(Spline, MessageLine) {
    // " ****** (UERTST) *******  ", the level in 20 columns, 4 blanks, the
    // name, 4 blanks, the shown number as I2, " (IER = ", IER as I3, ")".
    struct {
        INT ier;
        const char* name;
        const char* line;
    } cases[] = {
        {33, "ICSEVU", " ****** (UERTST) *******  WARNING                 ICSEVU     1 (IER =  33)\n"},
        {34, "ICSEVU", " ****** (UERTST) *******  WARNING                 ICSEVU     2 (IER =  34)\n"},
        {131, "ICSICU", " ****** (UERTST) *******  TERMINAL                ICSICU     3 (IER = 131)\n"},
        {129, "ICSICU", " ****** (UERTST) *******  TERMINAL                ICSICU     1 (IER = 129)\n"},
        {70, "ICSICU", " ****** (UERTST) *******  WARNING(WITH FIX)       ICSICU     6 (IER =  70)\n"},
        {5, "ICSEVU", " ****** (UERTST) *******  NON-DEFINED             ICSEVU     5 (IER =   5)\n"},
        {32, "ICSEVU", " ****** (UERTST) *******  WARNING                 ICSEVU     0 (IER =  32)\n"},
        {64, "ICSEVU", " ****** (UERTST) *******  WARNING(WITH FIX)       ICSEVU     0 (IER =  64)\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(uertst(c.ier, c.name), c.line) << c.ier;
}

TEST(Spline, TwoPointsGiveTheStraightLine) {
    channels().clear();
    const Spline s({1, 3}, {2, 6});
    EXPECT_EQ(s.ier, 0);
    INT ier = -1;
    EXPECT_EQ(s(2, &ier), 4);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(s(1.5), 3);
    EXPECT_EQ(s(3), 6);
    EXPECT_EQ(channels().console, "");
    // Outside, the same line continued (with the warnings).
    EXPECT_EQ(s(0, &ier), 0);
    EXPECT_EQ(ier, 33);
    EXPECT_EQ(s(5, &ier), 10);
    EXPECT_EQ(ier, 34);
    channels().clear();
}

TEST(Spline, KnotsAndTheLastKnot) {
    const Spline a(kAX, kAY);
    for (std::size_t i = 0; i + 1 < kAX.size(); ++i) {
        channels().clear();
        INT ier = -1;
        EXPECT_EQ(a(kAX[i], &ier), kAY[i]) << "knot " << i + 1;
        EXPECT_EQ(ier, 0);
    }
    // The last knot: the end value of the last cubic, no warning.
    channels().clear();
    INT ier = -1;
    EXPECT_NEAR(a(kAX.back(), &ier), kAY.back(), 1e-15);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(channels().console, "");
}

TEST(Spline, BelowAndAboveTheTable) {
    const Spline a(kAX, kAY);
    // Below: the first cubic at negative distance from the first knot; the
    // natural end makes it c1 d + c3 d^3 (column 2 of row 1 is zero).
    const double x = 5e-11, d = x - kAX[0];
    const double c1 = a.coef[0], c2 = a.coef[27], c3 = a.coef[54];
    EXPECT_EQ(c2, 0);
    channels().clear();
    INT ier = -1;
    EXPECT_EQ(a(x, &ier), ((c3 * d + c2) * d + c1) * d + kAY[0]);
    EXPECT_EQ(ier, 33);
    EXPECT_EQ(channels().console,
              " ****** (UERTST) *******  WARNING                 ICSEVU     1 (IER =  33)\n");
    EXPECT_EQ(channels().outdata, "");
    // Both sides in one call: IER is the larger code, the messages come 33 first.
    const double xe[3] = {0.2, 5e-11, 0.05};
    double ye[3] = {};
    const INT nt = 28, ld = 27, ne = 3;
    channels().clear();
    ICSEVU(kAX.data(), kAY.data(), nt, a.coef.data(), ld, xe, ye, ne, ier);
    EXPECT_EQ(ier, 34);
    EXPECT_EQ(channels().console,
              " ****** (UERTST) *******  WARNING                 ICSEVU     1 (IER =  33)\n"
              " ****** (UERTST) *******  WARNING                 ICSEVU     2 (IER =  34)\n");
    channels().clear();
}

TEST(Spline, NoPointsSetNothing) {
    const Spline b(kBX, kBY);
    double x = 50, y = -7;
    INT ier = 99;
    const INT nt = 14, ld = 13;
    for (INT ne : {0, -2}) {
        ICSEVU(kBX.data(), kBY.data(), nt, b.coef.data(), ld, &x, &y, ne, ier);
        EXPECT_EQ(ier, 99);
        EXPECT_EQ(y, -7);
    }
}

TEST(Spline, BuildErrors) {
    // Equal neighbouring abscissae: 131 at the first interior knot that has
    // them, before any coefficient of a later row is written.
    const std::vector<double> x = {0, 1, 2, 2, 3, 4}, y = {0, 1, 0, 1, 0, 1};
    const INT nt = 6, ld = 5;
    std::vector<double> coef(15, -123.0);
    INT ier = -1;
    channels().clear();
    ICSICU(x.data(), y.data(), nt, kNatural, coef.data(), ld, ier);
    EXPECT_EQ(ier, 131);
    EXPECT_EQ(channels().console,
              " ****** (UERTST) *******  TERMINAL                ICSICU     3 (IER = 131)\n");
    for (INT row = 3; row <= 5; ++row)
        for (INT col = 1; col <= 3; ++col)
            EXPECT_EQ(coef[(col - 1) * ld + (row - 1)], -123.0) << row << "," << col;
    // Decreasing abscissae are not increasing either.
    const std::vector<double> xd = {0, 2, 1};
    channels().clear();
    ICSICU(xd.data(), y.data(), 3, kNatural, coef.data(), 2, ier);
    EXPECT_EQ(ier, 131);
    // LDCOEF too small is tested first, then NT below 2.
    channels().clear();
    ICSICU(x.data(), y.data(), nt, kNatural, coef.data(), 4, ier);
    EXPECT_EQ(ier, 129);
    EXPECT_EQ(channels().console,
              " ****** (UERTST) *******  TERMINAL                ICSICU     1 (IER = 129)\n");
    channels().clear();
    ICSICU(x.data(), y.data(), 1, kNatural, coef.data(), 4, ier);
    EXPECT_EQ(ier, 130);
    EXPECT_EQ(channels().console,
              " ****** (UERTST) *******  TERMINAL                ICSICU     2 (IER = 130)\n");
    channels().clear();
    ICSICU(x.data(), y.data(), 1, kNatural, coef.data(), -1, ier);
    EXPECT_EQ(ier, 129);
    // With two points the abscissae are not checked.
    const std::vector<double> same = {1, 1};
    channels().clear();
    ICSICU(same.data(), y.data(), 2, kNatural, coef.data(), 1, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(channels().console, "");
}

TEST(Spline, EndConditions) {
    // The elimination closes the system with the end rows
    // 2 s''(x1) + ENDPAR1 s''(x2) = ENDPAR2 and 2 s''(xn) + ENDPAR3 s''(xn-1) = ENDPAR4.
    // A cubic whose second derivatives satisfy them is reproduced exactly:
    // y = x^3 + x^2, s'' = 6x + 2 on knots 0, 0.5, 1.25, 2, 3:
    // 2*2 + 1*5 = 9 and 2*20 - 1*14 = 26.
    const std::vector<double> x = {0, 0.5, 1.25, 2, 3};
    std::vector<double> y;
    for (double v : x) y.push_back(v * v * v + v * v);
    const double endpar[4] = {1, 9, -1, 26};
    std::vector<double> coef(12, 0.0);
    INT ier = -1;
    ICSICU(x.data(), y.data(), 5, endpar, coef.data(), 4, ier);
    EXPECT_EQ(ier, 0);
    for (double t : {0.1, 0.7, 1.6, 2.9}) {
        double v = 0;
        ICSEVU(x.data(), y.data(), 5, coef.data(), 4, &t, &v, 1, ier);
        EXPECT_NEAR(v, t * t * t + t * t, 1e-13) << t;
    }
    // Column 2 holds half the second derivative at the knot: 3x + 1.
    EXPECT_NEAR(coef[4 + 0], 1, 1e-13);
    EXPECT_NEAR(coef[4 + 2], 3 * 1.25 + 1, 1e-13);
}

TEST(Spline, RememberedIntervalChangesNoResult) {
    const Spline a(kAX, kAY);
    const double xs[] = {0.09, 1.5e-10, 0.03, 3e-7, 0.1, 2e-10, 0.0015, 7e-9, 0.08, 1e-10};
    std::vector<double> fresh;
    for (double x : xs) {
        a(1.5e-10);  // the search starts again from the first interval
        fresh.push_back(a(x));
    }
    // One after another, far apart, and all in one call.
    for (std::size_t i = 0; i < std::size(xs); ++i) EXPECT_EQ(a(xs[i]), fresh[i]) << xs[i];
    std::vector<double> ye(std::size(xs));
    INT ier = -1;
    ICSEVU(kAX.data(), kAY.data(), 28, a.coef.data(), 27, xs, ye.data(), 10, ier);
    EXPECT_EQ(ier, 0);
    for (std::size_t i = 0; i < std::size(xs); ++i) EXPECT_EQ(ye[i], fresh[i]) << xs[i];
    // A shorter table after a long one starts inside its own range.
    const Spline b(kBX, kBY);
    a(0.09);  // remembered interval 27
    EXPECT_EQ(b(4.5), (b(3.5), b(4.5)));
}

TEST(Spline, FixedTablesAreTheBuiltSplines) {
    // Bit for bit what ICSICU and ICSEVU on the table give, at knots, between
    // them and outside.
    const Spline a(kAX, kAY), b(kBX, kBY);
    std::vector<double> xa = {5e-11, 0.15};
    for (std::size_t i = 0; i < kAX.size(); ++i) {
        xa.push_back(kAX[i]);
        if (i + 1 < kAX.size()) {
            xa.push_back(0.5 * (kAX[i] + kAX[i + 1]));
            xa.push_back(kAX[i] + 0.1 * (kAX[i + 1] - kAX[i]));
        }
    }
    for (double x : xa) EXPECT_EQ(splineTableA(x), a(x)) << x;
    for (double x = 3; x <= 100; x += 0.37) EXPECT_EQ(splineTableB(x), b(x)) << x;
    for (double x : kBX) EXPECT_EQ(splineTableB(x), b(x)) << x;
    channels().clear();
}

const char* const kScipy = R"PY(
import sys
import numpy as np
from scipy.interpolate import CubicSpline
lines = sys.stdin.read().split('\n')
xt = np.array([float(v) for v in lines[0].split()])
yt = np.array([float(v) for v in lines[1].split()])
s = CubicSpline(xt, yt, bc_type='natural')
for v in lines[2].split():
    print(repr(float(s(float(v)))))
)PY";

std::vector<double> scipySpline(const std::vector<double>& xt, const std::vector<double>& yt,
                                const std::vector<double>& xs) {
    const std::string base = ::testing::TempDir() + "/spline_test_" + std::to_string(getpid());
    const std::string script = base + "_ref.py", in = base + "_in.txt", out = base + "_out.txt";
    std::ofstream(script) << kScipy;
    {
        std::ofstream f(in);
        f.precision(17);
        for (double v : xt) f << v << ' ';
        f << '\n';
        for (double v : yt) f << v << ' ';
        f << '\n';
        for (double v : xs) f << v << ' ';
        f << '\n';
    }
    const std::string cmd = "/usr/bin/python3 " + script + " < " + in + " > " + out;
    std::vector<double> r;
    if (std::system(cmd.c_str()) != 0) {
        ADD_FAILURE() << "the reference (/usr/bin/python3 with SciPy) did not run: " << cmd;
        return r;
    }
    std::ifstream f(out);
    double v;
    while (f >> v) r.push_back(v);
    std::remove(script.c_str());
    std::remove(in.c_str());
    std::remove(out.c_str());
    if (r.size() != xs.size()) ADD_FAILURE() << "the reference gave " << r.size() << " values";
    return r;
}

TEST(Spline, TablesAgreeWithAnIndependentNaturalSpline) {
    for (int t = 0; t < 2; ++t) {
        const auto& xt = t == 0 ? kAX : kBX;
        const auto& yt = t == 0 ? kAY : kBY;
        std::vector<double> xs;
        for (std::size_t i = 0; i + 1 < xt.size(); ++i)
            for (double f : {0.0, 0.13, 0.5, 0.91}) xs.push_back(xt[i] + f * (xt[i + 1] - xt[i]));
        xs.push_back(xt.back());
        const auto want = scipySpline(xt, yt, xs);
        ASSERT_EQ(want.size(), xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const double got = t == 0 ? splineTableA(xs[i]) : splineTableB(xs[i]);
            EXPECT_NEAR(got, want[i], 1e-12 * std::fabs(want[i])) << "table " << t << " at " << xs[i];
        }
    }
}

}  // namespace
}  // namespace shoalrun
