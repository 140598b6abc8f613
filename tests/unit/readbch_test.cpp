// The INDATA reader: free-form values, line ends, skipped and rejected runs,
// the grain-size and direction warnings, and the closing lines.
#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "readbch.h"
#include "precision.h"
#include "steps.h"
#include "channels.h"

namespace shoalrun {
namespace {

// Drives READBCH over text held in memory and compares both the records it returns and the words
// it writes. Most tests go through readAll, which points the reader's shared stream at a string,
// resets the progress and output channels, and calls READBCH until it returns false. The channels
// are global and cleared by each readAll, so an expectation about warnings has to stand after the
// call it belongs to and before the next. Table tests cover layouts, grain sizes, the Smith method
// and undefined values. The closing tests call parseFreeReal and parseFreeInteger directly, with
// gfortran and strtod as references.
struct Fields {
    INT IRUN;
    double D, U, Z, DIR, WHT, PER, WDIR, D50, RH, F, RHOS, RHOW;
    INT IP1, IP2;
    // Gives a tuple of references in INDATA order, so it is valid only while the object lives. A
    // field added to the struct but left out here would escape every comparison; the printer
    // below, the B and B2 initialisers and the READBCH calls need the same order. Doubles are
    // compared exactly, with no tolerance.
    auto tie() const {
        return std::tie(IRUN, D, U, Z, DIR, WHT, PER, WDIR, D50, RH, F, RHOS, RHOW, IP1, IP2);
    }
    bool operator==(const Fields& o) const { return tie() == o.tie(); }
};

// GoogleTest picks this up to print a failed comparison. Seventeen significant digits tell any two
// different doubles apart, so a difference in the last bit shows. Twelve reals of at most 24
// characters, three integers of at most 11 and the punctuation stay well below the 512 bytes.
std::ostream& operator<<(std::ostream& os, const Fields& f) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "{%d %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %d %d}",
                  f.IRUN, f.D, f.U, f.Z, f.DIR, f.WHT, f.PER, f.WDIR, f.D50, f.RH, f.F, f.RHOS,
                  f.RHOW, f.IP1, f.IP2);
    return os << buf;
}

// Reads every run of `text` (INDATA without its header line, so that its
// first line is line 1 of the warnings) with READBCH, starting from a zero
// record as the program does.
std::vector<Fields> readAll(const std::string& text) {
    std::istringstream in(text);
    // The reader gets a pointer to a local stream, so it must be set back to null before this
    // function returns; otherwise the shared pointer would refer to a destroyed object.
    indataStream() = &in;
    // Without this reset the line numbers in the warnings would carry on from the previous text.
    indataProgress() = IndataProgress{};
    indataProgress().lines = 0;
    channels().clear();
    // One record serves the whole loop, because a null value keeps what the record already holds.
    // Declaring it inside the loop would give zeros instead of the previous run's values. It
    // starts at zero, so a null in the very first run reads as 0.
    Fields f{};
    std::vector<Fields> runs;
    while (READBCH(f.IRUN, f.D, f.U, f.Z, f.DIR, f.WHT, f.PER, f.WDIR, f.D50, f.RH, f.F, f.RHOS,
                   f.RHOW, f.IP1, f.IP2)) {
        // Stores a copy, since the next call writes into the same record.
        runs.push_back(f);
        // Stops a reader that keeps returning true before it fills the memory. ADD_FAILURE does
        // not leave the function, so the stream pointer is still cleared below. A test text must
        // therefore hold no more than 1000 runs.
        if (runs.size() > 1000) {  // the reader must reach the end
            ADD_FAILURE() << "READBCH does not reach the end of its input";
            break;
        }
    }
    indataStream() = nullptr;
    return runs;
}

// Written to the console only, when the input ends. Console expectations thus end with this text,
// while OUTDATA expectations leave it out.
const std::string kClosing = "\nALL DONE, THANK YOU FOR USING SHOALRUN92.\n";

// A plain run and its fields.
const std::string L1 = "1 10 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 1 1";
// B and B2 must raise no warning of their own, because the tables compare the full output. B has
// 0.0003 with formula code 1, which warns only below about 0.00015. B2 has 0.0005 with code 2,
// inside 0.0003 to 0.0286. B2's wave direction 100 differs from its current direction 90, which is
// quiet because neither of its codes selects the Smith method.
const Fields B{1, 10, 0.5, 1, 45, 0, 0, 0, 0.0003, 0, 1, 2650, 1025, 1, 1};
const std::string L2 = "2 20 0.2 2 90 1 8 100 0.0005 0.02 1 2600 1000 2 1";
const Fields B2{2, 20, 0.2, 2, 90, 1, 8, 100, 0.0005, 0.02, 1, 2600, 1000, 2, 1};

// Takes the record by value, so the change is made to a copy and the shared constants B and B2
// stay as they are.
Fields with(Fields f, const std::function<void(Fields&)>& change) {
    change(f);
    return f;
}

// The warning on a run dropped for an unreadable value, as the report shows
// it: the value's line and text, its field and type, the run's lines and run
// number (bt < 0: not read), and the line where reading goes on.
std::string dropped(int line, const std::string& shown, const char* field, bool integer,
                    int firstLine, int bt = -1) {
    std::string runLines = firstLine == line ? "LINE " + std::to_string(line)
                                             : "LINES " + std::to_string(firstLine) + " TO " +
                                                   std::to_string(line);
    char number[16] = "";
    // The number is padded to three columns, so 7 gives " (BT#  7)". When the run number itself is
    // the unreadable value, bt stays -1 and the text is left empty.
    if (bt >= 0) std::snprintf(number, sizeof number, " (BT#%3d)", bt);
    return "\n\n ***WARNING***\n INDATA LINE " + std::to_string(line) + ": " + shown +
           " CANNOT BE READ AS " + field + (integer ? " (AN INTEGER)" : " (A REAL NUMBER)") +
           "\n THE RUN OF " + runLines + number + " IS DROPPED; READING GOES ON AT LINE " +
           std::to_string(line + 1) + "\n";
}

