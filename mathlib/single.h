// Constants that the model holds in single precision and uses in double
// precision arithmetic: SP(0.142) is the float nearest 0.142, widened.
#pragma once

namespace shr {

constexpr double SP(float f) { return static_cast<double>(f); }

// g = 9.81 m/s2 as the model holds it (9.8100004196167...).
inline constexpr double GRAV_SI = SP(9.81f);

}  // namespace shr
