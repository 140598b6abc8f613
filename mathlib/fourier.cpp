#include "fourier.h"

#include <cmath>

namespace shoalrun {

namespace {

constexpr int N = 50;

// Cosine and sine of the 50 angles 2 pi jk / 50 that the transform uses,
// formed once, and for each sample j and harmonic k - 1 the index j (k - 1)
// reduced modulo 50 (the angle within one period, exact before the
// scaling).
struct Angles {
    double cos[N], sin[N];
    unsigned char index[N][N];  // [j][k - 1]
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
        for (int j = 0; j < N; ++j)
            for (int k = 0; k < N; ++k) t.index[j][k] = static_cast<unsigned char>(j * k % N);
        return t;
    }();
    return a;
}

// Harmonics summed side by side: each has its own sums, taken over the
// samples in the same order as alone, so the sums are the same to the bit;
// side by side they do not wait for one another.
constexpr int kSideBySide = 5;
static_assert(N % kSideBySide == 0);

}  // namespace

void fourier50(const double c[50], double* AM, double* BM) {
    const Angles& t = angles();
    // A sample of 0 adds nothing to any sum (a sum that starts at +0 is
    // never -0, and x + 0 is x), so only the others are taken; a sampled
    // concentration is 0 for much of the wave period.
    int taken[N];
    int count = 0;
    for (int j = 0; j < N; ++j)
        if (c[j] != 0) taken[count++] = j;
    for (int k = 1; k <= N; k += kSideBySide) {
        double a[kSideBySide] = {}, b[kSideBySide] = {};
        for (int q = 0; q < count; ++q) {
            const int j = taken[q];
            const unsigned char* index = t.index[j] + (k - 1);
            for (int u = 0; u < kSideBySide; ++u) {
                a[u] += c[j] * t.cos[index[u]];
                b[u] += c[j] * t.sin[index[u]];
            }
        }
        for (int u = 0; u < kSideBySide; ++u) {
            AM[k + u] = a[u] / N;
            BM[k + u] = b[u] / N;
        }
    }
}

}  // namespace shoalrun
