#include "record_format.h"

#include "number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace shoalrun {
namespace {

std::string stars(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 0), '*'); }

std::string padLeft(const std::string& s, int w) {
    if (static_cast<int>(s.size()) >= w) return s;
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Enough extra digits that the digit after the rounding place is that of the
// exact binary value: no double lies closer than 1e-60 relative to a decimal tie
// without being on it.
constexpr int kGuard = 60;

// The exact roundings in integer arithmetic below take 128-bit integers,
// which GCC and Clang give beyond standard C++; without them (or with
// SHOALRUN_DECIMAL_EXPANSION_ONLY defined, as a test does) every field takes
// the long decimal expansion, with the same digits.
#if defined(__SIZEOF_INT128__) && !defined(SHOALRUN_DECIMAL_EXPANSION_ONLY)
#define SHOALRUN_ROUND_IN_128_BITS 1
#else
#define SHOALRUN_ROUND_IN_128_BITS 0
#endif
#if SHOALRUN_ROUND_IN_128_BITS

// Powers of ten up to 10^38 as 128-bit integers.
__extension__ typedef unsigned __int128 u128;
struct Tens128 {
    u128 p[39];
    constexpr Tens128() : p() {
        p[0] = 1;
        for (int i = 1; i < 39; ++i) p[i] = p[i - 1] * 10;
    }
};
constexpr Tens128 kTens128;

// |x| rounded half away from zero to d decimals, exactly, in integer
// arithmetic: x = m 2^e with an integer m below 2^53, so x 10^d = m 10^d 2^e,
// whose integer part and remainder a 128-bit integer holds for d up to 19.
// False when the rounded value does not fit 64 bits (or d is larger).
bool roundFixedInteger(double ax, int d, std::string& ip, std::string& fp) {
    if (d < 0 || d > 19 || !(ax < 0x1p63)) return false;
    int ex = 0;
    const double fr = std::frexp(ax, &ex);  // ax = fr 2^ex, 0.5 <= fr < 1 (or ax = 0)
    const auto m = static_cast<std::uint64_t>(std::ldexp(fr, 53));  // exact
    const int e = ex - 53;
    u128 q = 0;
    if (e >= 0) {
        q = static_cast<u128>(m << e) * kTens128.p[d];  // ax < 2^63: m 2^e is an exact integer
    } else {
        const u128 n = static_cast<u128>(m) * kTens128.p[d];  // below 2^117
        const int sh = -e;
        if (sh < 128) {
            q = n >> sh;
            const u128 rest = n - (q << sh);
            if (rest >= (static_cast<u128>(1) << (sh - 1))) ++q;  // half or more: away from zero
        }
        // (sh >= 128: n < 2^117 is below half a unit, q = 0.)
    }
    if (q >> 64) return false;
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(q));
    const std::size_t len = static_cast<std::size_t>(end.ptr - buf);
    const std::size_t dd = static_cast<std::size_t>(d);
    if (len <= dd) {
        ip.assign(1, '0');
        fp.assign(dd - len, '0');
        fp.append(buf, len);
    } else {
        ip.assign(buf, len - dd);
        fp.assign(buf + (len - dd), dd);
    }
    return true;
}

#else
bool roundFixedInteger(double, int, std::string&, std::string&) { return false; }
#endif

// |x| rounded half away from zero to d decimals, as integer and fraction digits.
// (toCharsFixed writes the same exactly rounded digits as printf's %.*f,
// without its arbitrary-precision arithmetic.)
void roundFixed(double ax, int d, std::string& ip, std::string& fp) {
    if (roundFixedInteger(ax, d, ip, fp)) return;
    // 309 integer digits at most, the point, the decimals and the guard digits.
    char local[512];
    std::vector<char> large;
    const std::size_t need = static_cast<std::size_t>(400 + d + kGuard);
    if (need > sizeof local) large.resize(need);
    char* const buf = need > sizeof local ? large.data() : local;
    const auto end = toCharsFixed(buf, buf + need - 1, ax, d + kGuard);
    *end.ptr = '\0';
    const char* s = buf;
    const char* dot = std::strchr(s, '.');
    ip.assign(s, dot);
    fp.assign(dot + 1, dot + 1 + d);
    const bool up = dot[1 + d] >= '5';
    if (up) {
        std::string all = ip + fp;
        if (incrementDigits(all)) all.insert(all.begin(), '1');
        ip = all.substr(0, all.size() - static_cast<std::size_t>(d));
        fp = all.substr(all.size() - static_cast<std::size_t>(d));
    }
}

