// The bit pattern of a double, for tests that hold results bit for bit
// (NaNs and signed zeros included, which == does not tell apart).
#pragma once

#include <cstdint>
#include <cstring>

namespace shoalrun::test {

inline std::uint64_t bits(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

}  // namespace shoalrun::test
