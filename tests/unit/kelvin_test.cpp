// Kelvin functions ker and kei of integer and real order, and the reciprocal
// gamma function, factorial and digamma behind them. Accuracy is checked
// against an independent high-precision evaluation (Debian's python3 with
// mpmath), and the integer-order series against the same finite series summed
// in 40-digit arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "kelvin.h"
#include "precision.h"
#include "channels.h"

namespace shoalrun {
namespace {

constexpr double kPi = std::numbers::pi;

// The reference: one request per input line, one answer line per request.
//   kel NU X      -> ker, kei of order NU at X as mantissas MR MI and a power
//                    of two E (ker = MR * 2^E), from mpmath's own ker and kei
//   ratio NU X XR -> real and imaginary part of (ker+i kei)(X)/(ker+i kei)(XR)
//   nn N X K      -> the integer-order series of order N with K+1 terms in
//                    the digamma sum (16 in ber/bei), summed in 40 digits,
//                    with Euler's constant rounded to single precision
//   ber V X       -> ber_V(X), bei_V(X)
//   rg Z          -> 1/Gamma(Z)
const char* const kReference = R"PY(
import sys, struct
import mpmath as m
m.mp.dps = 40
EULER_SP = m.mpf(struct.unpack('f', struct.pack('f', 0.5772157))[0])

def scaled(z):
    big = max(abs(z.real), abs(z.imag))
    e = int(m.floor(m.log(big, 2))) + 1
    s = m.mpf(2) ** (-e)
    return '%s %s %d' % (repr(float(z.real * s)), repr(float(z.imag * s)), e)

def psi(n):
    return -EULER_SP + sum(m.mpf(1) / i for i in range(1, n))

def series(n, x, K):
    h = m.mpf(x) / 2
    q = h * h
    th = lambda k: (m.mpf(3) * n / 4 + m.mpf(k) / 2) * m.pi
    F = sum(m.expjpi((m.mpf(3) * n / 4 + m.mpf(k) / 2)) * m.factorial(n - k - 1)
            / m.factorial(k) * q ** k for k in range(n))
    G = sum(m.expjpi((m.mpf(3) * n / 4 + m.mpf(k) / 2)) * (psi(k + 1) + psi(n + k + 1))
            / (m.factorial(k) * m.factorial(n + k)) * q ** k for k in range(K + 1))
    B = h ** n * sum(m.expjpi((m.mpf(3) * n / 4 + m.mpf(k) / 2)) * q ** k
                     / (m.factorial(k) * m.factorial(n + k)) for k in range(16))
    F = m.mpc(F)
    G = m.mpc(G)
    B = m.mpc(B)
    vr = F.real / (2 * h ** n) + h ** n * G.real / 2 - m.log(h) * B.real + m.pi / 4 * B.imag
    vi = -F.imag / (2 * h ** n) + h ** n * G.imag / 2 - m.log(h) * B.imag - m.pi / 4 * B.real
    return vr, vi

for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    if f[0] == 'kel':
        nu, x = m.mpf(float(f[1])), m.mpf(float(f[2]))
        print(scaled(m.mpc(m.ker(nu, x), m.kei(nu, x))))
    elif f[0] == 'ratio':
        nu, x, xr = m.mpf(float(f[1])), m.mpf(float(f[2])), m.mpf(float(f[3]))
        r = m.mpc(m.ker(nu, x), m.kei(nu, x)) / m.mpc(m.ker(nu, xr), m.kei(nu, xr))
        print(repr(float(r.real)), repr(float(r.imag)))
    elif f[0] == 'nn':
        vr, vi = series(int(f[1]), m.mpf(float(f[2])), int(f[3]))
        print(repr(float(vr)), repr(float(vi)))
    elif f[0] == 'ber':
        v, x = m.mpf(float(f[1])), m.mpf(float(f[2]))
        print(repr(float(m.ber(v, x))), repr(float(m.bei(v, x))))
    elif f[0] == 'rg':
        print(repr(float(m.rgamma(m.mpf(float(f[1]))))))
    sys.stdout.flush()
)PY";

// Runs the reference on the requests; returns one line of numbers per request.
std::vector<std::vector<double>> reference(const std::vector<std::string>& requests) {
    // Names of this process alone: other builds may run the same test at once.
    const std::string dir = ::testing::TempDir() + "/kelvin_test_" + std::to_string(getpid());
    const std::string script = dir + "_ref.py", in = dir + "_in.txt", out = dir + "_out.txt";
    std::ofstream(script) << kReference;
    {
        std::ofstream input(in);
        for (const auto& r : requests) input << r << '\n';
    }
    const std::string cmd = "/usr/bin/python3 " + script + " < " + in + " > " + out;
    std::vector<std::vector<double>> answers;
    if (std::system(cmd.c_str()) != 0) {
        ADD_FAILURE() << "the reference (/usr/bin/python3 with mpmath) did not run: " << cmd;
        return answers;
    }
    std::ifstream res(out);
    std::string line;
    while (std::getline(res, line)) {
        std::istringstream ls(line);
        std::vector<double> v;
        double d;
        while (ls >> d) v.push_back(d);
        answers.push_back(v);
    }
    std::remove(script.c_str());
    std::remove(in.c_str());
    std::remove(out.c_str());
    if (answers.size() != requests.size()) {
        ADD_FAILURE() << "the reference answered " << answers.size() << " of " << requests.size()
                      << " requests";
        answers.clear();
    }
    return answers;
}

std::string num(double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

std::complex<double> kelvin(INT KTYPE, INT NORD, double RORD, double X) {
    double vr = 0, vi = 0;
    KELVIN(KTYPE, NORD, RORD, X, vr, vi);
    return {vr, vi};
}

// Arguments from 1e-3 to 10, about ten per decade.
std::vector<double> argumentGrid() {
    std::vector<double> xs;
    for (double e = -3; e <= 1.0001; e += 0.1) xs.push_back(std::pow(10.0, e));
    xs.push_back(2.0);  // the change of method in the real-order evaluation
    xs.push_back(2.7);  // the largest argument the model produces
    return xs;
}

TEST(Kelvin, PublishedValuesAtOne) {
    // ker and kei of orders 0 and 1 at X = 1, to the six decimals tabulated.
    const std::complex<double> k0 = kelvin(1, 0, 0, 1.0), k1 = kelvin(1, 1, 0, 1.0);
    EXPECT_NEAR(k0.real(), 0.286706, 5e-7);
    EXPECT_NEAR(k0.imag(), -0.494995, 5e-7);
    EXPECT_NEAR(k1.real(), -0.740322, 5e-7);
    EXPECT_NEAR(k1.imag(), -0.241996, 5e-7);
}

TEST(Kelvin, IntegerOrderIsTheFixedSeries) {
    // The integer-order routine sums 31 digamma terms for orders 0 and 1 and
    // 17 for order 2, with 16 terms in ber and bei. At X = 10 the count shows
    // (the next terms are about 1e-5 of the value), so the result must match
    // the series with exactly those counts and differ from the other count.
    std::vector<std::string> req;
    const double xs[] = {0.01, 0.5, 1.0, 2.7, 6.0, 10.0};
    for (int n = 0; n <= 2; ++n)
        for (double x : xs) {
            const int K = n <= 1 ? 30 : 16, other = n <= 1 ? 16 : 30;
            req.push_back("nn " + std::to_string(n) + " " + num(x) + " " + std::to_string(K));
            req.push_back("nn " + std::to_string(n) + " " + num(x) + " " + std::to_string(other));
        }
    const auto ref = reference(req);
    ASSERT_FALSE(ref.empty());
    std::size_t r = 0;
    for (int n = 0; n <= 2; ++n)
        for (double x : xs) {
            const std::complex<double> want(ref[r][0], ref[r][1]);
            const std::complex<double> wrong(ref[r + 1][0], ref[r + 1][1]);
            r += 2;
            const std::complex<double> got = kelvin(1, n, 0, x);
            // Cancellation between the sums costs up to about 1e-9 at X = 10.
            EXPECT_LE(std::abs(got - want), 1e-8 * std::abs(want)) << "order " << n << " at " << x;
            if (x == 10.0) {
                EXPECT_GT(std::abs(wrong - want), 1e-5 * std::abs(want))
                    << "the term count must matter at X = 10, order " << n;
            }
        }
}

TEST(Kelvin, IntegerOrderAccuracyOverTheModelsArguments) {
    // Orders 0 and 1 (the only integer orders the model uses) against the
    // true functions, X from 1e-3 to 2.7: the fixed series with Euler's
    // constant in single precision stay within 2e-7.
    std::vector<std::string> req;
    std::vector<double> xs;
    for (double x : argumentGrid())
        if (x <= 2.7) xs.push_back(x);
    for (int n = 0; n <= 1; ++n)
        for (double x : xs) req.push_back("kel " + std::to_string(n) + " " + num(x));
    const auto ref = reference(req);
    ASSERT_FALSE(ref.empty());
    std::size_t r = 0;
    for (int n = 0; n <= 1; ++n)
        for (double x : xs) {
            const double e = ref[r][2];
            const std::complex<double> want(ref[r][0], ref[r][1]);
            ++r;
            const std::complex<double> got = kelvin(1, n, 0, x) * std::ldexp(1.0, -int(e));
            EXPECT_LE(std::abs(got - want), 2e-7 * std::abs(want)) << "order " << n << " at " << x;
        }
}

TEST(Kelvin, RealOrderAccuracy) {
    // Real orders 0.01 to 100 and arguments 1e-3 to 10 against mpmath's ker
    // and kei: within 1e-12 of the modulus, for each part. The scaled form is
    // compared everywhere (ker of order 100 at 1e-3 is about 1e486); KELVIN
    // itself wherever its values are within the double range.
    const double orders[] = {0.01, 0.02, 0.1,  0.37, 0.5,  0.999, 1.001, 1.5,  2.25,
                             2.9,  3.3,  3.8,  4.3,  4.99, 7.7,   12.5,  30.2, 60.1, 99.9};
    const std::vector<double> xs = argumentGrid();
    std::vector<std::string> req;
    for (double nu : orders)
        for (double x : xs) req.push_back("kel " + num(nu) + " " + num(x));
    const auto ref = reference(req);
    ASSERT_FALSE(ref.empty());
    std::size_t r = 0;
    for (double nu : orders)
        for (double x : xs) {
            const std::complex<double> want(ref[r][0], ref[r][1]);
            const int e = static_cast<int>(ref[r][2]);
            ++r;
            double kr = 0, ki = 0;
            int e2 = 0;
            kelvinRealScaled(nu, x, kr, ki, e2);
            const std::complex<double> got(std::ldexp(kr, e2 - e), std::ldexp(ki, e2 - e));
            const double tol = 1e-12 * std::abs(want);
            EXPECT_NEAR(got.real(), want.real(), tol) << "ker of order " << nu << " at " << x;
            EXPECT_NEAR(got.imag(), want.imag(), tol) << "kei of order " << nu << " at " << x;
            if (e < 1000) {
                const std::complex<double> k = kelvin(2, 0, nu, x) * std::ldexp(1.0, -e);
                EXPECT_NEAR(k.real(), want.real(), tol) << "KELVIN order " << nu << " at " << x;
                EXPECT_NEAR(k.imag(), want.imag(), tol) << "KELVIN order " << nu << " at " << x;
            }
        }
}

TEST(Kelvin, RealOrderAgreesWithTheSeriesWhereTheSeriesHolds) {
    // For orders up to 3 and the model's arguments the power series in ber
    // and bei of orders +v and -v (16 terms each) is accurate to about 1e-13;
    // the real-order values must agree with it to that level.
    const double orders[] = {0.02, 0.3, 0.7, 1.3, 2.2, 2.9};
    for (double nu : orders)
        for (double x : argumentGrid()) {
            if (x > 2.7) continue;
            double BERP = 0, BERM = 0, BEIP = 0, BEIM = 0;
            BERBEI(nu, x, BERP, BERM, BEIP, BEIM);
            const double a = nu * kPi;
            const double f = (kPi / 2) / std::sin(a);
            const std::complex<double> series(f * (BERM - std::cos(a) * BERP - std::sin(a) * BEIP),
                                              f * (BEIM - std::cos(a) * BEIP + std::sin(a) * BERP));
            const std::complex<double> got = kelvin(2, 0, nu, x);
            EXPECT_LE(std::abs(got - series), 1e-11 * std::abs(series))
                << "order " << nu << " at " << x;
        }
}

TEST(Kelvin, NegativeRealOrderIsTheRotatedPositiveOrder) {
    // ker(-v) + i kei(-v) = exp(i v pi) (ker(v) + i kei(v)).
    for (double nu : {0.3, 1.75, 4.6})
        for (double x : {0.01, 1.0, 5.0}) {
            const std::complex<double> pos = kelvin(2, 0, nu, x), neg = kelvin(2, 0, -nu, x);
            const std::complex<double> want = std::polar(1.0, nu * kPi) * pos;
            EXPECT_LE(std::abs(neg - want), 1e-13 * std::abs(want)) << nu << " at " << x;
        }
}

TEST(Kelvin, RatioOfOneOrderWithoutOverflow) {
    // What a profile relative to a reference height needs, at orders and
    // arguments where the values themselves leave the double range.
    struct Case {
        double nu, x, xref;
    } cases[] = {{100, 1e-3, 2e-3}, {99.9, 1e-3, 0.5}, {60.1, 0.01, 2.7}, {3.3, 0.2, 1.4}};
    std::vector<std::string> req;
    for (const auto& c : cases)
        req.push_back("ratio " + num(c.nu) + " " + num(c.x) + " " + num(c.xref));
    const auto ref = reference(req);
    ASSERT_FALSE(ref.empty());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        double re = 0, im = 0;
        kelvinRatio(cases[i].nu, cases[i].x, cases[i].xref, re, im);
        const std::complex<double> want(ref[i][0], ref[i][1]);
        EXPECT_LE(std::abs(std::complex<double>(re, im) - want), 1e-12 * std::abs(want))
            << "order " << cases[i].nu << " at " << cases[i].x << " over " << cases[i].xref;
    }
    // Order 100 at 1e-3 overflows as a value: KELVNR says so with infinities
    // rather than a finite wrong number; the scaled form stays finite.
    double vr = 0, vi = 0;
    KELVNR(100.5, 1e-3, vr, vi);
    EXPECT_TRUE(std::isinf(vr) || std::isinf(vi));
    double kr = 0, ki = 0;
    int e2 = 0;
    kelvinRealScaled(100.5, 1e-3, kr, ki, e2);
    const double big = std::max(std::fabs(kr), std::fabs(ki));
    EXPECT_GE(big, 0.5);
    EXPECT_LT(big, 1.0);
    EXPECT_GT(e2, 1024);
}

TEST(Kelvin, OrdersNearAnIntegerApproachTheIntegerOrder) {
    const std::complex<double> k0 = kelvin(1, 0, 0, 1.0), k1 = kelvin(1, 1, 0, 1.0);
    const std::complex<double> near0 = kelvin(2, 0, 0.001, 1.0), near1 = kelvin(2, 0, 0.999, 1.0);
    EXPECT_LE(std::abs(near0 - k0), 0.01 * std::abs(k0));
    EXPECT_LE(std::abs(near1 - k1), 0.01 * std::abs(k1));
    // And they do differ from it: the real order is not rounded.
    EXPECT_GT(std::abs(near0 - k0), 1e-6 * std::abs(k0));
    EXPECT_GT(std::abs(near1 - k1), 1e-6 * std::abs(k1));
}

TEST(Kelvin, OrderSelection) {
    for (double x : {0.05, 1.0, 2.7}) {
        // Any KTYPE other than 2 is the integer order NORD, RORD ignored.
        for (INT ktype : {0, 3, -1}) {
            EXPECT_EQ(kelvin(ktype, 1, 7.3, x), kelvin(1, 1, 0, x)) << ktype;
        }
        // KTYPE 2 ignores NORD; an integer RORD is the integer-order series.
        EXPECT_EQ(kelvin(2, 5, 0.0, x), kelvin(1, 0, 0, x));
        EXPECT_EQ(kelvin(2, 0, 1.0, x), kelvin(1, 1, 0, x));
        EXPECT_EQ(kelvin(2, 0, 2.0, x), kelvin(1, 2, 0, x));
        EXPECT_EQ(kelvin(2, 0, -3.0, x), -kelvin(1, 3, 0, x));  // (-1)^n
        EXPECT_EQ(kelvin(2, 0, -2.0, x), kelvin(1, 2, 0, x));
    }
}

TEST(Kelvin, SmallestArgument) {
    // The smallest accepted argument is 1e-6 as the model holds it (single
    // precision, just below 1e-6 in double).
    for (INT ktype : {1, 2}) {
        for (double x : {1e-6, SP(1e-6f)}) {
            channels().clear();
            const std::complex<double> k = kelvin(ktype, 1, 0.4, x);
            EXPECT_TRUE(std::isfinite(k.real()) && std::isfinite(k.imag())) << x;
            EXPECT_EQ(channels().console, "");
        }
        for (double x : {std::nextafter(SP(1e-6f), 0.0), 0.0, -1.0}) {
            channels().clear();
            try {
                kelvin(ktype, 1, 0.4, x);
                ADD_FAILURE() << "no stop at X = " << x;
            } catch (const ProgramStop& stop) {
                EXPECT_EQ(stop.message, " *** FATAL ****\n KELVIN FUNCTIONS AT X=0 ARE INFINITE");
            }
            // The run's driver writes the message.
            EXPECT_EQ(channels().console, "");
            EXPECT_EQ(channels().outdata, "");
        }
    }
    channels().clear();
}

TEST(Kelvin, BerAndBei) {
    // ber and bei of integer order (16 terms) and of orders +v and -v.
    std::vector<std::string> req;
    const double xs[] = {0.1, 1.0, 2.7};
    for (int n = 0; n <= 2; ++n)
        for (double x : xs) req.push_back("ber " + std::to_string(n) + " " + num(x));
    for (double v : {0.3, -0.3, 2.6, -2.6})
        for (double x : xs) req.push_back("ber " + num(v) + " " + num(x));
    const auto ref = reference(req);
    ASSERT_FALSE(ref.empty());
    std::size_t r = 0;
    for (int n = 0; n <= 2; ++n)
        for (double x : xs) {
            double ber = 0, bei = 0;
            BERBIN(n, x, ber, bei);
            const double scale = std::hypot(ref[r][0], ref[r][1]);
            EXPECT_NEAR(ber, ref[r][0], 1e-14 * scale) << n << " " << x;
            EXPECT_NEAR(bei, ref[r][1], 1e-14 * scale) << n << " " << x;
            ++r;
        }
    // Requests 9..20: for each v, orders +v then -v at the three arguments.
    r = 9;
    for (double v : {0.3, 2.6}) {
        for (std::size_t i = 0; i < 3; ++i) {
            const double x = xs[i];
            for (double rord : {v, -v}) {
                double BERP = 0, BERM = 0, BEIP = 0, BEIM = 0;
                BERBEI(rord, x, BERP, BERM, BEIP, BEIM);
                const auto& p = ref[r + i];      // order +v
                const auto& m = ref[r + 3 + i];  // order -v
                EXPECT_NEAR(BERP, p[0], 1e-14 * std::hypot(p[0], p[1])) << v << " " << x;
                EXPECT_NEAR(BEIP, p[1], 1e-14 * std::hypot(p[0], p[1])) << v << " " << x;
                EXPECT_NEAR(BERM, m[0], 1e-14 * std::hypot(m[0], m[1])) << v << " " << x;
                EXPECT_NEAR(BEIM, m[1], 1e-14 * std::hypot(m[0], m[1])) << v << " " << x;
            }
        }
        r += 6;
    }
    // Order 0: both passes fill the minus values, the plus values stay as they were.
    double BERP = 7, BERM = 0, BEIP = 8, BEIM = 0;
    BERBEI(0.0, 1.0, BERP, BERM, BEIP, BEIM);
    EXPECT_EQ(BERP, 7);
    EXPECT_EQ(BEIP, 8);
    double ber0 = 0, bei0 = 0;
    BERBIN(0, 1.0, ber0, bei0);
    EXPECT_NEAR(BERM, ber0, 1e-15);
    EXPECT_NEAR(BEIM, bei0, 1e-15);
}

double rgamma(double z) {
    double rg = -99;
    RGAMMA(rg, z);
    return rg;
}

TEST(Kelvin, ReciprocalGammaAtTheListedPoints) {
    EXPECT_NEAR(rgamma(1), 1, 1e-15);
    EXPECT_NEAR(rgamma(2), 1, 1e-15);
    // Gamma(3.5) = 2.5 * 1.5 * 0.5 * sqrt(pi).
    EXPECT_NEAR(rgamma(3.5), 1 / (1.875 * std::sqrt(kPi)), 1e-15);
    EXPECT_EQ(rgamma(-4), 0);
    EXPECT_EQ(rgamma(-5), 0);
    EXPECT_EQ(rgamma(0), 0);
    // Gamma(30.5) = sqrt(pi) * 0.5 * 1.5 * ... * 29.5.
    long double g305 = std::sqrt(static_cast<long double>(kPi));
    for (int k = 0; k < 30; ++k) g305 *= k + 0.5L;
    EXPECT_NEAR(rgamma(30.5), static_cast<double>(1 / g305), 1e-14 / static_cast<double>(g305));
    // 1/Gamma(-4.7) = (-4.7)(-3.7)(-2.7)(-1.7)(-0.7) / Gamma(0.3), about -18.68.
    const double want = (-4.7) * (-3.7) * (-2.7) * (-1.7) * (-0.7) / std::tgamma(0.3);
    EXPECT_NEAR(rgamma(-4.7), want, 1e-13 * std::fabs(want));
    EXPECT_NEAR(want, -18.68, 0.005);
}

TEST(Kelvin, ReciprocalGammaForEveryRealArgument) {
    // Across the range where 1/Gamma is a normal double, both sides of each
    // change of method (-1, 1, 2) and far beyond the old cut-offs at -3.99
    // and 30.
    std::vector<double> zs = {-170.3, -100.5, -33.25, -10.1, -5.999, -4.7, -3.995, -3.9,
                              -3.0001, -2.5, -1.5, -1.0001, -1.0, -0.9999, -0.5, -1e-9,
                              1e-9, 0.25, 0.9999, 1.0001, 1.5, 1.9999, 2.0001, 2.5, 7.3,
                              29.99, 30.01, 45.7, 99.5, 170.2};
    std::vector<std::string> req;
    for (double z : zs) req.push_back("rg " + num(z));
    const auto ref = reference(req);
    ASSERT_FALSE(ref.empty());
    for (std::size_t i = 0; i < zs.size(); ++i) {
        EXPECT_NEAR(rgamma(zs[i]), ref[i][0], 2e-14 * std::fabs(ref[i][0])) << zs[i];
    }
    EXPECT_EQ(rgamma(-171), 0);
    EXPECT_EQ(rgamma(200), 0);  // below the smallest double
}

TEST(Kelvin, FactorialAndDigamma) {
    struct {
        INT n;
        double f;
    } facts[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {5, 120}, {20, 2432902008176640000.0}};
    for (const auto& c : facts) {
        double f = 0;
        FACT(f, c.n);
        EXPECT_EQ(f, c.f) << c.n;
    }
    const double euler = SP(0.5772157f);  // the model's Euler constant
    double p = 0;
    PSI(p, 1);
    EXPECT_EQ(p, -euler);
    PSI(p, 0);
    EXPECT_EQ(p, -euler);
    PSI(p, 4);
    EXPECT_NEAR(p, -euler + 1 + 0.5 + 1.0 / 3, 1e-15);
}

}  // namespace

