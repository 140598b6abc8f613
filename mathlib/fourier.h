// Real Fourier coefficients of 50 equally spaced samples over one period.
#pragma once

namespace shoalrun {

// AM[k] = (1/50) sum_j c[j] cos(2 pi j (k-1) / 50), BM[k] likewise with sin,
// for k = 1..50 (AM[0], BM[0] unused). Entries above 50 are left alone.
void fourier50(const double c[50], double* AM, double* BM);

}  // namespace shoalrun
