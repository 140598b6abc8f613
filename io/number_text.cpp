#include "number_text.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The standard library's floating-point conversions where it has them and
// the portable ones are not asked for.
#if defined(__cpp_lib_to_chars) && !defined(SHOALRUN_PORTABLE_CHARCONV)
#define SHOALRUN_STANDARD_CHARCONV 1
#else
#define SHOALRUN_STANDARD_CHARCONV 0
#endif

namespace shoalrun {
namespace portable {
namespace {

// A non-negative integer in base 10^9, least significant limb first.
class Decimal {
public:
    explicit Decimal(std::uint64_t v) {
        do {
            limbs_.push_back(static_cast<std::uint32_t>(v % kBase));
            v /= kBase;
        } while (v != 0);
    }
    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs_) {
            const std::uint64_t p = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(p % kBase);
            carry = p / kBase;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }
    // Multiplies by base^count, in factors that keep every product in 64 bits.
    void multiplyByPower(std::uint32_t base, int count, std::uint32_t chunk, int chunkCount) {
        for (; count >= chunkCount; count -= chunkCount) multiply(chunk);
        std::uint32_t rest = 1;
        for (; count > 0; --count) rest *= base;
        if (rest != 1) multiply(rest);
    }
    std::string digits() const {
        std::string s = std::to_string(limbs_.back());
        char buf[16];
        for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
            std::snprintf(buf, sizeof buf, "%09u", static_cast<unsigned>(limbs_[i]));
            s += buf;
        }
        return s;
    }

private:
    static constexpr std::uint32_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs_;
};

// The exact value of a finite |x| as decimal digits D (no leading zeros,
// "0" for zero) and the count f of them after the point: |x| = D 10^-f.
// A double is m 2^e with an integer m; for e < 0 that is m 5^-e 10^e.
void exactDecimal(double ax, std::string& digits, int& fraction) {
    if (ax == 0) {
        digits = "0";
        fraction = 0;
        return;
    }
    int ex = 0;
    const double fr = std::frexp(ax, &ex);
    const auto m = static_cast<std::uint64_t>(std::ldexp(fr, 53));  // exact
    const int e = ex - 53;
    Decimal n(m);
    if (e >= 0) {
        n.multiplyByPower(2, e, 1u << 31, 31);
        fraction = 0;
    } else {
        n.multiplyByPower(5, -e, 1220703125u, 13);  // 5^13
        fraction = -e;
    }
    digits = n.digits();
}

// Whether digits cut after `keep` (the digit at `keep` and all after it
// dropped) round up, half to even; `lastKept` is the digit before the cut.
bool roundsUp(const std::string& digits, std::size_t keep, char lastKept) {
    if (keep >= digits.size()) return false;
    const char next = digits[keep];
    if (next != '5') return next > '5';
    for (std::size_t i = keep + 1; i < digits.size(); ++i)
        if (digits[i] != '0') return true;
    return (lastKept - '0') % 2 == 1;
}

std::to_chars_result put(char* first, char* last, const std::string& text) {
    if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

// "inf", "-inf", "nan", "-nan" as std::to_chars writes them.
bool notFinite(double value, std::string& text) {
    if (std::isfinite(value)) return false;
    text = std::signbit(value) ? "-" : "";
    text += std::isnan(value) ? "nan" : "inf";
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithNoCase(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || (*p | 0x20) != *word) return false;
    return true;
}

}  // namespace

std::to_chars_result toCharsFixed(char* first, char* last, double value, int precision) {
    std::string text;
    if (notFinite(value, text)) return put(first, last, text);
    if (precision < 0) precision = 6;
    std::string digits;
    int f = 0;
    exactDecimal(std::fabs(value), digits, f);
    const std::size_t n = digits.size(), fn = static_cast<std::size_t>(f);
    std::string ip = n > fn ? digits.substr(0, n - fn) : "0";
    std::string fp = n > fn ? digits.substr(n - fn) : std::string(fn - n, '0') + digits;
    const auto p = static_cast<std::size_t>(precision);
    if (fp.size() <= p) {
        fp.append(p - fp.size(), '0');
    } else {
        const bool up = roundsUp(fp, p, p > 0 ? fp[p - 1] : ip.back());
        fp.resize(p);
        if (up) {
            std::string all = ip + fp;
            if (incrementDigits(all)) all.insert(all.begin(), '1');
            ip = all.substr(0, all.size() - p);
            fp = all.substr(all.size() - p);
        }
    }
    if (std::signbit(value)) text = "-";
    text += ip;
    if (p > 0) text += "." + fp;
    return put(first, last, text);
}

std::to_chars_result toCharsScientific(char* first, char* last, double value, int precision) {
    std::string text;
    if (notFinite(value, text)) return put(first, last, text);
    if (precision < 0) precision = 6;
    const auto keep = static_cast<std::size_t>(precision) + 1;  // significant digits
    std::string digits;
    int f = 0;
    exactDecimal(std::fabs(value), digits, f);
    int exponent = 0;
    if (digits == "0") {
        digits.assign(keep, '0');
    } else {
        exponent = static_cast<int>(digits.size()) - 1 - f;
        if (digits.size() <= keep) {
            digits.append(keep - digits.size(), '0');
        } else {
            const bool up = roundsUp(digits, keep, digits[keep - 1]);
            digits.resize(keep);
            if (up && incrementDigits(digits)) {  // 9.99.. carried into the next decade
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            }
        }
    }
    if (std::signbit(value)) text = "-";
    text += digits[0];
    if (keep > 1) text += "." + digits.substr(1);
    char ex[16];
    std::snprintf(ex, sizeof ex, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    text += ex;
    return put(first, last, text);
}

std::from_chars_result fromCharsDouble(const char* first, const char* last, double& value) {
    // The pattern std::from_chars takes in the general format: a sign only
    // if negative, digits with an optional point, an optional exponent; or
    // an infinity or NaN. No blanks, no plus sign, no hexadecimal.
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (startsWithNoCase(p, last, "inf") || startsWithNoCase(p, last, "nan")) {
        const bool nan = (*p | 0x20) == 'n';
        p += 3;
        if (!nan && startsWithNoCase(p, last, "inity")) p += 5;
        if (nan && p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        const double v = nan ? std::nan("") : HUGE_VAL;
        value = *first == '-' ? -v : v;
        return {p, std::errc()};
    }
    bool anyDigit = false;
    while (p != last && isDigit(*p)) ++p, anyDigit = true;
    const char* point = nullptr;
    if (p != last && *p == '.') {
        point = p++;
        while (p != last && isDigit(*p)) ++p, anyDigit = true;
    }
    if (!anyDigit) return {first, std::errc::invalid_argument};
    if (p != last && (*p | 0x20) == 'e') {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q)) ++q;
            p = q;
        }
    }
    // strtod reads the point of the C library's locale.
    std::string text(first, p);
    const char localePoint = *std::localeconv()->decimal_point;
    if (point && localePoint != '.') text[static_cast<std::size_t>(point - first)] = localePoint;
    errno = 0;
    const double v = std::strtod(text.c_str(), nullptr);
    // Beyond the largest double, or below half the smallest: out of range.
    // (A subnormal result is a value like any other.)
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {p, std::errc::result_out_of_range};
    value = v;
    return {p, std::errc()};
}