TEST(KelvinConvergence, BelowRelativeDecidesAsTheModuliDo) {
    // Pairs whose modulus ratio lies within a few units in the last place of
    // the bound, and pairs of every size from underflowing squares to
    // overflowing ones: the decision is that of std::abs every time.
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int mismatches = 0;
    for (int k = 0; k < 400000; ++k) {
        const double eps = k % 3 ? 1e-17 : 1e-10;
        const std::complex<double> b(unit(gen), unit(gen));
        const double scale = std::pow(10.0, 300 * unit(gen));
        std::complex<double> a = b * std::polar(eps, 3.1 * unit(gen));
        if (k % 2) a *= 1 + 1e-15 * unit(gen);  // at the bound
        else a *= std::pow(10.0, 2 * unit(gen));  // either side of it
        const std::complex<double> sa = a * scale, sb = b * scale;
        if (belowRelative(sa, sb, eps) != (std::abs(sa) < std::abs(sb) * eps)) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    // Zero terms, and terms of a zero sum.
    EXPECT_TRUE(belowRelative({0, 0}, {1, 1}, 1e-17));
    EXPECT_FALSE(belowRelative({0, 0}, {0, 0}, 1e-17));
    EXPECT_FALSE(belowRelative({1e-300, 0}, {0, 0}, 1e-17));
}

}  // namespace shoalrun

// Regression: a huge argument (an extreme run's scaled height) once overflowed
// the int that carries the power of two of exp(-z). ker and kei of real order
// decay like exp(-x / sqrt 2): far out they are zero, and never undefined.
TEST(Kelvin, HugeArgumentsOfRealOrderGiveZero) {
    for (double x : {1e4, 1e9, 1e300}) {
        for (double nu : {0.3, 2.5, 40.7}) {
            double vr = 1, vi = 1;
            shoalrun::KELVIN(2, 0, nu, x, vr, vi);
            EXPECT_EQ(vr, 0) << "order " << nu << " at " << x;
            EXPECT_EQ(vi, 0) << "order " << nu << " at " << x;
        }
    }
}
