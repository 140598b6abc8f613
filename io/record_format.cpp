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

// n copies of c at out (none for n <= 0).
char* fill(char* out, int n, char c) {
    if (n <= 0) return out;
    std::memset(out, c, static_cast<std::size_t>(n));
    return out + n;
}
char* stars(char* out, int w) { return fill(out, w, '*'); }
char* copy(char* out, const char* text, std::size_t n) {
    std::memcpy(out, text, n);
    return out + n;
}

// Powers of ten up to 10^19 in 64 bits.
constexpr std::uint64_t kTens64[20] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                       10000000ull, 100000000ull, 1000000000ull, 10000000000ull,
                                       100000000000ull, 1000000000000ull, 10000000000000ull,
                                       100000000000000ull, 1000000000000000ull,
                                       10000000000000000ull, 100000000000000000ull,
                                       1000000000000000000ull, 10000000000000000000ull};

// The two digits of 0 to 99, one pair after the other.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int k = 0; k < 100; ++k) {
            text[2 * k] = static_cast<char>('0' + k / 10);
            text[2 * k + 1] = static_cast<char>('0' + k % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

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

// The binary form of a finite x >= 0: x = m 2^e exactly, with an integer m
// below 2^53 (not normalised for the smallest values; m = 0 for x = 0).
void binaryForm(double ax, std::uint64_t& m, int& e) {
    // (memcpy rather than std::bit_cast, which the WebAssembly toolchain's
    // library lacks.)
    std::uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);  // (the sign bit is 0)
    m = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0) {
        e = -1074;
    } else {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
}

// |x| rounded half away from zero to d decimals, exactly, in integer
// arithmetic: x = m 2^e with an integer m below 2^53, so x 10^d = m 10^d 2^e,
// whose integer part and remainder a 128-bit integer holds for d up to 19.
// `units` is the rounded value in units of 10^-d. False when it does not fit
// 64 bits (or d is larger).
bool roundFixedInteger(double ax, int d, std::uint64_t& units) {
    if (d < 0 || d > 19 || !(ax < 0x1p63)) return false;
    std::uint64_t m = 0;
    int e = 0;
    binaryForm(ax, m, e);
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
    units = static_cast<std::uint64_t>(q);
    return true;
}

#else
bool roundFixedInteger(double, int, std::uint64_t&) { return false; }
#endif

// |x| rounded half away from zero to d decimals, as integer and fraction
// digits, from the long decimal expansion: for the values and decimals the
// integers above cannot hold. (toCharsFixed writes the same exactly rounded
// digits as printf's %.*f, without its arbitrary-precision arithmetic.)
void roundFixedExpanded(double ax, int d, std::string& ip, std::string& fp) {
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
// The n digits go to `digits` (room for 24).
bool roundSignificantInteger(double ax, int n, char* digits, int& e) {
    if (n < 1 || n > 19 || !(ax > 0) || !std::isfinite(ax)) return false;
    std::uint64_t m = 0;  // (not 0: ax > 0)
    int e2 = 0;
    binaryForm(ax, m, e2);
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
        std::to_chars(digits, digits + 24, static_cast<std::uint64_t>(q));
        e = E;
        return true;
    }
    return false;
}

#else
bool roundSignificantInteger(double, int, char*, int&) { return false; }
#endif

// |x| (> 0) rounded half away from zero to n significant digits, from the
// long decimal expansion (where the integers above cannot hold it): the
// digits and the decimal exponent e of the first one (|x| ~ 0.d1d2... *
// 10^(e+1)).
void roundSignificantExpanded(double ax, int n, std::string& digits, int& e) {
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

// The n significant digits of |x| rounded half away from zero, and the
// decimal exponent e of the first one (|x| ~ 0.d1d2... * 10^(e+1)); n zeros
// and e = 0 for x = 0.
class Significant {
public:
    Significant(double ax, int n) {
        if (ax == 0) {
            if (n <= static_cast<int>(sizeof local_)) {
                fill(local_, n, '0');
                digits_ = std::string_view(local_, static_cast<std::size_t>(n > 0 ? n : 0));
            } else {
                large_.assign(static_cast<std::size_t>(n), '0');
                digits_ = large_;
            }
        } else if (roundSignificantInteger(ax, n, local_, e_)) {
            digits_ = std::string_view(local_, static_cast<std::size_t>(n));
        } else {
            roundSignificantExpanded(ax, n, large_, e_);
            digits_ = large_;
        }
    }
    Significant(const Significant&) = delete;  // (the digits may lie in local_)
    Significant& operator=(const Significant&) = delete;
    std::string_view digits() const { return digits_; }
    int exponent() const { return e_; }

private:
    char local_[24];
    std::string large_;
    std::string_view digits_;
    int e_ = 0;
};

// Exponent part of E editing at `out`: E+xx, or +xxx without the letter for
// three-digit exponents; 0 characters when it cannot be written, else 4.
int exponentText(char* out, int e) {
    const int ae = e < 0 ? -e : e;
    const char sign = e < 0 ? '-' : '+';
    if (ae <= 99) {
        out[0] = 'E';
        out[1] = sign;
        out[2] = static_cast<char>('0' + ae / 10);
        out[3] = static_cast<char>('0' + ae % 10);
        return 4;
    }
    if (ae <= 999) {
        out[0] = sign;
        out[1] = static_cast<char>('0' + ae / 100);
        out[2] = static_cast<char>('0' + ae / 10 % 10);
        out[3] = static_cast<char>('0' + ae % 10);
        return 4;
    }
    return 0;
}

// A field's text made by one of the put functions, in room of its own.
template <class Put>
std::string fieldText(int w, Put put) {
    std::string s(fieldRoom(w), ' ');
    s.resize(static_cast<std::size_t>(put(s.data()) - s.data()));
    return s;
}

// Places `text` at position `pos` of `line` (blanks before it where the line
// is shorter, overwriting what stands there), and moves `pos` past it.
void placeText(std::string& line, std::size_t& pos, std::string_view text) {
    if (pos > line.size()) line.append(pos - line.size(), ' ');
    if (pos == line.size()) {
        line.append(text);
    } else {
        const std::size_t over = std::min(text.size(), line.size() - pos);
        line.replace(pos, over, text.data(), over);
        line.append(text.data() + over, text.size() - over);
    }
    pos += text.size();
}

// Places a field made by `put` as placeText does.
template <class Put>
void placeField(std::string& line, std::size_t& pos, int w, Put put) {
    char local[64];
    if (fieldRoom(w) <= sizeof local) {
        const char* end = put(local);
        placeText(line, pos, std::string_view(local, static_cast<std::size_t>(end - local)));
    } else {
        placeText(line, pos, fieldText(w, put));
    }
}

}  // namespace

