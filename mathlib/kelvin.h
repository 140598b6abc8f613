// Kelvin functions of the second kind (ker, kei) of integer and real order,
// and the special functions they are built from.
#pragma once

#include <cstdint>

namespace shr {

using INT = std::int32_t;

// VR = ker, VI = kei at X. KTYPE = 2: real order RORD; otherwise integer order
// NORD. X below 1e-6 stops the program (fatalStop).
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

}  // namespace shr