#if SHOALRUN_ROUND_IN_128_BITS
// |x| (> 0) rounded half away from zero to n significant digits, exactly,
// in integer arithmetic: with x = m 2^e2 and the decimal exponent E of its
// first digit, x 10^(n-1-E) is a fraction num / den of 128-bit integers
// whose quotient holds the n digits and whose remainder decides the
// rounding. False where the integers would not hold it (very small or very
// large x, or n beyond 19).
bool roundSignificantInteger(double ax, int n, std::string& digits, int& e) {
    if (n < 1 || n > 19 || !(ax > 0) || !std::isfinite(ax)) return false;
    int ex = 0;
    const double fr = std::frexp(ax, &ex);
    std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(fr, 53));  // exact, not 0
    int e2 = ex - 53;
    const int zeros = std::countr_zero(m);
    m >>= zeros;
    e2 += zeros;
    const u128 all = ~static_cast<u128>(0);
    int E = static_cast<int>(std::floor(std::log10(ax)));  // corrected below if one off
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int p = n - 1 - E;
        u128 num = m, den = 1;
        if (e2 >= 0) {
            if (e2 > 70) return false;
            num <<= e2;
        } else {
            if (-e2 > 126) return false;
            den <<= -e2;
        }
        if (p >= 0) {
            if (p > 38 || num > all / kTens128.p[p]) return false;
            num *= kTens128.p[p];
        } else {
            if (-p > 38 || den > all / kTens128.p[-p]) return false;
            den *= kTens128.p[-p];
        }
        u128 q = num / den;
        const u128 rest = num - q * den;
        if (q < kTens128.p[n - 1]) {
            --E;
            continue;
        }
        if (q >= kTens128.p[n]) {
            ++E;
            continue;
        }
        if (rest >= den - rest) ++q;  // half or more: away from zero
        if (q == kTens128.p[n]) {     // 9.99.. carried into the next decade
            q = kTens128.p[n - 1];
            ++E;
        }
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(q));
        digits.assign(buf, end.ptr);
        e = E;
        return true;
    }
    return false;
}

#else
bool roundSignificantInteger(double, int, std::string&, int&) { return false; }
#endif

// |x| (> 0) rounded half away from zero to n significant digits: the digits and
// the decimal exponent e of the first one (|x| ~ 0.d1d2... * 10^(e+1)).
void roundSignificant(double ax, int n, std::string& digits, int& e) {
    if (roundSignificantInteger(ax, n, digits, e)) return;
    char buf[128];
    const auto end = toCharsScientific(buf, buf + sizeof buf - 1, ax, n - 1 + kGuard);
    *end.ptr = '\0';
    std::string mant;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') mant.push_back(*p);
    e = std::atoi(p + 1);
    digits = mant.substr(0, static_cast<std::size_t>(n));
    if (mant[static_cast<std::size_t>(n)] >= '5') {
        if (incrementDigits(digits)) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++e;
        }
    }
}

// Exponent part of E editing: E+xx, or +xxx without the letter for three-digit
// exponents; empty when it cannot be written.
std::string exponentText(int e) {
    char buf[16];
    int ae = e < 0 ? -e : e;
    if (ae <= 99) {
        std::snprintf(buf, sizeof buf, "E%c%02d", e < 0 ? '-' : '+', ae);
    } else if (ae <= 999) {
        std::snprintf(buf, sizeof buf, "%c%03d", e < 0 ? '-' : '+', ae);
    } else {
        return {};
    }
    return buf;
}

}  // namespace