// Because warned defaults to an empty string, a row without it still checks something: that the
// reader wrote no warning.
struct ReaderCase {
    const char* what;
    std::string text;
    std::vector<Fields> want;
    std::string warned = "";  // the warnings on dropped runs, console and OUTDATA
};

TEST(ReadbchValues, TableOfInputs) {
    // The length is given explicitly because a string built from the literal alone would end at
    // the NUL and be empty.
    const std::string nul("\0", 1);
    const ReaderCase cases[] = {
        {"LF line ends", L1 + "\n" + L2 + "\n", {B, B2}},
        {"CR LF line ends", L1 + "\r\n" + L2 + "\r\n", {B, B2}},
        {"lone CR line ends", L1 + "\r" + L2 + "\r", {B, B2}},
        {"a last line without a line end", L1 + "\n" + L2, {B, B2}},
        {"blank lines between runs", "\n   \n" + L1 + "\r\n\r\n\t\n" + L2 + "\n\n", {B, B2}},
        {"commas with blanks around them",
         "1,10,0.5, 1 ,45,0,0,0,0.0003,0,1,2650,1025,1,1", {B}},
        {"tabs as blanks", "1\t10\t0.5\t1\t45\t0\t0\t0\t0.0003\t0\t1\t2650\t1025\t1\t1", {B}},
        {"r*c repeats", "1 10 0.5 1 45 3*0 0.0003 0 1 2650 1025 2*1", {B}},
        {"an r*c repeat running past the fifteenth value",
         "1 10 0.5 1 45 3*0 0.0003 0 1 2650 1025 1 9*1", {B}},
        {"an r*c repeat at the end of a line, the run continued on the next",
         "1 10 0.5 1 45 3*0\n0.0003 0 1 2650 1025 1 1", {B}},
        {"a run over several lines with blank lines inside",
         "5 10 0.5 1\n45 0 0 0\n\n   \n0.0003 0 1 2650 1025 1 1\n",
         {with(B, [](Fields& f) { f.IRUN = 5; })}},
        {"a comma at the end of a line is one separator",
         "1,10,0.5,1,45,0,0,0,\n0.0003,0,1,2650,1025,1,1", {B}},
        {"null values between commas keep the previous run's values",
         L1 + "\n2,20" + std::string(14, ','), {B, with(B, [](Fields& f) { f.IRUN = 2, f.D = 20; })}},
        {"comma blank comma is a null value",
         L1 + "\n2 20 , , 1 45 0 0 0 0.0003 0 1 2650 1025 1 1",
         {B, with(B, [](Fields& f) { f.IRUN = 2, f.D = 20; })}},
        {"r* alone gives null values", L1 + "\n3 30 13*",
         {B, with(B, [](Fields& f) { f.IRUN = 3, f.D = 30; })}},
        {"a leading comma makes the run number null", L1 + "\n,12 /",
         {B, with(B, [](Fields& f) { f.D = 12; })}},
        {"a slash ends the run early; the rest of its line is ignored",
         L1 + "\n4 25 0.9/ 7 7 7\n" + L2,
         {B, with(B, [](Fields& f) { f.IRUN = 4, f.D = 25, f.U = 0.9; }), B2}},
        {"a slash right after r*", L1 + "\n2 2*/", {B, with(B, [](Fields& f) { f.IRUN = 2; })}},
        {"sixteen values: the sixteenth is ignored", L1 + " 0\n" + L2, {B, B2}},
        {"a word after the fifteenth value is ignored", L1 + " 0 end of run one\n" + L2, {B, B2}},
        {"a line with words is dropped with a warning", "Runs of 12 March\n" + L1, {B},
         dropped(1, "\"Runs\"", "IRUN", true, 1)},
        {"a run with a word among its values is dropped and the next line is a run",
         "1 10 abc 1 45 0 0 0 0.0003 0 1 2650 1025 1 1\n" + L2, {B2},
         dropped(1, "\"abc\"", "U", false, 1, 1)},
        {"a bad value on the second line of a run: reading resumes on the line after it",
         "7 10 0.5\n1 45 x 0 0\n" + L2, {B2}, dropped(2, "\"x\"", "WHT", false, 1, 7)},
        {"a bad value on the first line of a run: the next line starts a new run",
         "7 10 x\n" + L1, {B}, dropped(1, "\"x\"", "U", false, 1, 7)},
        {"a missing value pulls the next line's run number in; its next value does not fit",
         "\n8 10 0.5 1 45 0 0 0 0.0003 0 1 2650 1025\n9 10.5 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 1 1\n" + L2,
         {B2}, dropped(3, "\"10.5\"", "IP2", true, 2, 8)},
        {"a letter O for a zero", "3 10 0.5 1 45 0 0 0 0.0O025 0 1 2650 1025 1 1\n" + L1, {B},
         dropped(1, "\"0.0O025\"", "D50", false, 1, 3)},
        {"control bytes and quotes are shown escaped",
         "4 10 0.5 1 45 0 0 0 \x01\"a\\\x7f\x1b 0 1 2650 1025 1 1\n" + L1, {B},
         dropped(1, "\"\\x01\\\"a\\\\\\x7F\\x1B\"", "D50", false, 1, 4)},
        {"a very long bad text is cut", "5 10 0.5 1 45 0 0 0 " + std::string(100000, 'q') + "\n" + L1,
         {B}, dropped(1, "\"" + std::string(40, 'q') + "\"... (100000 CHARACTERS)", "D50", false, 1, 5)},
        {"a dropped run does not change what null values keep",
         L1 + "\n9 x\n2,20" + std::string(14, ','),
         {B, with(B, [](Fields& f) { f.IRUN = 2, f.D = 20; })}, dropped(2, "\"x\"", "D", false, 2, 9)},
        {"an incomplete last run (the front end's closing line) is dropped",
         L1 + "\r\n0 0 0 0 0\r\n", {B}},
        {"an incomplete last run without a line end", L1 + "\n0 0 0 0 0", {B}},
        {"only blank lines: no run", "\n\n  \n", {}},
        {"nothing at all: no run", "", {}},
        {"a zero repeat count is unreadable", "1 10 0.5 1 45 0*0 0 0 0 0.0003 0 1 2650 1025 1 1\n" + L2,
         {B2}, dropped(1, "\"0*0\"", "WHT", false, 1, 1)},
        {"a signed repeat count is unreadable", "1 10 0.5 1 45 +3*0 0.0003 0 1 2650 1025 1 1\n" + L2,
         {B2}, dropped(1, "\"+3*0\"", "WHT", false, 1, 1)},
        {"a real repeated into integer fields is unreadable",
         "1 10 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 2*1.5\n" + L2, {B2},
         dropped(1, "\"2*1.5\"", "IP1", true, 1, 1)},
        {"a NUL byte among the values makes the line unreadable",
         "1 10 0.5" + nul + " 1 45 0 0 0 0.0003 0 1 2650 1025 1 1\n" + L2, {B2},
         dropped(1, "\"0.5\\x00\"", "U", false, 1, 1)},
        {"bytes that are not UTF-8 make the line unreadable", "\xff\xfe " + L1 + "\n" + L2, {B2},
         dropped(1, "\"\\xFF\\xFE\"", "IRUN", true, 1)},
        {"a semicolon is not a separator", "1;10 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 1 1\n" + L2, {B2},
         dropped(1, "\"1;10\"", "IRUN", true, 1)},
    };
    // The first check runs the reader, and the next two look at the channels it filled, so their
    // order matters. A dropped run is reported on both channels, and the label in what identifies
    // the row in a failure.
    for (const auto& c : cases) {
        EXPECT_EQ(readAll(c.text), c.want) << c.what;
        EXPECT_EQ(channels().outdata, c.warned) << c.what;
        EXPECT_EQ(channels().console, c.warned + kClosing) << c.what;
    }
}

