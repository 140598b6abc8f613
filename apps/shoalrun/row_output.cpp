#include "row_output.h"

#include <charconv>
#include <cmath>

#include "number_text.h"
#include "shoalrun/fields.h"

namespace shoalrun {

void appendNumber(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    char buf[32];
    const auto r = toCharsShortest(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

namespace {

void appendInteger(std::string& out, long long value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// The JSON form of a number: null where it is not finite; a negative zero
// as -0.0, which readers that take -0 as the integer 0 keep negative.
void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Negative zero compares equal to 0, so only the sign bit tells it apart.
    if (value == 0 && std::signbit(value)) {
        out += "-0.0";
        return;
    }
    appendNumber(out, value);
}

// The length of the well-formed UTF-8 sequence starting at s[i], 0 where
// there is none: a lead byte C2-F4, then continuation bytes 80-BF, with the
// second byte narrowed after E0 (no overlong form), ED (no surrogate), F0 (no
// overlong form) and F4 (nothing above U+10FFFF).
std::size_t utf8Length(const std::string& s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    }
    if (n == 0 || i + n > s.size()) return 0;
    const auto second = static_cast<unsigned char>(s[i + 1]);
    if (second < low || second > high) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// Text results are excepted, so they are written even for a run without a computed result.
bool isResultNumber(const FieldInfo& f) {
    return f.kind == FieldInfo::Kind::Result && f.type != FieldInfo::Type::Text;
}

}  // namespace

std::uint64_t noValueBit(const FieldInfo& field) {
    const auto k = static_cast<std::size_t>(&field - fields().data());
    return k < 64 && field.kind == FieldInfo::Kind::Input ? std::uint64_t{1} << k : 0;
}

// Quotes only where needed: a "b" becomes "a ""b""", which CsvRunReader::readRecord() turns back
// into the same text.
void appendCsvCell(std::string& out, const std::string& text) {
    bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ' ||
                                   text.front() == '\t' || text.back() == '\t');
    for (char c : text)
        if (c == ',' || c == '"' || c == '\n' || c == '\r') quote = true;
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void appendJsonString(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            // Each continue goes on with the for loop, past the range tests below the switch.
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t n = utf8Length(text, i)) {
            out.append(text, i, n);
            // The loop itself steps over one byte, so only the remaining n - 1 are added.
            i += n - 1;
        } else {
            // A byte that begins no UTF-8 character: the Latin-1 character.
            out += static_cast<char>(0xC0 | (c >> 6));
            // For 0xE9 the two bytes are 0xC3 and 0xA9.
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out += '"';
}

std::string csvHeader(const std::vector<std::string>& extraNames) {
    std::string h = "line";
    for (const auto& n : extraNames) {
        h += ',';
        appendCsvCell(h, n);
    }
    for (const auto& f : fields()) {
        h += ',';
        // Field names go in unquoted here and unescaped as JSON keys, so they must hold no comma,
        // quote or backslash.
        h += f.name;
    }
    h += '\n';
    return h;
}

void appendRow(std::string& out, RowFormat format, const InputRow& row,
               const std::vector<std::string>& extraNames, const std::vector<std::string>& extras,
               const RunResult& result) {
    const bool computed = result.status == RunStatus::Computed;
    if (format == RowFormat::Csv) {
        appendInteger(out, row.line);
        for (const auto& e : extras) {
            out += ',';
            appendCsvCell(out, e);
        }
        for (const auto& f : fields()) {
            out += ',';
            if (f.type == FieldInfo::Type::Text) {
                appendCsvCell(out, f.text(row.input, result));
            } else if ((!computed && isResultNumber(f)) || (row.noValue & noValueBit(f)) != 0) {
                // no value: an empty cell
            } else if (f.type == FieldInfo::Type::Real) {
                // A value that is not a number (a quantity the run's path does
                // not compute) is an empty cell, as a CSV reader takes a gap.
                const double v = f.number(row.input, result);
                if (!std::isnan(v)) appendNumber(out, v);
            } else {
                appendInteger(out, static_cast<long long>(f.number(row.input, result)));
            }
        }
        out += '\n';
        return;
    }
    out += "{\"line\":";
    appendInteger(out, row.line);
    if (!extraNames.empty()) {
        out += ",\"extra\":{";
        for (std::size_t k = 0; k < extraNames.size(); ++k) {
            if (k) out += ',';
            appendJsonString(out, extraNames[k]);
            out += ':';
            appendJsonString(out, k < extras.size() ? extras[k] : std::string());
        }
        out += '}';
    }
    for (const auto& f : fields()) {
        out += ",\"";
        out += f.name;
        out += "\":";
        if (f.type == FieldInfo::Type::Text) {
            appendJsonString(out, f.text(row.input, result));
        } else if ((!computed && isResultNumber(f)) || (row.noValue & noValueBit(f)) != 0) {
            out += "null";
        } else if (f.type == FieldInfo::Type::Real) {
            appendJsonNumber(out, f.number(row.input, result));
        } else if (f.type == FieldInfo::Type::Boolean) {
            out += f.number(row.input, result) != 0 ? "true" : "false";
        } else {
            appendInteger(out, static_cast<long long>(f.number(row.input, result)));
        }
    }
    out += "}\n";
}

}  // namespace shoalrun
