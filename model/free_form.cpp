// The free-form (list-directed) values of INDATA and of the model's small
// parameter files: lines with any of the usual line ends, the number forms of
// a value, r*c repeats, null values and the slash, and how a value's text is
// shown in a message.
#include "free_form.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "number_text.h"

namespace shoalrun {

bool readLine(std::istream& in, std::string& line) {
    using traits = std::char_traits<char>;
    line.clear();
    std::streambuf* sb = in.rdbuf();
    if (sb == nullptr || !in.good()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    bool any = false;
    // Characters are gathered in a small block and appended a block at a time.
    char block[256];
    std::size_t n = 0;
    try {
        for (;;) {
            const traits::int_type c = sb->sbumpc();
            if (traits::eq_int_type(c, traits::eof())) {
                line.append(block, n);
                in.setstate(any ? std::ios::eofbit : (std::ios::eofbit | std::ios::failbit));
                return any;
            }
            any = true;
            const char ch = traits::to_char_type(c);
            if (ch == '\n') break;
            if (ch == '\r') {
                if (traits::eq_int_type(sb->sgetc(), traits::to_int_type('\n'))) sb->sbumpc();
                break;
            }
            if (n == sizeof block) {
                line.append(block, n);
                n = 0;
            }
            block[n++] = ch;
        }
        line.append(block, n);
        return true;
    } catch (const std::exception&) {
        // The file cannot be read on (a folder in its place, a device error)
        // or the line cannot be held: the stream is bad, not at its end.
        line.clear();
        in.setstate(std::ios::badbit);
        return false;
    }
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != b[i]) return false;
    return true;
}

// The repeat count r of r*c: digits only, at least 1. Counts beyond any
// list's length are held at a large value; only the list's length matters.
bool parseRepeat(std::string_view text, std::size_t& r) {
    if (text.empty()) return false;
    r = 0;
    for (char c : text) {
        if (!isDigit(c)) return false;
        if (r < 1000000000) r = r * 10 + static_cast<std::size_t>(c - '0');
    }
    return r > 0;
}

}  // namespace

bool parseFreeInteger(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    if (i == text.size()) return false;
    long long n = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) return false;
        n = n * 10 + (text[i] - '0');
        if (n > 2147483648LL) return false;  // beyond the 32-bit range
    }
    if (!neg && n > 2147483647LL) return false;
    value = static_cast<std::int32_t>(neg ? -n : n);
    return true;
}

bool parseFreeReal(std::string_view text, double& value) {
    std::size_t i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    const std::string_view body = text.substr(i);
    if (equalsNoCase(body, "INF") || equalsNoCase(body, "INFINITY")) {
        value = neg ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (equalsNoCase(body, "NAN")) {
        value = std::nan("");
        return true;
    }
    // Mantissa: digits with at most one decimal point, at least one digit.
    // The number is copied as plain C-locale decimal (the exponent letter
    // made an e), on the stack unless it is very long.
    std::string longNumber;
    char shortNumber[64];
    char* number = shortNumber;
    std::size_t length = 0;
    if (text.size() + 2 > sizeof shortNumber) {
        longNumber.resize(text.size() + 2);
        number = longNumber.data();
    }
    if (neg) number[length++] = '-';
    // The digits as an integer and the number of them after the point, as
    // long as the integer stays exact.
    std::uint64_t mantissa = 0;
    int decimals = 0;
    bool exact = true;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            ++digits;
            if (mantissa >= (std::uint64_t{1} << 53) / 10) exact = false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            if (point) ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        number[length++] = c;
    }
    if (digits == 0) return false;
    // Exponent: E or D (either case), an optional sign, at least one digit.
    int exponent = 0;
    if (i < text.size()) {
        const char e = upper(text[i]);
        if (e != 'E' && e != 'D') return false;
        number[length++] = 'e';
        ++i;
        bool negExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negExponent = text[i] == '-';
            number[length++] = text[i++];
        }
        if (i == text.size()) return false;
        for (; i < text.size(); ++i) {
            if (!isDigit(text[i])) return false;
            if (exponent < 10000) exponent = exponent * 10 + (text[i] - '0');
            number[length++] = text[i];
        }
        if (negExponent) exponent = -exponent;
    }
    number[length] = '\0';
    // An integer below 2^53 times or divided by a power of ten up to 10^22
    // (both exact doubles) is one correctly rounded operation: the nearest
    // double to the decimal, as the conversions below give.
    const int power = exponent - decimals;
    if (exact && power >= -22 && power <= 22) {
        static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double m = static_cast<double>(mantissa);
        value = power < 0 ? m / kTens[-power] : m * kTens[power];
        if (neg) value = -value;
        return true;
    }
    // Both conversions round correctly to the nearest double; fromCharsDouble
    // is the quicker. Beyond the range of doubles strtod gives what the model
    // expects: an infinity for an overflow (rejected later as not finite),
    // zero or a subnormal value for an underflow.
    const auto [end, error] = fromCharsDouble(number, number + length, value);
    if (error != std::errc() || end != number + length) value = std::strtod(number, nullptr);
    return true;
}