TEST(ReadbchValues, NumberForms) {
    // Grain size 0.0003 m written in every accepted real form.
    for (const char* d50 : {"0.0003", ".0003", "3E-4", "3e-4", "3D-04", "3d-4", ".3E-3", "0.3e-03",
                            "+3.0E-04", "3.E-4", "0.0003D0", "0.0003e+0", "00.00030"}) {
        // The record comparison is exact, so each spelling has to give the very double that the
        // compiler makes of 0.0003; a result one bit off fails.
        EXPECT_EQ(readAll("1 10 0.5 1 45 0 0 0 " + std::string(d50) + " 0 1 2650 1025 1 1"),
                  std::vector<Fields>{B})
            << d50;
    }
    // Integers are accepted in real fields; the integer fields take a sign and digits only.
    EXPECT_EQ(readAll("+1 10 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 +1 1"), std::vector<Fields>{B});
    // The largest 32-bit integer must be accepted; the list of bad forms below holds the next one
    // up, 2147483648, which must be refused.
    EXPECT_EQ(readAll("2147483647 10 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 1 1"),
              std::vector<Fields>{with(B, [](Fields& f) { f.IRUN = 2147483647; })});
    // The smallest 32-bit integer is written as a subtraction because 2147483648 alone does not
    // fit an int. The "-0" at the end checks that a signed zero reads as plain 0.
    EXPECT_EQ(readAll("-2147483648 10 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 1 -0"),
              std::vector<Fields>{with(B, [](Fields& f) { f.IRUN = -2147483647 - 1, f.IP2 = 0; })});
    // Unreadable: reals in integer fields, integers beyond 32 bits, broken reals.
    for (const char* bad : {"1.5 10", "1.0 10", "1. 10", "1e0 10", "2147483648 10", "-2147483649 10",
                            "99999999999999999999 10", "1 1.2.3", "1 1E", "1 1E+", "1 E5", "1 .",
                            "1 +", "1 -.E1", "1 0x10", "1 1.0+3", "1 1_0", "1 INFO", "1 'x'"}) {
        // Each bad form supplies the first two values, so together with the 13 that follow it
        // would make a complete run. If the form were accepted, an extra record would stand before
        // B2. Entries with one bad number first test IRUN; those starting with "1 " test the real
        // field D.
        EXPECT_EQ(readAll(std::string(bad) + " 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 1 1\n" + L2),
                  std::vector<Fields>{B2})
            << bad;
    }
}

TEST(ReadbchLines, ReadLineSplitsOnEveryLineEnd) {
    // CR LF counts as one line end, while a lone CR and a lone LF each count as one. After "d" the
    // bytes CR, CR LF, CR therefore end "d" and then two empty lines, and the final "e" is still
    // returned though nothing ends it.
    std::istringstream in(std::string("a\r\nb\rc\n\nd\r\r\n\re"));
    std::vector<std::string> lines;
    std::string line;
    while (readLine(in, line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "d", "", "", "e"}));
    std::istringstream empty("");
    // An empty stream gives no line at all, not one empty line; a loop over readLine depends on
    // this to stop.
    EXPECT_FALSE(readLine(empty, line));
    // The count of 5 keeps the bytes after the NUL, which would otherwise be cut off. Both the NUL
    // and the 0xFF must come back unchanged, leaving four bytes once the line end is removed.
    std::istringstream bytes(std::string("x\0y\xff\n", 5));
    ASSERT_TRUE(readLine(bytes, line));
    EXPECT_EQ(line, std::string("x\0y\xff", 4));
}

