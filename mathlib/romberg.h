// Romberg quadrature with a fixed number of interval halvings (NLEV) and
// extrapolation columns (MEXT), no convergence test; and the two Ackers-White
// wave-cycle integrands.
#pragma once

#include <cstdint>

namespace shr {

using INT = std::int32_t;

// Integrand of the wave-cycle Ackers-White method: value at time T.
using AwIntegrand = double (*)(const double& T, const double& UAX, const double& UAY,
                               const double& UB, const double& W, const double& FGRK,
                               const double& AWM);

double FN7(const double& T, const double& UAX, const double& UAY, const double& UB,
           const double& W, const double& FGRK, const double& AWM);
double FN8(const double& T, const double& UAX, const double& UAY, const double& UB,
           const double& W, const double& FGRK, const double& AWM);

void ROMB2(const INT& NLEV, const double& A, const double& B, AwIntegrand FN, const double& UAX,
           const double& UAY, const double& UB, const double& W, const double& FGRK,
           const double& AWM, const INT& MEXT, double& RSLT, double& ERR);

}  // namespace shr
