// Real Fourier coefficients of 50 equally spaced samples over one period.
#pragma once

namespace shoalrun {

// AM[k] = (1/50) sum_j c[j] cos(2 pi j (k-1) / 50), BM[k] likewise with sin,
// for k = 1..50 (AM[0], BM[0] unused). Entries above 50 are left alone.
void fourier50(const double c[50], double* AM, double* BM);

// The real trigonometric series through the 50 samples, from the
// coefficients of fourier50: c(t) = a_0 + sum over M = 1..25 of
// a_M cos(M w t) + b_M sin(M w t), with t in units of the period / (2 pi).
// Harmonics 1 to 24 take their own and their mirror index 50 - M together
// (twice the coefficient); harmonic 25, the highest that 50 samples resolve,
// is its cosine coefficient once. At the sample times j * period / 50 the
// series gives the samples back.
constexpr int kHighestHarmonic50 = 25;
struct SeriesTerm {
    double a = 0;  // cosine amplitude
    double b = 0;  // sine amplitude
};
// Term M (0..25) of the series; M = 0 is the mean.
inline SeriesTerm seriesTerm50(const double* AM, const double* BM, int M) {
    if (M == 0) return {AM[1], 0};
    if (M < kHighestHarmonic50) return {2 * AM[M + 1], 2 * BM[M + 1]};
    if (M == kHighestHarmonic50) return {AM[M + 1], 0};  // sin(25 w t) vanishes at every sample
    return {};
}

}  // namespace shoalrun
