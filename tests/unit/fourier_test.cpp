// The 50-point cosine and sine coefficients of one wave period of samples,
// and the real series they make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fourier.h"

namespace shoalrun {
namespace {

constexpr int N = 50;
constexpr double kTwoPi = 2 * std::numbers::pi;

struct Coefficients {
    double AM[101], BM[101];  // index 1..50 written, 0 and 51.. left alone
};

Coefficients transform(double (*f)(int j)) {
    double c[N];
    for (int j = 0; j < N; ++j) c[j] = f(j);
    Coefficients r;
    for (int k = 0; k <= 100; ++k) r.AM[k] = r.BM[k] = -77;
    fourier50(c, r.AM, r.BM);
    return r;
}

// Expected coefficient of a pure harmonic: only the listed indices are non-zero.
void expectOnly(const double* got, std::initializer_list<std::pair<int, double>> nonzero,
                const char* what) {
    for (int k = 1; k <= N; ++k) {
        double want = 0;
        for (auto [idx, v] : nonzero)
            if (idx == k) want = v;
        EXPECT_NEAR(got[k], want, 1e-15) << what << " at index " << k;
    }
}

TEST(Fourier, ConstantSeries) {
    const Coefficients r = transform([](int) { return 1.0; });
    expectOnly(r.AM, {{1, 1.0}}, "AM of a constant");
    expectOnly(r.BM, {}, "BM of a constant");
    // Nothing outside 1..50 is written.
    EXPECT_EQ(r.AM[0], -77);
    EXPECT_EQ(r.BM[0], -77);
    EXPECT_EQ(r.AM[51], -77);
    EXPECT_EQ(r.BM[51], -77);
}

TEST(Fourier, CosineAndSineSeries) {
    // cos(2 pi j / 50): half at the first harmonic and its mirror image 50.
    Coefficients r = transform([](int j) { return std::cos(kTwoPi * j / N); });
    expectOnly(r.AM, {{2, 0.5}, {50, 0.5}}, "AM of cos");
    expectOnly(r.BM, {}, "BM of cos");
    // sin(2 pi j / 50): +1/2 at index 2, -1/2 at its mirror 50.
    r = transform([](int j) { return std::sin(kTwoPi * j / N); });
    expectOnly(r.AM, {}, "AM of sin");
    expectOnly(r.BM, {{2, 0.5}, {50, -0.5}}, "BM of sin");
    // A mixture: mean 0.3, 2 cos of harmonic 3, -1.5 sin of harmonic 7 and the
    // alternating series (-1)^j, harmonic 25, which has no mirror.
    r = transform([](int j) {
        return 0.3 + 2 * std::cos(kTwoPi * 3 * j / N) - 1.5 * std::sin(kTwoPi * 7 * j / N) +
               (j % 2 == 0 ? 1.0 : -1.0);
    });
    expectOnly(r.AM, {{1, 0.3}, {4, 1.0}, {48, 1.0}, {26, 1.0}}, "AM of the mixture");
    expectOnly(r.BM, {{8, -0.75}, {44, 0.75}}, "BM of the mixture");
}

TEST(Fourier, ReferenceConcentrationShape) {
    // The shape the suspended-load method transforms: C2 cos(w t + phase) + C1
    // sampled at t = i PER / 49, i = 0..49 (first and last samples equal), is
    // not periodic in 50 samples, so every harmonic gets something. Checked
    // against the coefficients summed with the angle 2 pi j k / 50 taken
    // directly (no reduction of j k), in long double.
    const double C1 = 0.8, C2 = 1.7, phase = -0.6;
    double c[N];
    for (int j = 0; j < N; ++j) c[j] = C2 * std::cos(kTwoPi * j / (N - 1) + phase) + C1;
    double AM[51], BM[51];
    fourier50(c, AM, BM);
    for (int k = 1; k <= N; ++k) {
        long double a = 0, b = 0;
        for (int j = 0; j < N; ++j) {
            const long double angle = 2 * std::numbers::pi_v<long double> * j * (k - 1) / N;
            a += c[j] * std::cos(angle);
            b += c[j] * std::sin(angle);
        }
        EXPECT_NEAR(AM[k], static_cast<double>(a / N), 1e-15) << k;
        EXPECT_NEAR(BM[k], static_cast<double>(b / N), 1e-15) << k;
    }
    // A real series: index 50 + 2 - k mirrors k.
    for (int k = 2; k <= N; ++k) {
        EXPECT_NEAR(AM[k], AM[N + 2 - k], 1e-15) << k;
        EXPECT_NEAR(BM[k], -BM[N + 2 - k], 1e-15) << k;
    }
    EXPECT_EQ(BM[1], 0);
}

// The real series of the coefficients: evaluated at the sample times j
// period / 50 it gives the samples back, for samples with every harmonic
// (pseudo-random values, and the clipped cosine the suspended-load method
// transforms, which has a kink where it meets 0).
double seriesAt(const double* AM, const double* BM, double phase) {
    double c = 0;
    for (int m = 0; m <= kHighestHarmonic50; ++m) {
        const SeriesTerm t = seriesTerm50(AM, BM, m);
        c += t.a * std::cos(m * phase) + t.b * std::sin(m * phase);
    }
    return c;
}

TEST(FourierSeries, ReproducesTheSamples) {
    double random[N], clipped[N];
    unsigned state = 12345;
    for (int j = 0; j < N; ++j) {
        state = state * 1103515245u + 12345u;
        random[j] = (state >> 8) / double(1 << 24) - 0.3;
        clipped[j] = std::max(0.0, 0.4 - 1.3 * std::cos(kTwoPi * j / N - 2.9));
    }
    const double* series[] = {random, clipped};
    for (const double* c : series) {
        double AM[101], BM[101];
        fourier50(c, AM, BM);
        for (int j = 0; j < N; ++j)
            EXPECT_NEAR(seriesAt(AM, BM, kTwoPi * j / N), c[j], 1e-14) << j;
    }
}

// A pure cosine of known amplitude and phase, A cos(m phi + p) = A cos p
// cos(m phi) - A sin p sin(m phi): the series holds exactly that term, for
// m = 1 (the wave harmonic), 24 (the last with a mirror) and 25 (the highest,
// whose sine vanishes at every sample, so only A cos p remains).
TEST(FourierSeries, PureCosineOfKnownAmplitude) {
    const double A = 4.5, p = -2.9;
    for (int m : {1, 7, 24, 25}) {
        SCOPED_TRACE(m);
        double c[N];
        for (int j = 0; j < N; ++j) c[j] = 0.25 + A * std::cos(kTwoPi * m * j / N + p);
        double AM[101], BM[101];
        fourier50(c, AM, BM);
        for (int k = 0; k <= kHighestHarmonic50; ++k) {
            const SeriesTerm t = seriesTerm50(AM, BM, k);
            const double a = k == 0 ? 0.25 : k == m ? A * std::cos(p) : 0.0;
            const double b = k == m && m < 25 ? -A * std::sin(p) : 0.0;
            EXPECT_NEAR(t.a, a, 1e-13) << k;  // 50 terms of size 4.5, rounded
            EXPECT_NEAR(t.b, b, 1e-13) << k;
        }
    }
}

}  // namespace
}  // namespace shoalrun
