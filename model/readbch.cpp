// READBCH: reads the runs of INDATA, rejects those the model cannot compute,
// and warns when the grain size lies outside the range of the chosen
// transport formula or the Smith method meets waves and a current of
// different directions.
#include "readbch.h"

#include "record.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "record_format.h"
#include "precision.h"
#include "steps.h"
#include "channels.h"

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
    // Both conversions round correctly to the nearest double; from_chars is
    // the quicker. Beyond the range of doubles strtod gives what the model
    // expects: an infinity for an overflow (rejected later as not finite),
    // zero or a subnormal value for an underflow.
    const auto [end, error] = std::from_chars(number, number + length, value);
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

IndataProgress& indataProgress() {
    thread_local IndataProgress progress;
    return progress;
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

namespace {

// The fields of a run in INDATA order, as the messages name them.
constexpr const char* kRunFields[] = {"IRUN", "D",   "U",  "Z", "DIR",  "WHT",  "PER", "WDIR",
                                      "D50",  "RH",  "F",  "RHOS", "RHOW", "IP1", "IP2"};

// The warning on a run dropped for a value that cannot be read: the INDATA
// line and text of the value and the field it was read for, the lines of the
// run, and where reading goes on (the line after the bad value's).
void unreadableValueWarning(const FreeFault& fault, const std::vector<FreeValue>& v,
                            long long linesBefore) {
    const long long line = linesBefore + fault.line;
    const long long first = linesBefore + fault.firstLine;
    const std::size_t k = fault.field < std::size(kRunFields) ? fault.field : 0;
    Rec what(" INDATA LINE ");
    what.A(std::to_string(line)).A(": ").A(shownText(fault.text, fault.length))
        .A(" CANNOT BE READ AS ").A(kRunFields[k])
        .A(v[k].kind == FreeValue::Kind::Integer ? " (AN INTEGER)" : " (A REAL NUMBER)");
    Rec dropped(first == line ? " THE RUN OF LINE " + std::to_string(line)
                              : " THE RUN OF LINES " + std::to_string(first) + " TO " +
                                    std::to_string(line));
    if (k > 0 && v[0].assigned) dropped.A(" (BT#").I(3, v[0].integer).A(")");
    dropped.A(" IS DROPPED; READING GOES ON AT LINE ").A(std::to_string(line + 1));
    warning("unreadable_value", {"", "", " ***WARNING***", what.str(), dropped.str()});
}

}  // namespace

namespace {

// A number as the user would write it, for the rejection messages.
std::string valueText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", v);
    return buf;
}

// Values for which the model is undefined (a divisor of zero, a logarithm of
// zero or less, a negative square root, a sediment that does not sink, or
// numbers that are not finite). Writes the warning and returns false when the
// run has any of them.
// The reason of a rejection: a text, or a function that makes it.
std::string reason(const char* text) { return text; }
template <class MakeText>
std::string reason(const MakeText& make) {
    return make();
}

bool runIsComputable(const RunValues& r, std::vector<std::string>* rejectedFields) {
    std::vector<std::string> problems;
    // Each field in INDATA order: first whether it is a number at all, then
    // whether the model is defined for it. A value that is not finite is
    // named without its value, so that no report holds the text of one.
    // (The message line is built only for a value that has a problem: this
    // check runs for every run of a batch.)
    auto check = [&](const char* name, double v, bool undefined, const auto& why) {
        if (std::isfinite(v) && !undefined) return;
        if (rejectedFields) rejectedFields->push_back(name);
        Rec line(" FOR BT#");
        line.I(3, r.IRUN).A(" ").A(name);
        if (!std::isfinite(v))
            problems.push_back(line.A("  THE VALUE IS NOT A FINITE NUMBER").str());
        else
            problems.push_back(line.A(" = ").A(valueText(v)).A("  ").A(reason(why)).str());
    };
    check("D", r.D, r.D <= 0, "THE WATER DEPTH MUST BE GREATER THAN 0");
    check("U", r.U, r.U < 0, "THE CURRENT SPEED MUST NOT BE NEGATIVE");
    check("Z", r.Z, r.Z <= 0, "THE HEIGHT OF THE CURRENT SPEED ABOVE THE BED MUST BE GREATER THAN 0");
    check("DIR", r.DIR, false, "");
    check("WHT", r.WHT, r.WHT < 0, "THE WAVE HEIGHT MUST NOT BE NEGATIVE");
    check("PER", r.PER, r.WHT > 0 && r.PER <= 0,
          "THE WAVE PERIOD MUST BE GREATER THAN 0 WHEN THERE ARE WAVES");
    check("WDIR", r.WDIR, false, "");
    check("D50", r.D50, r.D50 <= 0, "THE GRAIN SIZE MUST BE GREATER THAN 0");
    check("RH", r.RH, r.RH < 0, "THE BOTTOM ROUGHNESS HEIGHT MUST NOT BE NEGATIVE");
    check("F", r.F, r.F < 0, "THE FRACTION OF SEABED MATERIAL MUST NOT BE NEGATIVE");
    check("RHOS", r.RHOS, std::isfinite(r.RHOW) && r.RHOS <= r.RHOW, [&] {
        return "THE SEDIMENT DENSITY MUST BE GREATER THAN THE FLUID DENSITY RHOW = " +
               valueText(r.RHOW);
    });
    check("RHOW", r.RHOW, r.RHOW <= 0, "THE FLUID DENSITY MUST BE GREATER THAN 0");
    if (problems.empty()) return true;
    std::vector<std::string> message = {"", "", " ***WARNING***"};
    message.insert(message.end(), problems.begin(), problems.end());
    message.push_back(" THE RUN IS NOT COMPUTED");
    for (const auto& l : message) toConsole(l);
    for (const auto& l : message) toOutdata(l);
    noteWarning("run_rejected", message);
    return false;
}

void grainSizeWarning(INT IP1, double D50) {
    // Each threshold is the single-precision value of its decimal, so a grain
    // size typed as exactly that decimal may fall on either side of it.
    auto t18 = [](const char* text) { return Rec().T(18).A(text).str(); };
    auto warn = [](std::initializer_list<std::string> lines) {
        reportWarning("grain_size_outside_range", lines);
    };
    switch (IP1) {
        case 2:
            if (D50 < SP(0.0003f) || D50 > SP(0.0286f))
                warn({"", "", " ***WARNING*** - EINSTEIN-BROWN FORMULA IS BASED ON LABORATORY",
                      t18("EXPERIMENTS USING SEDIMENTS WITH GRAIN SIZES"), t18("OF 0.3 TO 28.6 MM")});
            break;
        case 3:
            if (D50 < SP(0.00018f) || D50 > SP(0.00045f))
                warn({"", "", " ***WARNING*** - BAGNOLD FORMULA IS BASED ON LABORATORY TESTS",
                      t18("WITH GRAIN SIZES BETWEEN 0.18 AND 0.45 MM")});
            break;
        case 4:
            if (D50 < SP(0.0002f))
                warn({"", "", " ***WARNING*** - YALIN FORMULA IS NOT RECOMMENDED FOR USE",
                      t18("WITH SEDIMENTS SMALLER THAN 0.2MM, BASED ON"),
                      t18("THE RESULTS OF SENSITIVITY ANALYSES")});
            break;
        case 5:
            if (D50 < SP(0.00005f) || D50 > SP(0.0291f))
                warn({"", "", " ***WARNING*** - ACKERS-WHITE FORMULA IS BASED ON LABORATORY",
                      t18("EXPERIMENTS USING SEDIMENTS WITH GRAIN SIZES"), t18("OF 0.05 TO 29.1 MM")});
            break;
        case 6:
            if (D50 < SP(0.0000625f))
                warn({"", "", " ***WARNING*** - SMITH (1977) SUSPENDED LOAD METHOD IS NOT INTENDED",
                      t18("FOR SILT: GRAIN SIZES SMALLER THAN 0.0625 MM")});
            break;
        case 7:
            if (D50 > SP(0.00001f))
                warn({"", "",
                      " ***WARNING*** - TARV-GREENBERG METHOD IS NOT INTEND   FOR NON-COHESIVE "
                      "SEDIMENTS"});
            break;
        default:  // method 1, and any code outside 1 to 7, uses Engelund-Hansen
            if (D50 < SP(0.00015f))
                warn({"", "", " ***WARNING*** - ENGELUND-HANSEN FORMULA NOT RECOMMENDED",
                      t18("FOR USE WITH SEDIMENTS SMALLER THAN 0.15 MM")});
            break;
    }
}

}  // namespace

