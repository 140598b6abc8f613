// Natural cubic spline interpolation (ICSICU builds, ICSEVU evaluates) and the
// two fixed tables of the Smith (1977) boundary layer.
#pragma once

#include "precision.h"
#include <cstdint>

namespace shoalrun {


// COEF is an LDCOEF x 3 matrix stored column by column: row i (1-based),
// column j (1..3) is COEF[(j - 1) * LDCOEF + (i - 1)]. On interval i,
// S(x) = ((COEF(i,3) d + COEF(i,2)) d + COEF(i,1)) d + YT(i), d = x - XT(i).
// The end rows of the system for the second derivatives are
// 2 s''(XT(1)) + ENDPAR(1) s''(XT(2)) = ENDPAR(2) and
// 2 s''(XT(NT)) + ENDPAR(3) s''(XT(NT-1)) = ENDPAR(4); four zeros give the
// natural spline. IER: 129 LDCOEF < NT-1, 130 NT < 2, 131 abscissae not
// increasing (terminal, COEF incomplete); ICSEVU 33 below / 34 above the table
// (warnings, the end cubic extrapolated). Every code is also written to the
// console by UERTST.
void ICSICU(const double* XT, const double* YT, const INT& NT, const double* ENDPAR, double* COEF,
            const INT& LDCOEF, INT& IER);
void ICSEVU(const double* XT, const double* YT, const INT& NT, const double* COEF,
            const INT& LDCOEF, const double* XE, double* YE, const INT& NE, INT& IER);
// One console line for error code IER raised by routine RNAME ("ICSICU", "ICSEVU").
void UERTST(const INT& IER, const char* RNAME);

// Table A: RK0U0 (0.4 x maximum wave shear velocity / orbital velocity) at
// W*Z0/U0, 28 points. Table B: ZFKS (roughness length / grain roughness) at the
// roughness Reynolds number RSTAR, 14 points. Each spline is built once; the
// evaluation gives exactly what ICSICU + ICSEVU on the table give.
double splineTableA(double x);
double splineTableB(double x);

}  // namespace shoalrun