// Sizes of 2^20 characters would expose a fixed line buffer or a length limit. The 2^19 repeats of
// "0 " also come to 2^20 characters.
TEST(ReadbchLines, VeryLongLines) {
    const std::string megabyte(1 << 20, 'x');
    std::string blanks(1 << 20, ' ');
    std::string zeros;
    for (int i = 0; i < (1 << 19); ++i) zeros += "0 ";
    // A 1 MB line of garbage is skipped; 1 MB of values after the fifteenth are
    // ignored; 1 MB of blanks before a run is only space.
    EXPECT_EQ(readAll(megabyte + "\n" + L1 + " " + zeros + "\n" + blanks + L2),
              (std::vector<Fields>{B, B2}));
    // A 1 MB header line is read and discarded by readLine.
    std::istringstream in(megabyte + "\r\n" + L1);
    std::string line;
    ASSERT_TRUE(readLine(in, line));
    // An equal size shows that neither the CR nor the LF was kept, and the next read shows that
    // the stream stands exactly at the start of the following line.
    EXPECT_EQ(line.size(), megabyte.size());
    ASSERT_TRUE(readLine(in, line));
    EXPECT_EQ(line, L1);
}

// Calls READBCH directly instead of through readAll, because the channels have to be looked at
// between calls: the console is still empty after the accepted run and gets the closing lines only
// with the call that returns false.
TEST(ReadbchEnd, ClosingLinesOnce) {
    std::istringstream in(L1 + "\n");
    indataStream() = &in;
    channels().clear();
    Fields f{};
    auto call = [&] {
        return READBCH(f.IRUN, f.D, f.U, f.Z, f.DIR, f.WHT, f.PER, f.WDIR, f.D50, f.RH, f.F,
                       f.RHOS, f.RHOW, f.IP1, f.IP2);
    };
    EXPECT_TRUE(call());
    EXPECT_EQ(channels().console, "");
    EXPECT_FALSE(call());
    EXPECT_EQ(channels().console, "\nALL DONE, THANK YOU FOR USING SHOALRUN92.\n");
    EXPECT_EQ(channels().outdata, "");
    indataStream() = nullptr;
}

// --- Grain-size checks --------------------------------------------------------

std::string t18(const std::string& text) { return std::string(17, ' ') + text + "\n"; }

// The expected text for each formula code, matched character by character, blanks included.
// Continuation lines come from t18, whose 17 blanks put the text in column 18. The default branch
// serves code 1 and also codes outside 1 to 7, which the cases with 0, 8 and -3 rely on.
std::string grainWarning(int ip1) {
    switch (ip1) {
        case 2:
            return "\n\n ***WARNING*** - EINSTEIN-BROWN FORMULA IS BASED ON LABORATORY\n" +
                   t18("EXPERIMENTS USING SEDIMENTS WITH GRAIN SIZES") + t18("OF 0.3 TO 28.6 MM");
        case 3:
            return "\n\n ***WARNING*** - BAGNOLD FORMULA IS BASED ON LABORATORY TESTS\n" +
                   t18("WITH GRAIN SIZES BETWEEN 0.18 AND 0.45 MM");
        case 4:
            return "\n\n ***WARNING*** - YALIN FORMULA IS NOT RECOMMENDED FOR USE\n" +
                   t18("WITH SEDIMENTS SMALLER THAN 0.2MM, BASED ON") +
                   t18("THE RESULTS OF SENSITIVITY ANALYSES");
        case 5:
            return "\n\n ***WARNING*** - ACKERS-WHITE FORMULA IS BASED ON LABORATORY\n" +
                   t18("EXPERIMENTS USING SEDIMENTS WITH GRAIN SIZES") + t18("OF 0.05 TO 29.1 MM");
        case 6:
            return "\n\n ***WARNING*** - SMITH (1977) SUSPENDED LOAD METHOD IS NOT INTENDED\n" +
                   t18("FOR SILT: GRAIN SIZES SMALLER THAN 0.0625 MM");
        case 7:
            return "\n\n ***WARNING*** - TARV-GREENBERG METHOD IS NOT INTEND   FOR NON-COHESIVE "
                   "SEDIMENTS\n";
        default:
            return "\n\n ***WARNING*** - ENGELUND-HANSEN FORMULA NOT RECOMMENDED\n" +
                   t18("FOR USE WITH SEDIMENTS SMALLER THAN 0.15 MM");
    }
}

