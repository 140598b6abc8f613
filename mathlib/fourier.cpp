#include "fourier.h"

#include <cmath>

namespace shr {

void fourier50(const double c[50], double* AM, double* BM) {
    constexpr int N = 50;
    const double twoPi = 8 * std::atan(1.0);
    for (int k = 1; k <= N; ++k) {
        // Angle step of harmonic k-1; j*(k-1) is reduced modulo N so that the
        // angle stays within one period and is exact before the scaling.
        double a = 0, b = 0;
        for (int j = 0; j < N; ++j) {
            const int jk = (j * (k - 1)) % N;
            const double angle = twoPi * jk / N;
            a += c[j] * std::cos(angle);
            b += c[j] * std::sin(angle);
        }
        AM[k] = a / N;
        BM[k] = b / N;
    }
}

}  // namespace shr
