// The model's number types and constants: the one integer type of run
// numbers, method codes and counts, the one value of pi, and the constants
// that the model holds in single precision and uses in double precision
// arithmetic (SP(0.142) is the float nearest 0.142, widened).
#pragma once

#include <cstdint>
#include <numbers>

namespace shoalrun {

// Run numbers, method codes, loop counts and array lengths of the model.
using INT = std::int32_t;

// pi in double precision.
inline constexpr double kPi = std::numbers::pi;

constexpr double SP(float f) { return static_cast<double>(f); }

// g = 9.81 m/s2 as the model holds it (9.8100004196167...).
inline constexpr double GRAV_SI = SP(9.81f);

}  // namespace shoalrun