std::size_t fieldRoom(int w) { return static_cast<std::size_t>(w > 0 ? w : 0) + 4; }

char* putI(char* out, int w, double v) {
    if (!std::isfinite(v)) return stars(out, w);
    const double t = std::trunc(v);
    if (std::fabs(t) >= 1e18) return stars(out, w);
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(t));
    const int n = static_cast<int>(end.ptr - buf);
    if (n > w) return stars(out, w);
    return copy(fill(out, w - n, ' '), buf, static_cast<std::size_t>(n));
}

char* putF(char* out, int w, int d, double v) {
    if (!std::isfinite(v)) return stars(out, w);
    const bool neg = v < 0;
    const double ax = std::fabs(v);
    if (ax >= 1e300) return stars(out, w);
    std::uint64_t units = 0;
    if (roundFixedInteger(ax, d, units)) {
        // [-]ip.fp, written from its last decimal back (the integer part a
        // lone 0 below 1), without that zero when the field is one short.
        int digits = 1;
        while (digits < 20 && units >= kTens64[digits]) ++digits;
        const bool belowOne = digits <= d;
        int n = (neg ? 1 : 0) + (belowOne ? 1 : digits - d) + 1 + d;
        const bool zeroDropped = n > w && belowOne;
        if (zeroDropped) --n;
        if (n > w) return stars(out, w);
        char* const end = out + w;
        char* p = end;
        // n digits of units from its last one back, two at a time.
        const auto digitsBack = [&](int n) {
            for (; n >= 2; n -= 2) {
                p -= 2;
                std::memcpy(p, kDigitPairs.text + 2 * (units % 100), 2);
                units /= 100;
            }
            if (n == 1) {
                *--p = static_cast<char>('0' + units % 10);
                units /= 10;
            }
        };
        digitsBack(d);
        *--p = '.';
        if (!zeroDropped) digitsBack(belowOne ? 1 : digits - d);
        if (neg) *--p = '-';
        fill(out, static_cast<int>(p - out), ' ');
        return end;
    }
    // From the long decimal expansion: for the values and decimals the
    // integers cannot hold (with more integer digits than the field holds:
    // no need to expand them).
    if (ax >= 1.0 && std::log10(ax) > w + 1) return stars(out, w);
    std::string ip, fp;
    roundFixedExpanded(ax, d, ip, fp);
    // [-]ip.fp, without the optional zero before the point when one short.
    int n = (neg ? 1 : 0) + static_cast<int>(ip.size()) + 1 + d;
    const bool zeroDropped = n > w && ip == "0";
    if (zeroDropped) --n;
    if (n > w) return stars(out, w);
    out = fill(out, w - n, ' ');
    if (neg) *out++ = '-';
    if (!zeroDropped) out = copy(out, ip.data(), ip.size());
    *out++ = '.';
    return copy(out, fp.data(), fp.size());
}

char* putE(char* out, int w, int d, double v) {
    if (!std::isfinite(v)) return stars(out, w);
    const bool neg = v < 0;
    const double ax = std::fabs(v);
    const Significant s(ax, d);
    char ex[4];
    if (exponentText(ex, ax == 0 ? 0 : s.exponent() + 1) == 0) return stars(out, w);  // 0.ddd form
    // [-]0.dddE+xx, without the optional zero when one short.
    int n = (neg ? 1 : 0) + 2 + static_cast<int>(s.digits().size()) + 4;
    const bool zeroDropped = n > w;
    if (zeroDropped) --n;
    if (n > w) return stars(out, w);
    out = fill(out, w - n, ' ');
    if (neg) *out++ = '-';
    if (!zeroDropped) *out++ = '0';
    *out++ = '.';
    out = copy(out, s.digits().data(), s.digits().size());
    return copy(out, ex, 4);
}

