#include "romberg.h"

#include <cmath>

namespace shoalrun {

namespace {

// Instantaneous mobility factor (r - 1)^AWM of the Ackers-White method at
// time T, 0 when the mobility number does not exceed its critical value;
// also the along-wave velocity component ux.
double excessMobility(const double& T, const double& UAX, const double& UAY, const double& UB,
                      const double& W, const double& FGRK, const double& AWM, double& ux) {
    ux = UB * std::cos(W * T) + UAX;  // wave orbital velocity plus current, along the wave line
    const double U = std::sqrt(ux * ux + UAY * UAY);
    const double r = U * FGRK;  // mobility number over its critical value
    if (r <= 1) return 0;
    return std::pow(r - 1, AWM);
}

}  // namespace

double FN7(const double& T, const double& UAX, const double& UAY, const double& UB,
           const double& W, const double& FGRK, const double& AWM) {
    double ux = 0;
    const double m = excessMobility(T, UAX, UAY, UB, W, FGRK, AWM, ux);
    return m == 0 ? 0 : m * ux;
}

double FN8(const double& T, const double& UAX, const double& UAY, const double& UB,
           const double& W, const double& FGRK, const double& AWM) {
    double ux = 0;
    const double m = excessMobility(T, UAX, UAY, UB, W, FGRK, AWM, ux);
    return m == 0 ? 0 : m * UAY;
}

RombergPair FN7FN8(const double& T, const double& UAX, const double& UAY, const double& UB,
                   const double& W, const double& FGRK, const double& AWM) {
    double ux = 0;
    const double m = excessMobility(T, UAX, UAY, UB, W, FGRK, AWM, ux);
    if (m == 0) return {0, 0};
    return {m * ux, m * UAY};
}

void ROMB2(const INT& NLEV, const double& A, const double& B, AwIntegrand FN,
           const AwParameters& p, const INT& MEXT, double& RSLT, double& ERR) {
    RSLT = romberg([&](double t) { return FN(t, p.UAX, p.UAY, p.UB, p.W, p.FGRK, p.AWM); }, A, B,
                   NLEV, MEXT, RombergEnds::LowerFirst, ERR);
}

void ROMB2(const INT& NLEV, const double& A, const double& B, const AwParameters& p,
           const INT& MEXT, RombergPair& RSLT, RombergPair& ERR) {
    RSLT = romberg([&](double t) { return FN7FN8(t, p.UAX, p.UAY, p.UB, p.W, p.FGRK, p.AWM); }, A,
                   B, NLEV, MEXT, RombergEnds::LowerFirst, ERR);
}

}  // namespace shoalrun