FreeStatus readFreeForm(std::istream& in, std::vector<FreeValue>& values, int* linesRead,
                        FreeFault* fault) {
    for (auto& v : values) v.assigned = false;
    int lines = 0;
    int firstLine = 0;  // the line of the list's first item
    auto finish = [&](FreeStatus s) {
        if (linesRead) *linesRead = lines;
        return s;
    };
    // The value that cannot be read: what the caller needs to name it.
    auto unreadable = [&](std::size_t field, std::string_view item) {
        if (fault) {
            fault->field = field;
            fault->length = item.size();
            fault->text.assign(item.substr(0, FreeFault::kTextKept));
            fault->line = lines;
            fault->firstLine = firstLine != 0 ? firstLine : lines;
        }
        return finish(FreeStatus::Unreadable);
    };
    const std::size_t count = values.size();
    std::size_t next = 0;     // index of the next value to take
    bool afterValue = false;  // a value was taken since the last comma
    thread_local std::string line;  // keeps its room from line to line
    while (next < count) {
        if (!readLine(in, line)) return finish(FreeStatus::EndOfFile);
        ++lines;
        const std::size_t n = line.size();
        std::size_t i = 0;
        while (next < count) {
            while (i < n && isBlank(line[i])) ++i;
            if (i >= n) break;  // the line end separates like a blank
            if (firstLine == 0) firstLine = lines;
            const char c = line[i];
            if (c == ',') {
                if (!afterValue) ++next;  // nothing since the last separator: a null value
                afterValue = false;
                ++i;
                continue;
            }
            if (c == '/') return finish(FreeStatus::Complete);
            std::size_t j = i;
            while (j < n && !isBlank(line[j]) && line[j] != ',' && line[j] != '/') ++j;
            const std::string_view token(line.data() + i, j - i);
            i = j;
            std::size_t repeat = 1;
            std::string_view constant = token;
            const std::size_t star = token.find('*');
            if (star != std::string_view::npos) {
                if (!parseRepeat(token.substr(0, star), repeat)) return unreadable(next, token);
                constant = token.substr(star + 1);
            }
            for (std::size_t r = 0; r < repeat && next < count; ++r, ++next) {
                if (constant.empty()) continue;  // r* alone: r null values
                FreeValue& v = values[next];
                const bool ok = v.kind == FreeValue::Kind::Integer
                                    ? parseFreeInteger(constant, v.integer)
                                    : parseFreeReal(constant, v.real);
                if (!ok) return unreadable(next, token);
                v.assigned = true;
            }
            afterValue = true;
        }
    }
    return finish(FreeStatus::Complete);
}

std::string shownText(std::string_view text, std::size_t length) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown = "\"";
    for (std::size_t k = 0; k < text.size() && k < kShownBytes; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        if (c == '"' || c == '\\') {
            shown += '\\';
            shown += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            shown += "\\x";
            shown += kHex[c >> 4];
            shown += kHex[c & 15];
        }
    }
    shown += '"';
    if (length > kShownBytes) shown += "... (" + std::to_string(length) + " CHARACTERS)";
    return shown;
}

}  // namespace shoalrun
