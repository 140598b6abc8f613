// Romberg quadrature with a fixed number of interval halvings (NLEV) and
// extrapolation columns (MEXT), no convergence test; and the two Ackers-White
// wave-cycle integrands.
#pragma once

#include "precision.h"
#include <cstdint>
#include <concepts>
#include <type_traits>

namespace shoalrun {


// Integrand of the wave-cycle Ackers-White method: value at time T.
using AwIntegrand = double (*)(const double& T, const double& UAX, const double& UAY,
                               const double& UB, const double& W, const double& FGRK,
                               const double& AWM);

double FN7(const double& T, const double& UAX, const double& UAY, const double& UB,
           const double& W, const double& FGRK, const double& AWM);
double FN8(const double& T, const double& UAX, const double& UAY, const double& UB,
           const double& W, const double& FGRK, const double& AWM);

// The parameters of the Ackers-White integrands besides the time.
struct AwParameters {
    double UAX = 0;   // current along the wave line (m/s)
    double UAY = 0;   // current across the wave line (m/s)
    double UB = 0;    // orbital velocity amplitude at the bed (m/s)
    double W = 0;     // wave angular frequency (rad/s)
    double FGRK = 0;  // mobility ratio FGR/AGR per unit of speed (s/m)
    double AWM = 0;   // Ackers-White exponent m
};

// The Romberg integral RSLT of FN from A to B (NLEV halvings, MEXT columns),
// with its error estimate ERR.
void ROMB2(const INT& NLEV, const double& A, const double& B, AwIntegrand FN,
           const AwParameters& p, const INT& MEXT, double& RSLT, double& ERR);

// Which end of the interval the first trapezoid sum evaluates first. The two
// values are added in either order to the same number; the order matters
// only to an integrand with side effects (console lines, a program stop).
enum class RombergEnds {
    LowerFirst,  // f(lo), then f(up)       (ROMB2)
    UpperFirst,  // f(up), then f(lo)       (the height integration ROMBZ)
};

// Two integrals over the same interval taken together: each point of the
// scheme evaluates both integrands once, and every operation of the scheme
// acts on each of the two as it would on one alone (the same bits as two
// separate integrations).
struct RombergPair {
    double first = 0;
    double second = 0;
};
inline RombergPair operator+(RombergPair a, RombergPair b) { return {a.first + b.first, a.second + b.second}; }
inline RombergPair operator-(RombergPair a, RombergPair b) { return {a.first - b.first, a.second - b.second}; }
inline RombergPair operator*(RombergPair a, double k) { return {a.first * k, a.second * k}; }
inline RombergPair operator*(double k, RombergPair a) { return {k * a.first, k * a.second}; }
inline RombergPair operator/(RombergPair a, double k) { return {a.first / k, a.second / k}; }
inline RombergPair& operator+=(RombergPair& a, RombergPair b) { return a = a + b; }

// The two Ackers-White integrands at time T together: FN7 into `first`, FN8
// into `second`, from one evaluation of the mobility.
RombergPair FN7FN8(const double& T, const double& UAX, const double& UAY, const double& UB,
                   const double& W, const double& FGRK, const double& AWM);

// The integrals of FN7 (first) and FN8 (second) over the same interval
// together, each point's mobility evaluated once: the same values as two
// integrations of FN7 and FN8 by the single form of ROMB2.
void ROMB2(const INT& NLEV, const double& A, const double& B, const AwParameters& p,
           const INT& MEXT, RombergPair& RSLT, RombergPair& ERR);

// Largest table of the scheme: at most 19 halvings and 20 columns.
inline constexpr INT kRombergMax = 20;

// The Romberg scheme shared by ROMB2 and the height integration.
//
// Contract (one fixed arithmetic, so that every user gets the same bits):
//   H = up - lo (negative when up < lo: the integral is then taken in the
//   reverse direction and changes sign; up == lo gives 0).
//   R(1,1) = (f(first end) + f(second end)) * H / 2, the ends in the order
//   `ends`.
//   For N = 1..NLEV: h = H / 2^N; sum = 0, then sum += f(lo + I*h) for
//   I = 1, 3, 5, ..., 2^N - 1 in increasing order; R(N+1,1) = h*sum + R(N,1)/2.
//   For J = 2..MEXT, I = 1..NLEV+2-J, with p = 4^(J-1) (exact):
//   R(I,J) = (p*R(I+1,J-1) - R(I,J-1)) / (p - 1).
//   L = NLEV + 2 - MEXT; result R(L,MEXT);
//   ERR = ((result - R(L-1,MEXT)) + (result - R(L+1,MEXT-1))) / 2.
// The integrand is called 2^NLEV + 1 times, in exactly the order above.
// Preconditions (not checked, as the model's callers stay within them):
// 1 <= NLEV <= 19 and 2 <= MEXT <= NLEV + 1; the estimate ERR needs L >= 2,
// that is MEXT <= NLEV (with MEXT = NLEV + 1 it reads the unused row 0).
// f is any callable taking a double and returning a double (or a
// RombergPair, for two integrals at once). An integrand that can also take
// several points at once (BatchIntegrand) gets the points of one halving in
// groups, in the same order; their values are summed in that order as one
// by one.
template <class F>
concept BatchIntegrand = requires(const F& f, const double* x, double* y) {
    { std::remove_cvref_t<F>::kBatch } -> std::convertible_to<int>;
    f(x, y, 1);
};

template <class Integrand, class Value = std::invoke_result_t<Integrand&, double>>
Value romberg(Integrand&& f, double lo, double up, INT NLEV, INT MEXT, RombergEnds ends,
              Value& ERR) {
    Value R[kRombergMax + 2][kRombergMax + 1] = {};  // R[I][J], 1-based
    const double H = up - lo;
    Value first{}, second{};
    if (ends == RombergEnds::LowerFirst) {
        first = f(lo);
        second = f(up);
    } else {
        first = f(up);
        second = f(lo);
    }
    R[1][1] = (first + second) * H / 2;
    for (INT N = 1; N <= NLEV; ++N) {
        const INT intervals = INT{1} << N;
        const double h = H / intervals;  // a power of two: exact
        Value sum{};
        if constexpr (BatchIntegrand<Integrand>) {
            constexpr int kBatch = std::remove_cvref_t<Integrand>::kBatch;
            double x[kBatch], y[kBatch];
            for (INT I = 1; I <= intervals - 1;) {
                int n = 0;
                for (; n < kBatch && I <= intervals - 1; ++n, I += 2) x[n] = lo + I * h;
                f(x, y, n);
                for (int k = 0; k < n; ++k) sum += y[k];
            }
        } else {
            for (INT I = 1; I <= intervals - 1; I += 2) sum += f(lo + I * h);
        }
        R[N + 1][1] = h * sum + R[N][1] / 2;
    }
    double p = 1;
    for (INT J = 2; J <= MEXT; ++J) {
        p *= 4;  // 4^(J-1), exact
        for (INT I = 1; I <= NLEV + 2 - J; ++I) {
            R[I][J] = (p * R[I + 1][J - 1] - R[I][J - 1]) / (p - 1);
        }
    }
    const INT L = NLEV + 2 - MEXT;
    const Value result = R[L][MEXT];
    ERR = ((result - R[L - 1][MEXT]) + (result - R[L + 1][MEXT - 1])) / 2;
    return result;
}

}  // namespace shoalrun