RunAcceptance acceptRun(const RunValues& r, std::vector<std::string>* rejectedFields) {
    if (!runIsComputable(r, rejectedFields)) return RunAcceptance::Rejected;

    // The Smith method needs waves.
    if ((r.IP1 == 6 || r.IP2 == 2) && r.WHT == 0) {
        // The value that the method refuses is the wave height of 0.
        if (rejectedFields) rejectedFields->push_back("WHT");
        const auto lines = {std::string(), std::string(),
                            std::string(" THE SMITH METHOD CANNOT BE USED WITH ONLY CURRENTS   AND NO WAVES")};
        toBoth(lines);
        noteWarning("smith_needs_waves", lines);
        return RunAcceptance::SmithWithoutWaves;
    }

    grainSizeWarning(r.IP1, r.D50);

    // The Smith method takes waves and current along one line.
    if (r.IP2 == 2 || r.IP1 == 6) {
        if (std::tan(r.WDIR * kPi / 180.0) != std::tan(r.DIR * kPi / 180.0)) {
            reportWarning("smith_directions_differ",
                          {" ***WARNING*** - SMITH METHOD ASSUMES WAVES AND CURRENTS ARE IN SAME DIRECTION",
                           Rec(" FOR IRUN = ").I(3, r.IRUN).A(", WAVE DIRECTION IS ").F(12, 7, r.WDIR)
                               .A(" DEGREES TRUE")});
        }
    }
    return RunAcceptance::Accepted;
}

