// The record formatter: a table of fields worked out by hand from the edit
// notation, and a comparison with gfortran's formatted output (round mode
// 'compatible', half away from zero) over many values for F, E, 1PE and I.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "record_format.h"

namespace shoalrun {
namespace {

struct FieldCase {
    char kind;  // 'F', 'E', 'P' (1PE), 'G', 'I'
    int w, d;
    double v;
    const char* want;
};

std::string edit(const FieldCase& c) {
    switch (c.kind) {
        case 'F': return editF(c.w, c.d, c.v);
        case 'E': return editE(c.w, c.d, c.v);
        case 'P': return editPE(c.w, c.d, c.v);
        case 'G': return editG(c.w, c.d, c.v);
        default: return editI(c.w, c.v);
    }
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(EditFields, HandCheckedTable) {
    const FieldCase cases[] = {
        // No room for the leading zero.
        {'F', 6, 5, 0.0005, ".00050"},
        {'F', 7, 5, 0.0005, "0.00050"},
        {'F', 6, 5, 0.0, ".00000"},
        // A negative value that rounds to zero keeps its sign.
        {'F', 5, 2, -0.001, "-0.00"},
        {'F', 7, 2, -0.004, "  -0.00"},
        // Half away from zero on the exact binary value: 0.125 and 0.375 are
        // exact ties, 2.675 and 0.015 lie just below their ties, 0.005 and
        // 1.00005 just above.
        {'F', 5, 2, 0.125, " 0.13"},
        {'F', 5, 2, 0.375, " 0.38"},
        {'F', 5, 2, -0.125, "-0.13"},
        {'F', 5, 2, 2.675, " 2.67"},
        {'F', 7, 2, 0.015, "   0.01"},
        {'F', 7, 2, 0.005, "   0.01"},
        {'F', 8, 4, 1.00005, "  1.0001"},
        {'F', 7, 2, 99.995, " 100.00"},  // 99.99500000000000455 is above the tie
        {'F', 7, 2, 999.999, "1000.00"},
        {'F', 7, 1, 2650.0, " 2650.0"},
        {'F', 4, 0, 2.5, "  3."},
        // Fields that cannot hold the value.
        {'F', 11, 7, 1000.0, "***********"},
        {'F', 11, 7, 999.99999999, "***********"},  // rounds up to 1000.0000000
        {'F', 11, 7, 999.9999999, "999.9999999"},
        {'F', 6, 5, 1.0, "******"},
        {'F', 6, 5, -0.0005, "******"},
        {'F', 7, 2, 1e300, "*******"},
        {'F', 7, 2, kInf, "*******"},
        {'F', 7, 2, -kInf, "*******"},
        {'F', 7, 2, kNaN, "*******"},
        // E: 0.ddd mantissa, exponent sign and two digits; leading zero only
        // with room; three-digit exponents drop the letter.
        {'E', 12, 4, 0.00001234, "  0.1234E-04"},
        {'E', 10, 4, 0.00001234, "0.1234E-04"},
        {'E', 9, 4, 0.00001234, ".1234E-04"},
        {'E', 8, 4, 0.00001234, "********"},
        {'E', 12, 4, 0.0, "  0.0000E+00"},
        {'E', 12, 4, -1234.5, " -0.1235E+04"},
        {'E', 12, 4, 0.99995, "  0.1000E+01"},  // 0.99995000000000000551 rounds up a decade
        {'E', 12, 4, 1e120, "  0.1000+121"},
        {'E', 12, 4, 1e-120, "  0.1000-119"},
        {'E', 12, 4, kNaN, "************"},
        // 1PE: one digit before the point.
        {'P', 8, 2, 123.0, "1.23E+02"},
        {'P', 8, 2, 0.0, "0.00E+00"},
        {'P', 8, 2, 0.001235, "1.23E-03"},  // 0.00123499999999999998668 is below the tie
        {'P', 8, 2, 9.995, "9.99E+00"},    // 9.9949999999999992184 is below it
        {'P', 8, 2, 9.996, "1.00E+01"},
        {'P', 8, 2, -1.0, "********"},
        {'P', 9, 2, -1.0, "-1.00E+00"},
        // G: F in w-4 columns plus four blanks from 0.1 up to (not including)
        // 10^d, with the decade of the unrounded value; E outside, zero too.
        {'G', 12, 4, 0.0, "  0.0000E+00"},
        {'G', 12, 4, 0.99999, "  1.0000    "},
        {'G', 12, 4, 9999.7, "  10000.    "},
        {'G', 12, 4, 0.1234, "  0.1234    "},
        {'G', 12, 4, 0.00001234, "  0.1234E-04"},
        {'G', 12, 4, 0.1, "  0.1000    "},
        {'G', 12, 4, 0.09999, "  0.9999E-01"},
        {'G', 12, 4, 1234.5, "   1235.    "},
        {'G', 12, 4, 12.345, "   12.35    "},  // 12.34500000000000064 is above the tie
        {'G', 12, 4, 9.995, "   9.995    "},
        {'G', 12, 4, 10000.0, "  0.1000E+05"},
        {'G', 12, 4, -0.5, " -0.5000    "},
        {'G', 12, 4, -2.0e-7, " -0.2000E-06"},
        {'G', 12, 4, kInf, "************"},
        // I: reals are truncated toward zero.
        {'I', 5, 0, 123.9, "  123"},
        {'I', 5, 0, -45.6, "  -45"},
        {'I', 3, 0, -0.7, "  0"},
        {'I', 3, 0, 999.0, "999"},
        {'I', 3, 0, 1000.0, "***"},
        {'I', 3, 0, -99.9, "-99"},
        {'I', 3, 0, -100.0, "***"},
        {'I', 9, 0, 1.0, "        1"},
        {'I', 5, 0, kNaN, "*****"},
        {'I', 5, 0, 1e30, "*****"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(edit(c), c.want) << c.kind << c.w << '.' << c.d << " of " << c.v;
    }
}

TEST(EditRecord, ColumnsAndPieces) {
    EXPECT_EQ(Rec().T(11).A("WATER DEPTH =").F(7, 2, 10.0).A(" M").str(),
              "          WATER DEPTH =  10.00 M");
    // Pieces follow each other; T can move back and overwrite.
    EXPECT_EQ(Rec("ABC").T(2).A("Z").str(), "AZC");
    EXPECT_EQ(Rec("AB").T(5).A("C").str(), "AB  C");
    // A record ends with its last written character: a T alone adds nothing,
    // and trailing blanks of a text are kept.
    EXPECT_EQ(Rec("AB").T(20).str(), "AB");
    EXPECT_EQ(Rec(" ***WARNING*** ").str(), " ***WARNING*** ");
    EXPECT_EQ(Rec().str(), "");
    EXPECT_EQ(Rec().T(1).A("X").str(), "X");
    EXPECT_EQ(Rec(" FOR BT#").I(3, 7).A(" UA/UB>1.0").str(), " FOR BT#  7 UA/UB>1.0");
}

TEST(EditRecord, RecordsWrittenOntoATextAreThoseOfRec) {
    // The same pieces through Rec and straight onto the end of a text that
    // holds something already: the text gets Rec's record and a line end.
    // Columns back and forth, a blank-padded gap, fields of every kind, and
    // records longer than the room on the stack (255 characters), which go
    // on in a string of their own from any piece.
    const std::string longText(300, 'x');
    struct Pieces {
        const char* what;
        void (*rec)(Rec&);
        void (*into)(RecordInto&);
    };
    const Pieces cases[] = {
        {"columns and a field", [](Rec& r) { r.T(11).A("WATER DEPTH =").F(7, 2, 10.0).A(" M"); },
         [](RecordInto& r) { r.T(11).A("WATER DEPTH =").F(7, 2, 10.0).A(" M"); }},
        {"back over what stands", [](Rec& r) { r.A("ABCDEFG").T(3).A("zz").T(10).I(3, 7); },
         [](RecordInto& r) { r.A("ABCDEFG").T(3).A("zz").T(10).I(3, 7); }},
        {"a field over text", [](Rec& r) { r.A("0123456789").T(2).E(10, 3, -0.5); },
         [](RecordInto& r) { r.A("0123456789").T(2).E(10, 3, -0.5); }},
        {"every field", [](Rec& r) { r.I(5, -42).F(8, 4, 0.125).E(12, 4, 6.02e23).PE(8, 2, 1234.5).G(12, 4, 3.14159); },
         [](RecordInto& r) { r.I(5, -42).F(8, 4, 0.125).E(12, 4, 6.02e23).PE(8, 2, 1234.5).G(12, 4, 3.14159); }},
        {"nothing", [](Rec&) {}, [](RecordInto&) {}},
        {"a column alone", [](Rec& r) { r.A("AB").T(40); }, [](RecordInto& r) { r.A("AB").T(40); }},
        {"a column at the room's end", [](Rec& r) { r.T(250).A("0123456789").F(7, 2, 1.5); },
         [](RecordInto& r) { r.T(250).A("0123456789").F(7, 2, 1.5); }},
        {"a long text, then back", [](Rec& r) { r.A("ab").A(std::string(300, 'x')).T(5).F(6, 1, 2.0).T(320).A("end"); },
         [](RecordInto& r) { r.A("ab").A(std::string(300, 'x')).T(5).F(6, 1, 2.0).T(320).A("end"); }},
        {"a wide field", [](Rec& r) { r.T(200).F(100, 3, -1.0); }, [](RecordInto& r) { r.T(200).F(100, 3, -1.0); }},
    };
    for (const Pieces& c : cases) {
        Rec rec;
        c.rec(rec);
        std::string text = "before\n";
        {
            RecordInto into(text);
            c.into(into);
        }
        EXPECT_EQ(text, "before\n" + rec.str() + "\n") << c.what;
    }
    // The hand-checked line, and one record after another on the same text.
    std::string text;
    RecordInto(text).T(11).A("WATER DEPTH =").F(7, 2, 10.0).A(" M");
    RecordInto(text).A(" FOR BT#").I(3, 7);
    EXPECT_EQ(text, "          WATER DEPTH =  10.00 M\n FOR BT#  7\n");
    EXPECT_EQ(longText.size(), 300u);
}

// --- Comparison with gfortran ------------------------------------------------

struct Descriptor {
    char kind;  // 'F', 'E', 'P', 'I'
    int w, d;
    std::string fortran() const {
        std::ostringstream s;
        if (kind == 'I') s << 'I' << w;
        else if (kind == 'P') s << "1PE" << w << '.' << d;
        else s << kind << w << '.' << d;
        return s.str();
    }
};

std::vector<double> comparisonValues() {
    std::vector<double> v = {0.0, 1.0, -1.0, 0.5, 0.05, 0.005, 0.0005, 0.125, 0.375, 2.675,
                             -0.001, -0.004, 0.015, 1.00005, 99.995, 999.999, 1000.0,
                             123.456, 2650.0, 1025.0, 9.81, 0.0001234, 1.5e-7, 123456789.0,
                             -9.999e9, 1e100, 1e-100, 1.23e150, -4.5e-150, 0.99995, 9.995};
    // Exact binary ties at several places: k/8, k/16, k/1024 and half-integers.
    for (int k = -40; k <= 40; ++k) {
        v.push_back(k / 8.0);
        v.push_back(k / 16.0);
        v.push_back(k / 1024.0);
        v.push_back(k + 0.5);
    }
    // Decimal ties that are not exact in binary: x.xx5 and x.xxxx5.
    for (int k = 0; k < 200; ++k) {
        v.push_back((2 * k + 1) * 0.005);
        v.push_back(-(2 * k + 1) * 0.00005);
    }
    // Random values over many decades, both signs.
    std::mt19937_64 gen(20261222);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::uniform_int_distribution<int> expo(-12, 12);
    for (int k = 0; k < 3000; ++k) {
        double x = mant(gen) * std::pow(10.0, expo(gen));
        if (k % 2) x = -x;
        v.push_back(x);
    }
    return v;
}

TEST(EditFields, AgreeWithGfortran) {
    namespace fs = std::filesystem;
    ASSERT_EQ(std::system("gfortran --version > /dev/null 2>&1"), 0)
        << "gfortran is needed as the reference for the edit descriptors; install gfortran";

    const std::vector<Descriptor> descs = {
        {'F', 7, 2}, {'F', 6, 5}, {'F', 5, 2}, {'F', 8, 4}, {'F', 11, 7}, {'F', 7, 1},
        {'F', 6, 2}, {'F', 7, 5}, {'F', 4, 0}, {'F', 12, 3}, {'E', 12, 4}, {'E', 10, 4},
        {'E', 9, 4}, {'E', 15, 7}, {'P', 8, 2}, {'P', 12, 5}, {'I', 5, 0}, {'I', 12, 0},
        // The other fields of the report and the table.
        {'F', 8, 2}, {'F', 7, 4}, {'F', 5, 3}, {'F', 4, 2}, {'F', 7, 3}, {'I', 3, 0}, {'I', 9, 0}};
    const std::vector<double> values = comparisonValues();

    char tmpl[] = "/tmp/shr_edit_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir(tmpl);
    {
        std::ofstream vf(dir / "values.txt");
        for (double x : values) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17e", x);
            vf << buf << '\n';
        }
        std::ofstream src(dir / "fmt.f90");
        src << "program fmt\n  implicit none\n  real(8) :: v\n  integer :: ios\n"
            << "  open(11, file='values.txt', status='old')\n"
            << "  open(10, file='out.txt', status='replace', round='compatible')\n"
            << "  do\n    read(11, *, iostat=ios) v\n    if (ios /= 0) exit\n";
        for (const auto& d : descs) {
            if (d.kind == 'I')
                src << "    if (abs(v) < 2.0d9) then\n      write(10, '(" << d.fortran()
                    << ")') int(v)\n    else\n      write(10, '(A)') 'SKIP'\n    end if\n";
            else
                src << "    write(10, '(" << d.fortran() << ")') v\n";
        }
        src << "  end do\nend program fmt\n";
    }
    const std::string cmd = "cd '" + dir.string() + "' && gfortran -o fmt fmt.f90 && ./fmt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "could not compile or run the gfortran reference";

    std::ifstream out(dir / "out.txt");
    std::string line;
    int compared = 0, mismatches = 0;
    for (double x : values) {
        for (const auto& d : descs) {
            ASSERT_TRUE(static_cast<bool>(std::getline(out, line))) << "gfortran output ended early";
            if (line == "SKIP") continue;
            std::string mine;
            switch (d.kind) {
                case 'F': mine = editF(d.w, d.d, x); break;
                case 'E': mine = editE(d.w, d.d, x); break;
                case 'P': mine = editPE(d.w, d.d, x); break;
                default: mine = editI(d.w, x); break;
            }
            ++compared;
            if (mine != line && ++mismatches <= 20)
                ADD_FAILURE() << d.fortran() << " of " << std::scientific << x << ": mine '" << mine
                              << "', gfortran '" << line << "'";
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(compared, 50000);
    fs::remove_all(dir);
}

}  // namespace

// Adds one unit in the last place of a string of decimal digits; true when
// the carry runs out of the front ("999" becomes "000").
bool addOneUnit(std::string& digits) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) return true;
    ++digits[i - 1];
    return false;
}

// Compares an edit routine with its by-hand form, counting and showing the
// first mismatches.
template <class Edit, class ByHand>
struct FieldCheck {
    char letter;
    Edit edit;
    ByHand byHand;
    int mismatches = 0;
    void operator()(int w, int d, double v) {
        const std::string want = byHand(w, d, v);
        const std::string got = edit(w, d, v);
        if (got != want && ++mismatches <= 10)
            ADD_FAILURE() << letter << w << "." << d << " of " << std::hexfloat << v
                          << std::defaultfloat << ": '" << got << "' instead of '" << want << "'";
    }
};
template <class Edit, class ByHand>
FieldCheck(char, Edit, ByHand) -> FieldCheck<Edit, ByHand>;

// F editing of a value, from its exact decimal expansion (printf prints the
// exact binary value when asked for enough digits) rounded half away from
// zero by hand, the optional zero before the point dropped when the field is
// one short.
std::string fixedByHand(int w, int d, double v) {
    std::vector<char> buf(1500);
    std::snprintf(buf.data(), buf.size(), "%.1100f", std::fabs(v));
    std::string s(buf.data());
    const std::size_t dot = s.find('.');
    std::string digits = s.substr(0, dot) + s.substr(dot + 1, static_cast<std::size_t>(d));
    if (s[dot + 1 + static_cast<std::size_t>(d)] >= '5' && addOneUnit(digits))
        digits.insert(digits.begin(), '1');
    std::string ip = digits.substr(0, digits.size() - static_cast<std::size_t>(d));
    const std::string fp = digits.substr(digits.size() - static_cast<std::size_t>(d));
    const std::string sign = v < 0 ? "-" : "";
    std::string body = sign + ip + "." + fp;
    if (static_cast<int>(body.size()) > w && ip == "0") body = sign + "." + fp;
    if (static_cast<int>(body.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
}

TEST(EditFields, FixedFieldsRoundTheExactBinaryValue) {
    // Values of every size the report prints and far beyond, with up to 19
    // decimals, and decimal ties that binary holds exactly (k / 2^j).
    std::mt19937_64 gen(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    FieldCheck check{'F', editF, fixedByHand};
    for (int k = 0; k < 200000; ++k) {
        const int d = static_cast<int>(gen() % 20);
        const double v = std::pow(10.0, -30 + 55 * unit(gen)) * (gen() % 2 ? 1 : -1);
        check(d + 24, d, v);
    }
    for (int k = 0; k < 20000; ++k) {
        const int j = 1 + static_cast<int>(gen() % 30);
        const double v = std::ldexp(static_cast<double>(gen() % (1u << 20)), -j);
        check(24, static_cast<int>(gen() % 12), v);
    }
    for (double v : {0.0, -0.0, 0.5, 1.5, 2.5, 0.125, 0.375, 2.675, 1e-320, 9.5, 99.5, 999.9999,
                     0x1p62, 0x1p63, 0x1p64, 9.2233720368547758e18, 1.8446744073709552e19}) {
        for (int d : {0, 1, 2, 3, 7, 19}) check(45, d, v);
    }
    EXPECT_EQ(check.mismatches, 0);
}


// E editing (Ew.d, 0.ddd form) from the exact decimal expansion, rounded half
// away from zero by hand; two-digit exponents only (the values below).
std::string exponentialByHand(int w, int d, double v) {
    const std::string sign = v < 0 ? "-" : "";
    std::string digits;
    int e = 0;
    if (v == 0) {
        digits.assign(static_cast<std::size_t>(d), '0');
    } else {
        std::vector<char> buf(1500);
        std::snprintf(buf.data(), buf.size(), "%.900e", std::fabs(v));
        const std::string s(buf.data());
        const std::string all = s.substr(0, 1) + s.substr(2, s.find('e') - 2);
        e = std::atoi(s.c_str() + s.find('e') + 1) + 1;
        digits = all.substr(0, static_cast<std::size_t>(d));
        if (all[static_cast<std::size_t>(d)] >= '5' && addOneUnit(digits)) {
            digits = "1" + digits.substr(0, digits.size() - 1);
            ++e;
        }
    }
    char ex[16];
    std::snprintf(ex, sizeof ex, "E%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    std::string body = sign + "0." + digits + ex;
    if (static_cast<int>(body.size()) > w) body = sign + "." + digits + ex;
    return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
}

TEST(EditFields, ExponentFieldsRoundTheExactBinaryValue) {
    std::mt19937_64 gen(6);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    FieldCheck check{'E', editE, exponentialByHand};
    for (int k = 0; k < 200000; ++k) {
        const int d = 1 + static_cast<int>(gen() % 19);
        const double v = std::pow(10.0, -95 + 190 * unit(gen)) * (gen() % 2 ? 1 : -1);
        check(d + 10, d, v);
    }
    // Ties that binary holds exactly, and carries into the next decade.
    for (int k = 0; k < 20000; ++k) {
        const int j = static_cast<int>(gen() % 40) - 10;
        const double v = std::ldexp(static_cast<double>(gen() % (1u << 16)) + 0.5, -j);
        check(20, 1 + static_cast<int>(gen() % 6), v);
    }
    for (double v : {0.125, 0.375, 2.5, 9.5, 99.95, 9.9999999, 0.99995, 1e-30, 123456789.0,
                     9.999999999999999e22, 1e23, 4.9e-99, 1.7976931348623157e308 / 1e220}) {
        for (int d : {1, 2, 3, 4, 8, 15}) check(30, d, v);
    }
    EXPECT_EQ(check.mismatches, 0);
}

}  // namespace shoalrun