char* putPE(char* out, int w, int d, double v) {
    if (!std::isfinite(v)) return stars(out, w);
    const bool neg = v < 0;
    const double ax = std::fabs(v);
    const Significant s(ax, d + 1);
    char ex[4];
    if (exponentText(ex, s.exponent()) == 0) return stars(out, w);
    // [-]d.dddE+xx
    const std::string_view digits = s.digits();
    const int n = (neg ? 1 : 0) + static_cast<int>(digits.size()) + 1 + 4;
    if (n > w) return stars(out, w);
    out = fill(out, w - n, ' ');
    if (neg) *out++ = '-';
    out = copy(out, digits.data(), digits.empty() ? 0 : 1);
    *out++ = '.';
    if (!digits.empty()) out = copy(out, digits.data() + 1, digits.size() - 1);
    return copy(out, ex, 4);
}

char* putG(char* out, int w, int d, double v) {
    if (!std::isfinite(v)) return stars(out, w);
    const double ax = std::fabs(v);
    double upper = 1.0;
    for (int i = 0; i < d; ++i) upper *= 10.0;
    if (ax == 0 || ax < 0.1 || ax >= upper) return putE(out, w, d, v);
    // Integer digits k of the unrounded value: 10^(k-1) <= |x| < 10^k (k = 0 below 1).
    int k = 0;
    double p = 1.0;
    while (k < d && ax >= p) {
        ++k;
        p *= 10.0;
    }
    return fill(putF(out, w - 4, d - k, v), 4, ' ');
}

std::string editI(int w, double v) {
    return fieldText(w, [&](char* out) { return putI(out, w, v); });
}
std::string editF(int w, int d, double v) {
    return fieldText(w, [&](char* out) { return putF(out, w, d, v); });
}
std::string editE(int w, int d, double v) {
    return fieldText(w, [&](char* out) { return putE(out, w, d, v); });
}
std::string editPE(int w, int d, double v) {
    return fieldText(w, [&](char* out) { return putPE(out, w, d, v); });
}
std::string editG(int w, int d, double v) {
    return fieldText(w, [&](char* out) { return putG(out, w, d, v); });
}

Rec& Rec::T(int col) {
    pos_ = col > 1 ? static_cast<std::size_t>(col - 1) : 0;
    return *this;
}

Rec& Rec::A(std::string_view text) {
    if (line_.capacity() < 96) line_.reserve(96);  // room for a report line at once
    placeText(line_, pos_, text);
    return *this;
}

Rec& Rec::I(int w, double v) {
    placeField(line_, pos_, w, [&](char* out) { return putI(out, w, v); });
    return *this;
}
Rec& Rec::F(int w, int d, double v) {
    placeField(line_, pos_, w, [&](char* out) { return putF(out, w, d, v); });
    return *this;
}
Rec& Rec::E(int w, int d, double v) {
    placeField(line_, pos_, w, [&](char* out) { return putE(out, w, d, v); });
    return *this;
}
Rec& Rec::PE(int w, int d, double v) {
    placeField(line_, pos_, w, [&](char* out) { return putPE(out, w, d, v); });
    return *this;
}
Rec& Rec::G(int w, int d, double v) {
    placeField(line_, pos_, w, [&](char* out) { return putG(out, w, d, v); });
    return *this;
}

void RecordInto::endLong() {
    longer_ += '\n';
    to_ += longer_;
}

char* RecordInto::at(std::size_t n) {
    if (!long_ && pos_ + n <= kRoom) {
        if (pos_ > end_) std::memset(line_ + end_, ' ', pos_ - end_);
        return line_ + pos_;
    }
    if (!long_) longer_.assign(line_, end_);
    long_ = true;
    return nullptr;
}

RecordInto& RecordInto::longA(std::string_view text) {
    if (!long_) longer_.assign(line_, end_);
    long_ = true;
    placeText(longer_, pos_, text);
    return *this;
}

template <class Put>
RecordInto& RecordInto::field(int w, Put put) {
    if (char* p = at(fieldRoom(w))) {
        placed(static_cast<std::size_t>(put(p) - p));
    } else {
        placeField(longer_, pos_, w, put);
    }
    return *this;
}

RecordInto& RecordInto::I(int w, double v) {
    return field(w, [&](char* out) { return putI(out, w, v); });
}
RecordInto& RecordInto::F(int w, int d, double v) {
    return field(w, [&](char* out) { return putF(out, w, d, v); });
}
RecordInto& RecordInto::E(int w, int d, double v) {
    return field(w, [&](char* out) { return putE(out, w, d, v); });
}
RecordInto& RecordInto::PE(int w, int d, double v) {
    return field(w, [&](char* out) { return putPE(out, w, d, v); });
}
RecordInto& RecordInto::G(int w, int d, double v) {
    return field(w, [&](char* out) { return putG(out, w, d, v); });
}

}  // namespace shoalrun
