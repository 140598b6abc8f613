// Smith (1977) suspended load under waves and a current.
#pragma once

#include <cstdint>

namespace shr {

using INT = std::int32_t;

// Net time-averaged suspended transport SEDV (m3/s per metre of width) in the
// direction of wave propagation. SI arguments; every argument but SEDV holds
// its entry value on return.
void SMITH(double& RHOW, double& RHOS, double& D50, double& F, double& RH, double& FCW,
           double& UA, double& UB, double& PER, double& UCRS, double& PHI100, double& TSUSOFF,
           INT& IP2, double& SEDV);

}  // namespace shr