RunValues valuesOf(const RunRecord& r) {
    return RunValues{r.IRUN, r.D,  r.U, r.Z,    r.DIR,  r.WHT, r.PER, r.WDIR,
                     r.D50,  r.RH, r.F, r.RHOS, r.RHOW, r.IP1, r.IP2};
}

void putValues(const RunValues& v, RunRecord& r) {
    r.IRUN = v.IRUN;
    r.D = v.D;
    r.U = v.U;
    r.Z = v.Z;
    r.DIR = v.DIR;
    r.WHT = v.WHT;
    r.PER = v.PER;
    r.WDIR = v.WDIR;
    r.D50 = v.D50;
    r.RH = v.RH;
    r.F = v.F;
    r.RHOS = v.RHOS;
    r.RHOW = v.RHOW;
    r.IP1 = v.IP1;
    r.IP2 = v.IP2;
}

CarriedRoughness& carriedRoughness() {
    thread_local CarriedRoughness source;
    return source;
}

bool READBCH(INT& IRUN, double& D, double& U, double& Z, double& DIR, double& WHT, double& PER,
             double& WDIR, double& D50, double& RH, double& F, double& RHOS, double& RHOW, INT& IP1,
             INT& IP2) {
    using V = FreeValue;
    // The fifteen fields of a run (readFreeForm marks each as not assigned
    // before it reads), kept from run to run.
    thread_local std::vector<FreeValue> v = {
        V::integerField(), V::realField(), V::realField(), V::realField(),    V::realField(),
        V::realField(),    V::realField(), V::realField(), V::realField(),    V::realField(),
        V::realField(),    V::realField(), V::realField(), V::integerField(), V::integerField()};
    IndataProgress& progress = indataProgress();
    FreeFault fault;
    for (;;) {
        int lines = 0;
        const FreeStatus status = indataStream()
                                      ? readFreeForm(*indataStream(), v, &lines, &fault)
                                      : FreeStatus::EndOfFile;
        const long long linesBefore = progress.lines;
        progress.lines += lines;
        if (status == FreeStatus::EndOfFile) {
            // A read error is no end of INDATA: the driver reports it.
            if (indataStream() && indataStream()->bad()) return false;
            toConsole("");
            toConsole("ALL DONE, THANK YOU FOR USING SHOALRUN92.");
            return false;
        }
        if (status == FreeStatus::Unreadable) {
            // Dropped with a warning; reading goes on on the next line.
            unreadableValueWarning(fault, v, linesBefore);
            ++progress.runsDropped;
            continue;
        }
        ++progress.runsTaken;

        // Null values keep what the record holds: the last accepted run's value
        // (the roughness height as its friction step left it).
        auto real = [&](std::size_t k, double old) { return v[k].assigned ? v[k].real : old; };
        auto integer = [&](std::size_t k, INT old) { return v[k].assigned ? v[k].integer : old; };
        CarriedRoughness& carried = carriedRoughness();
        const double roughness = v[9].assigned ? v[9].real
                                 : carried.get  ? carried.get(carried.context)
                                                : RH;
        const RunValues r{integer(0, IRUN), real(1, D),   real(2, U),     real(3, Z),
                          real(4, DIR),     real(5, WHT), real(6, PER),   real(7, WDIR),
                          real(8, D50),     roughness,    real(10, F),    real(11, RHOS),
                          real(12, RHOW),   integer(13, IP1), integer(14, IP2)};

        if (acceptRun(r) != RunAcceptance::Accepted) continue;
        carried.carried = !v[9].assigned;

        IRUN = r.IRUN;
        D = r.D;
        U = r.U;
        Z = r.Z;
        DIR = r.DIR;
        WHT = r.WHT;
        PER = r.PER;
        WDIR = r.WDIR;
        D50 = r.D50;
        RH = r.RH;
        F = r.F;
        RHOS = r.RHOS;
        RHOW = r.RHOW;
        IP1 = r.IP1;
        IP2 = r.IP2;

        return true;
    }
}

}  // namespace shoalrun