namespace {

// The significant digits (trailing zeros dropped) and the decimal exponent
// of a finite value written in scientific form with `precision` decimals:
// |value| ~ d.ddd x 10^exponent.
struct ScientificParts {
    std::string digits;
    int exponent = 0;
    bool negative = false;
};

ScientificParts scientificParts(double value, int precision) {
    char buf[400];
    const auto r = toCharsScientific(buf, buf + sizeof buf, value, precision);
    ScientificParts parts;
    const char* p = buf;
    if (*p == '-') {
        parts.negative = true;
        ++p;
    }
    const char* end = r.ptr;
    const char* e = std::find(p, end, 'e');
    for (const char* q = p; q < e; ++q)
        if (*q != '.') parts.digits += *q;
    while (parts.digits.size() > 1 && parts.digits.back() == '0') parts.digits.pop_back();
    parts.exponent = std::atoi(std::string(e + 1, end).c_str());
    return parts;
}

std::string scientificText(const ScientificParts& s) {
    std::string out = s.negative ? "-" : "";
    out += s.digits[0];
    if (s.digits.size() > 1) out += "." + s.digits.substr(1);
    const int x = s.exponent < 0 ? -s.exponent : s.exponent;
    out += s.exponent < 0 ? "e-" : "e+";
    if (x < 10) out += '0';
    out += std::to_string(x);
    return out;
}

std::string fixedText(const ScientificParts& s) {
    std::string out = s.negative ? "-" : "";
    const int n = static_cast<int>(s.digits.size());
    if (s.exponent >= 0) {
        if (n <= s.exponent + 1) {
            out += s.digits + std::string(static_cast<std::size_t>(s.exponent + 1 - n), '0');
        } else {
            out += s.digits.substr(0, static_cast<std::size_t>(s.exponent + 1)) + "." +
                   s.digits.substr(static_cast<std::size_t>(s.exponent + 1));
        }
    } else {
        out += "0." + std::string(static_cast<std::size_t>(-s.exponent - 1), '0') + s.digits;
    }
    return out;
}

std::to_chars_result putSpecial(char* first, char* last, double value) {
    if (std::isnan(value)) return put(first, last, std::signbit(value) ? "-nan" : "nan");
    return put(first, last, value < 0 ? "-inf" : "inf");
}

}  // namespace

