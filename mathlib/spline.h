// Natural cubic spline interpolation (ICSICU builds, ICSEVU evaluates) and the
// two fixed tables of the Smith (1977) boundary layer.
#pragma once

#include <cstdint>

namespace shr {

using INT = std::int32_t;

// COEF is an LDCOEF x 3 matrix stored column by column: row i (1-based),
// column j (1..3) is COEF[(j - 1) * LDCOEF + (i - 1)].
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

}  // namespace shr
