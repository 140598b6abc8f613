#include "fourier.h"

#include <cmath>

namespace shoalrun {

namespace {

constexpr int N = 50;

// Cosine and sine of the 50 angles 2 pi jk / 50 that the transform uses,
// formed once.
struct Angles {
    double cos[N], sin[N];
};

const Angles& angles() {
    static const Angles a = [] {
        Angles t{};
        const double twoPi = 8 * std::atan(1.0);
        for (int jk = 0; jk < N; ++jk) {
            const double angle = twoPi * jk / N;
            t.cos[jk] = std::cos(angle);
            t.sin[jk] = std::sin(angle);
        }
        return t;
    }();
    return a;
}

}  // namespace

void fourier50(const double c[50], double* AM, double* BM) {
    const Angles& t = angles();
    for (int k = 1; k <= N; ++k) {
        // Angle step of harmonic k-1; j*(k-1) is reduced modulo N so that the
        // angle stays within one period and is exact before the scaling
        // (kept as a running index: a step of k-1, less N on passing it).
        double a = 0, b = 0;
        for (int j = 0, jk = 0; j < N; ++j) {
            a += c[j] * t.cos[jk];
            b += c[j] * t.sin[jk];
            jk += k - 1;
            if (jk >= N) jk -= N;
        }
        AM[k] = a / N;
        BM[k] = b / N;
    }
}

SeriesTerm seriesTerm50(const double* AM, const double* BM, int M) {
    if (M == 0) return {AM[1], 0};
    if (M < kHighestHarmonic50) return {2 * AM[M + 1], 2 * BM[M + 1]};
    if (M == kHighestHarmonic50) return {AM[M + 1], 0};  // sin(25 w t) vanishes at every sample
    return {};
}

}  // namespace shoalrun