std::to_chars_result toCharsShortest(char* first, char* last, double value) {
    if (!std::isfinite(value)) return putSpecial(first, last, value);
    if (value == 0) return put(first, last, std::signbit(value) ? "-0" : "0");
    // The fewest significant digits that read back to the same double: the
    // correctly rounded ones of that many digits are the nearest such text.
    ScientificParts parts;
    for (int precision = 0; precision <= 16; ++precision) {
        char buf[400];
        const auto r = toCharsScientific(buf, buf + sizeof buf, value, precision);
        double back = 0;
        fromCharsDouble(buf, r.ptr, back);
        if (back == value || precision == 16) {
            parts = scientificParts(value, precision);
            break;
        }
    }
    const std::string fixed = fixedText(parts), scientific = scientificText(parts);
    if (scientific.size() < fixed.size()) return put(first, last, scientific);
    // A whole number written in fixed form is written exactly (its digits
    // beyond the shortest ones are those of the double, not zeros).
    if (parts.exponent + 1 > static_cast<int>(parts.digits.size()))
        return toCharsFixed(first, last, value, 0);
    return put(first, last, fixed);
}

std::to_chars_result toCharsGeneral(char* first, char* last, double value, int precision) {
    if (!std::isfinite(value)) return putSpecial(first, last, value);
    const int p = precision == 0 ? 1 : precision;
    // printf's %g: the exponent X of the value rounded to P digits decides:
    // fixed with P - 1 - X decimals where P > X >= -4, else scientific;
    // trailing zeros dropped either way.
    ScientificParts parts = scientificParts(value, p - 1);
    if (value == 0) parts.exponent = 0;
    if (p > parts.exponent && parts.exponent >= -4) {
        if (value == 0) return put(first, last, std::signbit(value) ? "-0" : "0");
        return put(first, last, fixedText(parts));
    }
    return put(first, last, scientificText(parts));
}

}  // namespace portable

#if SHOALRUN_STANDARD_CHARCONV
std::to_chars_result toCharsFixed(char* first, char* last, double value, int precision) {
    return std::to_chars(first, last, value, std::chars_format::fixed, precision);
}
std::to_chars_result toCharsScientific(char* first, char* last, double value, int precision) {
    return std::to_chars(first, last, value, std::chars_format::scientific, precision);
}
std::from_chars_result fromCharsDouble(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
std::to_chars_result toCharsShortest(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
std::to_chars_result toCharsGeneral(char* first, char* last, double value, int precision) {
    return std::to_chars(first, last, value, std::chars_format::general, precision);
}
#else
std::to_chars_result toCharsFixed(char* first, char* last, double value, int precision) {
    return portable::toCharsFixed(first, last, value, precision);
}
std::to_chars_result toCharsScientific(char* first, char* last, double value, int precision) {
    return portable::toCharsScientific(first, last, value, precision);
}
std::from_chars_result fromCharsDouble(const char* first, const char* last, double& value) {
    return portable::fromCharsDouble(first, last, value);
}
std::to_chars_result toCharsShortest(char* first, char* last, double value) {
    return portable::toCharsShortest(first, last, value);
}
std::to_chars_result toCharsGeneral(char* first, char* last, double value, int precision) {
    return portable::toCharsGeneral(first, last, value, precision);
}
#endif

bool incrementDigits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    return true;
}

}  // namespace shoalrun
