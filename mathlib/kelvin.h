// Kelvin functions of the second kind (ker, kei) of integer and real order,
// and the special functions they are built from.
#pragma once

#include "precision.h"
#include <complex>
#include <cstdint>

namespace shoalrun {


// VR = ker, VI = kei at X. KTYPE = 2: real order RORD (an integer RORD goes
// to the integer-order series); otherwise integer order NORD. X below 1e-6
// (single precision) ends the run (fatalStop).
//
// Integer orders: the fixed power series (31 terms of the digamma sum for
// orders 0 and 1, 17 above, 16 in ber and bei), about 2e-7 relative up to
// X = 2.7. Real orders: ker + i kei = exp(-i v pi/2) K_v(X exp(i pi/4)), K
// from Temme's series (|z| < 2) or Steed's continued fraction and the upward
// recurrence in the order; about 1e-14 relative for orders up to 100 and X
// from 1e-3 to 10.
void KELVIN(const INT& KTYPE, const INT& NORD, const double& RORD, const double& X, double& VR,
            double& VI);
void KELVNN(const INT& NORD, const double& X, double& VR, double& VI);
void KELVNR(const double& RORD, const double& X, double& VR, double& VI);
void BERBIN(const INT& NORD, const double& X, double& BER, double& BEI);
void BERBEI(const double& RORD, const double& X, double& BERP, double& BERM, double& BEIP,
            double& BEIM);
void RGAMMA(double& RG, const double& Z);  // RG = 1 / Gamma(Z)
void FACT(double& F, const INT& N);        // F = N!
void PSI(double& P, const INT& N);         // P = digamma(N), N >= 1

// ker + i kei of real order nu (any real, integer orders included) at x > 0,
// as a mantissa pair and a power of two: ker = KR * 2^E2, kei = KI * 2^E2,
// with max(|KR|, |KI|) in [0.5, 1). Values beyond the double range (very high
// order at small argument, ker of order 100 at 1e-3 is about 1e486) stay
// representable this way. KELVNR returns the same values unscaled (infinite
// where they overflow).
void kelvinRealScaled(double nu, double x, double& KR, double& KI, int& E2);
// The ratio (ker + i kei)(x) / (ker + i kei)(xref) of one real order nu,
// computed without overflow: what profiles relative to a reference height
// need, at any order.
void kelvinRatio(double nu, double x, double xref, double& RE, double& IM);

// |a| < |b| eps, decided exactly as std::abs(a) < std::abs(b) * eps decides
// it (the series' and continued fraction's convergence test), mostly
// without square roots.
bool belowRelative(const std::complex<double>& a, const std::complex<double>& b, double eps);

}  // namespace shoalrun