// A threshold has to reach the reader as text. Seventeen significant digits read back to the same
// double, so a value one step beside a threshold stays on its side of it.
std::string exact(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

TEST(ReadbchGrainSize, ThresholdsAtAndBesideEachValue) {
    struct Case {
        int ip1;
        std::string d50;
        bool warns;
    };
    // The thresholds as the model holds them: single-precision decimals widened.
    const double eh = SP(0.00015f), ebLo = SP(0.0003f), ebHi = SP(0.0286f), baLo = SP(0.00018f),
                 baHi = SP(0.00045f), ya = SP(0.0002f), awLo = SP(0.00005f), awHi = SP(0.0291f),
                 co = SP(0.00001f), si = SP(0.0000625f);
    const double down = 0, up = 1;
    const Case cases[] = {
        // The decimals themselves, as the model's thresholds classify them:
        // 0.00015, 0.0003, 0.00018 lie below their single-precision thresholds,
        // 0.0286 and 0.00045 above theirs, 0.00001 above its (lower) threshold,
        // while 0.0002, 0.00005 and 0.0291 lie on the safe side.
        {1, "0.00015", true}, {2, "0.0003", true}, {2, "0.0286", true}, {3, "0.00018", true},
        {3, "0.00045", true}, {4, "0.0002", false}, {5, "0.00005", false}, {5, "0.0291", false},
        {7, "0.00001", true}, {6, "0.0000625", true},
        // The widened thresholds themselves give no warning; the next double
        // beyond them does.
        {1, exact(eh), false}, {1, exact(std::nextafter(eh, down)), true},
        {2, exact(ebLo), false}, {2, exact(std::nextafter(ebLo, down)), true},
        {2, exact(ebHi), false}, {2, exact(std::nextafter(ebHi, up)), true},
        {3, exact(baLo), false}, {3, exact(std::nextafter(baLo, down)), true},
        {3, exact(baHi), false}, {3, exact(std::nextafter(baHi, up)), true},
        {4, exact(ya), false}, {4, exact(std::nextafter(ya, down)), true},
        {5, exact(awLo), false}, {5, exact(std::nextafter(awLo, down)), true},
        {5, exact(awHi), false}, {5, exact(std::nextafter(awHi, up)), true},
        {7, exact(co), false}, {7, exact(std::nextafter(co, up)), true},
        {6, exact(si), false}, {6, exact(std::nextafter(si, down)), true},
        // Decimals just beside each threshold.
        {1, "0.0001501", false}, {1, "0.0001499", true}, {2, "0.0003001", false},
        {2, "0.0285999", false}, {2, "0.0286001", true}, {3, "0.0004499", false},
        {4, "0.0001999", true}, {5, "0.0000499", true}, {5, "0.0291001", true},
        {7, "0.0000099", false}, {6, "0.0000626", false}, {6, "0.0000624", true},
        // Codes outside 1 to 7 use the Engelund-Hansen range; Smith warns for
        // silt only, with no upper bound.
        {0, "0.0001", true}, {8, "0.0001", true}, {-3, "0.0002", false}, {6, "0.00001", true},
        {6, "0.5", false},
    };
    for (const auto& c : cases) {
        // Waves on the current's line, so that the Smith method (6) has what it needs.
        const std::string line = "3 10 0.5 1 45 1 8 45 " + c.d50 + " 0 1 2650 1025 " +
                                 std::to_string(c.ip1) + " 1";
        const auto runs = readAll(line);
        ASSERT_EQ(runs.size(), 1u) << line;
        // A code outside 1 to 7 is said to be computed as method 1 first, in
        // the report's layout of the other warnings (two blank lines, the
        // marked line, the rest from column 18).
        const std::string readAs =
            c.ip1 >= 1 && c.ip1 <= 7
                ? ""
                : "\n\n ***WARNING*** - IP1 = " + std::to_string(c.ip1) +
                      " IS NOT A TRANSPORT METHOD (1 TO 7)\n" + std::string(17, ' ') +
                      "FOR IRUN =   3, THE RUN IS COMPUTED WITH IP1 = 1 (ENGELUND-HANSEN)\n";
        EXPECT_EQ(channels().outdata, readAs + (c.warns ? grainWarning(c.ip1) : "")) << line;
        EXPECT_EQ(channels().console, kClosing) << line;  // OUTDATA only
    }
}

// --- Smith and direction checks -------------------------------------------------

TEST(ReadbchSmith, NoWavesRejectsTheRun) {
    const std::string smith =
        "\n\n THE SMITH METHOD CANNOT BE USED WITH ONLY CURRENTS   AND NO WAVES\n";
    // The Smith method is selected by IP1 = 6, by IP2 = 2, or by both, and each way must be
    // refused when the wave height is 0. The last line also has a zero period, yet only the one
    // message appears, as the period does not matter without waves.
    for (const char* line : {"5 10 0.5 1 45 0 8 45 0.0003 0 1 2650 1025 6 1",
                             "5 10 0.5 1 45 0 8 45 0.0003 0 1 2650 1025 1 2",
                             "5 10 0.5 1 45 0 0 45 0.0003 0 1 2650 1025 6 2"}) {
        EXPECT_TRUE(readAll(line).empty()) << line;
        EXPECT_EQ(channels().console, smith + kClosing) << line;
        EXPECT_EQ(channels().outdata, smith) << line;
    }
    // With waves it is computed; without the Smith method a current alone is fine.
    EXPECT_EQ(readAll("5 10 0.5 1 45 0.5 8 45 0.0003 0 1 2650 1025 6 1").size(), 1u);
    EXPECT_EQ(readAll("5 10 0.5 1 45 0 0 45 0.0003 0 1 2650 1025 1 1").size(), 1u);
    // Covers only the call just above, since each readAll clears the channels first.
    EXPECT_EQ(channels().outdata, "");
}

TEST(ReadbchSmith, DirectionWarning) {
    // The run number takes three columns and the direction twelve with seven decimals, so 20 is
    // printed with two blanks in front of it, after the blank that follows IS.
    const std::string warning =
        " ***WARNING*** - SMITH METHOD ASSUMES WAVES AND CURRENTS ARE IN SAME DIRECTION\n"
        " FOR IRUN =   7, WAVE DIRECTION IS   20.0000000 DEGREES TRUE\n";
    EXPECT_EQ(readAll("7 10 0.5 1 10 1 8 20 0.0003 0 1 2650 1025 6 1").size(), 1u);
    EXPECT_EQ(channels().outdata, warning);
    EXPECT_EQ(readAll("7 10 0.5 1 10 1 8 20 0.0003 0 1 2650 1025 1 2").size(), 1u);
    EXPECT_EQ(channels().outdata, warning);
    // The grain-size warning comes first.
    EXPECT_EQ(readAll("7 10 0.5 1 10 1 8 20 0.0001 0 1 2650 1025 3 2").size(), 1u);
    // The grain 0.0001 is below the lower limit of code 3, about 0.00018, and IP2 = 2 brings in
    // the Smith method with directions 10 and 20, so one run raises both warnings.
    EXPECT_EQ(channels().outdata, grainWarning(3) + warning);
    // Equal directions, or no Smith method: no warning.
    EXPECT_EQ(readAll("7 10 0.5 1 33 1 8 33 0.0003 0 1 2650 1025 6 2").size(), 1u);
    EXPECT_EQ(channels().outdata, "");
    EXPECT_EQ(readAll("7 10 0.5 1 10 1 8 20 0.0003 0 1 2650 1025 1 1").size(), 1u);
    EXPECT_EQ(channels().outdata, "");
    // A negative wave direction and a run number beyond three columns.
    EXPECT_EQ(readAll("1234 10 0.5 1 10 1 8 -275.125 0.0003 0 1 2650 1025 6 2").size(), 1u);
    // The number 1234 does not fit its three columns and is shown as asterisks, while -275.1250000
    // fills its twelve exactly. Neither stops the run from being returned.
    EXPECT_EQ(channels().outdata,
              " ***WARNING*** - SMITH METHOD ASSUMES WAVES AND CURRENTS ARE IN SAME DIRECTION\n"
              " FOR IRUN = ***, WAVE DIRECTION IS -275.1250000 DEGREES TRUE\n");
}

// --- Values for which the model is undefined ------------------------------------

TEST(ReadbchRejections, LayoutOfTheWarning) {
    // The run number is padded to three columns, but the bad value is printed in short form, -5
    // rather than with fixed decimals. A rejection goes to both channels, unlike the grain-size
    // warnings.
    const std::string want =
        "\n\n ***WARNING***\n"
        " FOR BT#  2 D = -5  THE WATER DEPTH MUST BE GREATER THAN 0\n"
        " THE RUN IS NOT COMPUTED\n";
    EXPECT_TRUE(readAll("2 -5 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 1 1").empty());
    EXPECT_EQ(channels().console, want + kClosing);
    EXPECT_EQ(channels().outdata, want);

    // Every problem of the run is named, in INDATA order.
    EXPECT_TRUE(readAll("12 10 0.5 1 45 2 0 0 0.0003 -0.01 1 1000 1025 1 1").empty());
    // One heading and one closing line enclose a line for each problem: a zero period with wave
    // height 2, a negative roughness, and a sediment density of 1000 below the fluid's 1025.
    EXPECT_EQ(channels().outdata,
              "\n\n ***WARNING***\n"
              " FOR BT# 12 PER = 0  THE WAVE PERIOD MUST BE GREATER THAN 0 WHEN THERE ARE WAVES\n"
              " FOR BT# 12 RH = -0.01  THE BOTTOM ROUGHNESS HEIGHT MUST NOT BE NEGATIVE\n"
              " FOR BT# 12 RHOS = 1000  THE SEDIMENT DENSITY MUST BE GREATER THAN THE FLUID "
              "DENSITY RHOW = 1025\n"
              " THE RUN IS NOT COMPUTED\n");
}

TEST(ReadbchRejections, EachUndefinedValue) {
    struct Case {
        std::string line;
        std::string named;  // the problem line, after " FOR BT#  9 "
    };
    // Supplies RH, F, RHOS, RHOW, IP1 and IP2. Rows that test one of these write out the whole
    // line instead.
    const std::string tail = " 0 1 2650 1025 1 1";
    // Each line must hold exactly one problem, since all of OUTDATA is compared. The rows with D50
    // of 0 or less also show that a rejected run gets no grain-size warning, though such a value
    // is below the limit of code 1. 1e999, -1D400, NaN and Infinity are readable as reals; they
    // are refused later, as not finite, and so get this warning and not the one for unreadable
    // values.
    const Case cases[] = {
        {"9 0 0.5 1 45 0 0 0 0.0003" + tail, "D = 0  THE WATER DEPTH MUST BE GREATER THAN 0"},
        {"9 10 -0.1 1 45 0 0 0 0.0003" + tail, "U = -0.1  THE CURRENT SPEED MUST NOT BE NEGATIVE"},
        {"9 10 0.5 0 45 0 0 0 0.0003" + tail,
         "Z = 0  THE HEIGHT OF THE CURRENT SPEED ABOVE THE BED MUST BE GREATER THAN 0"},
        {"9 10 0.5 -1 45 0 0 0 0.0003" + tail,
         "Z = -1  THE HEIGHT OF THE CURRENT SPEED ABOVE THE BED MUST BE GREATER THAN 0"},
        {"9 10 0.5 1 45 -1 8 0 0.0003" + tail, "WHT = -1  THE WAVE HEIGHT MUST NOT BE NEGATIVE"},
        {"9 10 0.5 1 45 1 0 0 0.0003" + tail,
         "PER = 0  THE WAVE PERIOD MUST BE GREATER THAN 0 WHEN THERE ARE WAVES"},
        {"9 10 0.5 1 45 1 -8 0 0.0003" + tail,
         "PER = -8  THE WAVE PERIOD MUST BE GREATER THAN 0 WHEN THERE ARE WAVES"},
        {"9 10 0.5 1 45 0 0 0 0" + tail, "D50 = 0  THE GRAIN SIZE MUST BE GREATER THAN 0"},
        {"9 10 0.5 1 45 0 0 0 -3E-4" + tail, "D50 = -0.0003  THE GRAIN SIZE MUST BE GREATER THAN 0"},
        {"9 10 0.5 1 45 0 0 0 0.0003 0 -1 2650 1025 1 1",
         "F = -1  THE FRACTION OF SEABED MATERIAL MUST NOT BE NEGATIVE"},
        {"9 10 0.5 1 45 0 0 0 0.0003 0 1 1025 1025 1 1",
         "RHOS = 1025  THE SEDIMENT DENSITY MUST BE GREATER THAN THE FLUID DENSITY RHOW = 1025"},
        {"9 10 0.5 1 45 0 0 0 0.0003 0 1 2650 0 1 1", "RHOW = 0  THE FLUID DENSITY MUST BE GREATER THAN 0"},
        {"9 1e999 0.5 1 45 0 0 0 0.0003" + tail, "D  THE VALUE IS NOT A FINITE NUMBER"},
        {"9 10 0.5 1 -1D400 0 0 0 0.0003" + tail, "DIR  THE VALUE IS NOT A FINITE NUMBER"},
        {"9 10 0.5 1 45 0 0 NaN 0.0003" + tail, "WDIR  THE VALUE IS NOT A FINITE NUMBER"},
        {"9 10 0.5 1 45 0 0 0 0.0003 0 1 2650 Infinity 1 1", "RHOW  THE VALUE IS NOT A FINITE NUMBER"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(readAll(c.line).empty()) << c.line;
        EXPECT_EQ(channels().outdata, "\n\n ***WARNING***\n FOR BT#  9 " + c.named +
                                          "\n THE RUN IS NOT COMPUTED\n")
            << c.line;
    }
    // Values at the edge that the model can compute.
    for (const std::string& line : std::vector<std::string>{
          "9 10 0 1 45 0 0 0 0.0003" + tail,          // no current
          "9 10 0.5 1 45 0 0 0 0.0003" + tail,        // no waves, no period
          "9 10 0.5 1 45 0 -5 0 0.0003" + tail,       // a period without waves is not used
          "9 10 0.5 1 45 0 0 0 0.0003 0 0 2650 1025 1 1",  // none of the bed of this size
          "9 10 0.5 1 45 0 0 0 1e-300 0 1 2650 1025 1 1",  // a tiny grain: warned, computed
          "9 10 0.5 1 45 0 0 0 0.0003 0 1 1025.001 1025 1 1",
          "9 10 0.5 1 45 0 0 0 0.0003 1e-999 1 2650 1025 1 1"}) {  // underflows to 0
        // Only the record count and the console are checked here, because the grain of 1e-300 does
        // put a grain-size warning in OUTDATA.
        EXPECT_EQ(readAll(line).size(), 1u) << line;
        EXPECT_EQ(channels().console, kClosing) << line;
    }
}

TEST(ReadbchRejections, RejectedRunsLeaveTheRecordAlone) {
    // Null values after a rejected run take the last accepted run's values.
    const auto runs = readAll(L1 + "\n2 -5 0.9 1 45 0 0 0 0.0003 0 1 2650 1025 1 1\n" +
                              "4 10 0.7 1 45 0 0 0 0.0003 0 1 2650 1025 6 1\n3 20 /\n");
    // Run 2 is refused for its depth and run 4 for using the Smith method without waves. The slash
    // after "3 20" leaves the other 13 values null, and U must then be 0.5 from run 1, not the 0.9
    // or 0.7 of the refused runs; likewise IP1 must be 1, not 6.
    EXPECT_EQ(runs, (std::vector<Fields>{B, with(B, [](Fields& f) { f.IRUN = 3, f.D = 20; })}));
    // A first run whose depth is null gets the zero of the fresh record.
    EXPECT_TRUE(readAll("1,,0.5 1 45 0 0 0 0.0003 0 1 2650 1025 1 1").empty());
    EXPECT_NE(channels().outdata.find(" FOR BT#  1 D = 0  "), std::string::npos);
}

}  // namespace
}  // namespace shoalrun

