// Doubles of every kind with the text C++ std::to_chars gives them without
// a format (the shortest that reads back, plain or with an exponent): the
// layout the page's number text must match. One line per value: its 64 bits
// in hexadecimal and the text.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

int main() {
    std::mt19937_64 rng(20270102);
    auto print = [](double v) {
        char text[64];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        std::printf("%016llx %.*s\n", static_cast<unsigned long long>(bits), static_cast<int>(end - text), text);
    };
    const double special[] = {0.0, -0.0, 1.0, 1e5, 1e-5, 1e-4, 0.001, 1e21, 1e22, 1e-7, 1e-6,
                              99999.0, 100000.0, 120000.0, 1234567.0, 12000000.0, 0.00012,
                              9007199254740992.0, 9007199254740993.0, 1e23,
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (double v : special) print(v);
    for (int i = 0; i < 60000; ++i) {
        double v = 0;
        switch (i % 3) {
            case 0: {  // any bit pattern
                const std::uint64_t bits = rng();
                std::memcpy(&v, &bits, sizeof v);
                if (!std::isfinite(v)) continue;
                break;
            }
            case 1:  // the magnitudes of a model's results
                v = std::ldexp(static_cast<double>(rng() >> 11), -53) * std::pow(10.0, static_cast<int>(rng() % 50) - 25);
                break;
            default:  // short decimals and whole numbers, signed
                v = static_cast<double>(rng() % 2000000) * std::pow(10.0, static_cast<int>(rng() % 16) - 8);
                if (rng() % 2) v = -v;
        }
        print(v);
    }
    return 0;
}