std::string editI(int w, double v) {
    if (!std::isfinite(v)) return stars(w);
    const double t = std::trunc(v);
    if (std::fabs(t) >= 1e18) return stars(w);
    const long long n = static_cast<long long>(t);
    const std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) > w) return stars(w);
    return padLeft(s, w);
}

std::string editF(int w, int d, double v) {
    if (!std::isfinite(v)) return stars(w);
    const bool neg = v < 0;
    const double ax = std::fabs(v);
    if (ax >= 1e300 || (ax >= 1.0 && std::log10(ax) > w + 1)) return stars(w);
    std::string ip, fp;
    roundFixed(ax, d, ip, fp);
    std::string body = ip + "." + fp;
    if (neg) body.insert(body.begin(), '-');
    if (static_cast<int>(body.size()) <= w) return padLeft(body, w);
    if (ip == "0") {  // drop the optional zero before the point
        body = "." + fp;
        if (neg) body.insert(body.begin(), '-');
        if (static_cast<int>(body.size()) <= w) return padLeft(body, w);
    }
    return stars(w);
}

std::string editE(int w, int d, double v) {
    if (!std::isfinite(v)) return stars(w);
    const bool neg = v < 0;
    const double ax = std::fabs(v);
    std::string digits;
    int e = 0;
    if (ax == 0) {
        digits.assign(static_cast<std::size_t>(d), '0');
    } else {
        roundSignificant(ax, d, digits, e);
        e += 1;  // 0.ddd form
    }
    const std::string ex = exponentText(e);
    if (ex.empty()) return stars(w);
    std::string body = std::string(neg ? "-" : "") + "0." + digits + ex;
    if (static_cast<int>(body.size()) <= w) return padLeft(body, w);
    body = std::string(neg ? "-" : "") + "." + digits + ex;
    if (static_cast<int>(body.size()) <= w) return padLeft(body, w);
    return stars(w);
}

std::string editPE(int w, int d, double v) {
    if (!std::isfinite(v)) return stars(w);
    const bool neg = v < 0;
    const double ax = std::fabs(v);
    std::string digits;
    int e = 0;
    if (ax == 0) {
        digits.assign(static_cast<std::size_t>(d + 1), '0');
    } else {
        roundSignificant(ax, d + 1, digits, e);
    }
    const std::string ex = exponentText(e);
    if (ex.empty()) return stars(w);
    std::string body = std::string(neg ? "-" : "") + digits.substr(0, 1) + "." + digits.substr(1) + ex;
    if (static_cast<int>(body.size()) <= w) return padLeft(body, w);
    return stars(w);
}

std::string editG(int w, int d, double v) {
    if (!std::isfinite(v)) return stars(w);
    const double ax = std::fabs(v);
    double upper = 1.0;
    for (int i = 0; i < d; ++i) upper *= 10.0;
    if (ax == 0 || ax < 0.1 || ax >= upper) return editE(w, d, v);
    // Integer digits k of the unrounded value: 10^(k-1) <= |x| < 10^k (k = 0 below 1).
    int k = 0;
    double p = 1.0;
    while (k < d && ax >= p) {
        ++k;
        p *= 10.0;
    }
    return editF(w - 4, d - k, v) + "    ";
}

Rec& Rec::T(int col) {
    pos_ = col > 1 ? static_cast<std::size_t>(col - 1) : 0;
    return *this;
}

Rec& Rec::A(std::string_view text) {
    if (line_.capacity() < 96) line_.reserve(96);  // room for a report line at once
    if (pos_ > line_.size()) line_.append(pos_ - line_.size(), ' ');
    // Overwrites what stands from the current column on, then extends the line.
    const std::size_t over = std::min(text.size(), line_.size() - pos_);
    line_.replace(pos_, over, text.data(), over);
    line_.append(text.data() + over, text.size() - over);
    pos_ += text.size();
    return *this;
}

}  // namespace shoalrun