namespace shoalrun {
namespace {

// gfortran's list-directed READ as the reference for the number forms: every
// token is read as a real and as an integer by both, and both must agree on
// whether it is readable and on the value. (Forms that gfortran also takes but
// this reader refuses on purpose, such as an exponent without its letter,
// 1.0+3, are not in the list.)
// 1 to `most` random digits with a decimal point before, between or after
// them, or none; `pick(n)` gives 0 to n-1.
template <class Pick>
std::string randomMantissa(Pick& pick, int most) {
    std::string t;
    const int digits = 1 + pick(most);
    // Ranges from -1 to digits. With three digits, 0 gives ".ddd", 1 and 2 put the point inside,
    // and 3 gives "ddd.". The loop stops before index 3, so the trailing point is added after it.
    // There is at least one digit, so a lone point cannot arise.
    const int point = pick(digits + 2) - 1;  // -1: no point
    for (int i = 0; i < digits; ++i) {
        if (i == point) t += '.';
        t += static_cast<char>('0' + pick(10));
    }
    if (point == digits) t += '.';
    return t;
}

TEST(ReadbchValues, NumberFormsAgreeWithGfortran) {
    namespace fs = std::filesystem;
    // A missing compiler fails the test instead of skipping it, so the comparison cannot drop out
    // unnoticed.
    ASSERT_EQ(std::system("gfortran --version > /dev/null 2>&1"), 0)
        << "gfortran is needed as the reference for the number forms; install gfortran";

    // Fixed tokens for the edges that random ones seldom or never hit: both sides of the 32-bit
    // limits, overflow and underflow, the spellings of infinity and NaN, and broken forms that
    // both readers must refuse.
    std::vector<std::string> tokens = {
        "0", "1", "-1", "+7", "007", "2147483647", "-2147483648", "2147483648", "-2147483649",
        "1.", ".5", "-.5", "1.5", "3D-04", "5d-4", "3.E-4", "0.0003D0", "1e999", "-1D400",
        "1e-999", "NaN", "Inf", "-Infinity", "inf", "nan", "1E", "E5", "0x10", "INFO", "1_0",
        "+", "-", ".", "1.5e+", "1..2", "--1", "1e5.0", "1.5E+-3", "12a"};
    // A constant seed makes a failure repeat when the same program is run again.
    std::mt19937 gen(7);
    auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    const std::string signs[] = {"", "+", "-"};
    const std::string letters = "EeDd";
    for (int k = 0; k < 2000; ++k) {
        std::string t = signs[pick(3)] + randomMantissa(pick, 20);
        if (pick(2)) {
            t += letters[static_cast<std::size_t>(pick(4))];
            t += signs[pick(3)];
            // Exponents from 0 to 339 go past the range of a double in both directions, so
            // overflow to infinity and underflow towards zero are compared as well.
            t += std::to_string(pick(340));
        }
        tokens.push_back(t);
    }

    // A writable array and not a pointer to a literal, because mkdtemp replaces the six X
    // characters in place.
    char tmpl[] = "/tmp/shr_read_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir(tmpl);
    {
        // The inner block closes both files, and so writes out their buffers, before the command
        // below reads them. Each token has its own line, because the results are matched to tokens
        // by position.
        std::ofstream tf(dir / "tokens.txt");
        for (const auto& t : tokens) tf << t << '\n';
        std::ofstream src(dir / "rd.f90");
        // Both variables are zeroed before each token, so a failed read cannot show the previous
        // token's value. The status is capped at 1 to fit its two columns. ES26.17E3 prints 18
        // significant digits and a three-digit exponent, enough to recover the exact double.
        src << "program rd\n  implicit none\n  character(len=80) :: line\n  real(8) :: v\n"
               "  integer :: n, iosr, iosi, ios\n"
               "  open(11, file='tokens.txt', status='old')\n"
               "  open(10, file='out.txt', status='replace')\n"
               "  do\n    read(11, '(A)', iostat=ios) line\n    if (ios /= 0) exit\n"
               "    v = 0\n    n = 0\n"
               "    read(line, *, iostat=iosr) v\n    read(line, *, iostat=iosi) n\n"
               "    write(10, '(I2,1X,ES26.17E3,1X,I2,1X,I12)') min(iosr, 1), v, min(iosi, 1), n\n"
               "  end do\nend program rd\n";
    }
    const std::string cmd = "cd '" + dir.string() + "' && gfortran -o rd rd.f90 && ./rd";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "could not compile or run the gfortran reference";

    std::ifstream out(dir / "out.txt");
    std::string line;
    int mismatches = 0;
    for (const auto& t : tokens) {
        ASSERT_TRUE(static_cast<bool>(std::getline(out, line))) << "gfortran output ended early";
        std::istringstream fields(line);
        int realStatus = 0, intStatus = 0;
        std::string realText;
        long long intValue = 0;
        // The real is taken as text because stream extraction into a double does not accept "NaN"
        // or "Infinity". The integer goes into a wider type than the parser's own 32 bits.
        fields >> realStatus >> realText >> intStatus >> intValue;
        double mine = 0;
        const bool realOk = parseFreeReal(t, mine);
        std::int32_t mineInt = 0;
        const bool intOk = parseFreeInteger(t, mineInt);
        // Both must first agree on whether the token is readable; values are compared only for
        // tokens that both accept.
        bool agree = realOk == (realStatus == 0) && intOk == (intStatus == 0);
        if (agree && realOk) {
            // NaN is unequal even to itself and needs its own test; for an infinity the sign must
            // match too.
            if (realText == "NaN") agree = std::isnan(mine);
            else if (realText == "Infinity" || realText == "-Infinity")
                agree = std::isinf(mine) && (mine < 0) == (realText[0] == '-');
            else agree = mine == std::strtod(realText.c_str(), nullptr);
        }
        if (agree && intOk) agree = mineInt == intValue;
        // The count goes up for each disagreement, but only the first 20 are printed, so a general
        // fault does not flood the report.
        if (!agree && ++mismatches <= 20)
            ADD_FAILURE() << "token '" << t << "': gfortran gives '" << line << "', mine real "
                          << (realOk ? std::to_string(mine) : "unreadable") << ", integer "
                          << (intOk ? std::to_string(mineInt) : "unreadable");
    }
    EXPECT_EQ(mismatches, 0);
    fs::remove_all(dir);
}


TEST(ReadbchValues, ShortDecimalsConvertToTheNearestDouble) {
    // Numbers of up to 17 digits with exponents around zero, the kind INDATA
    // holds, take the short way through parseFreeReal; glibc's strtod rounds
    // every decimal correctly and is the reference, bit for bit (signed
    // zeros included).
    std::mt19937_64 gen(11);
    auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    int mismatches = 0;
    for (int k = 0; k < 300000; ++k) {
        std::string t = (pick(3) == 0 ? "-" : "") + randomMantissa(pick, 17);
        // strtod knows no D exponent, so a second string with the same digits is built with "e".
        // The exponent drawn is between -30 and 30.
        std::string c = t;  // the same number as strtod reads it
        if (pick(2)) {
            const int e = pick(61) - 30;
            t += "ED"[pick(2)] + std::to_string(e);
            c += "e" + std::to_string(e);
        }
        // Starts at 1, so a parser that reports success without storing a value is caught when the
        // right answer is 0.
        double mine = 1;
        ASSERT_TRUE(parseFreeReal(t, mine)) << t;
        const double want = std::strtod(c.c_str(), nullptr);
        // Comparing the bytes tells -0 from 0, which == would treat as equal.
        if (std::memcmp(&mine, &want, sizeof mine) != 0 && ++mismatches <= 10)
            ADD_FAILURE() << t << ": " << mine << " instead of " << want;
    }
    EXPECT_EQ(mismatches, 0);
    // At the edges of the short way: 2^53 and beyond, 10^22 and 10^23.
    for (const char* t : {"9007199254740992", "9007199254740993", "9007199254740993.0",
                          "900719925474099.3", "1e22", "1e23", "3e-22", "3e-23", "-0", "-0.0e5",
                          "123456789012345678", "0.30000000000000004"}) {
        // Up to 2^53 = 9007199254740992 every integer is exact in a double, and 10^22 is the
        // largest power of ten that is. 9007199254740993 lies midway between two doubles and must
        // go to the even one, 9007199254740992. The list steps across both limits, and adds
        // negative exponents, signed zeros and an 18-digit number.
        double mine = 1;
        ASSERT_TRUE(parseFreeReal(t, mine)) << t;
        const double want = std::strtod(t, nullptr);
        EXPECT_EQ(std::memcmp(&mine, &want, sizeof mine), 0) << t << ": " << mine;
    }
}

}  // namespace
}  // namespace shoalrun
