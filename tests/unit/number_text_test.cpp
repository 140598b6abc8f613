// The portable decimal conversions of doubles: values whose exact decimal
// expansion and rounding are worked out by hand, and the same text as the
// standard library's std::to_chars and std::from_chars over many values of
// every magnitude and many precisions.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "number_text.h"

namespace shoalrun {
namespace {

std::string fixedText(double v, int precision) {
    std::vector<char> buf(1200);
    const auto r = portable::toCharsFixed(buf.data(), buf.data() + buf.size(), v, precision);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf.data(), r.ptr);
}

std::string scientificText(double v, int precision) {
    std::vector<char> buf(1200);
    const auto r = portable::toCharsScientific(buf.data(), buf.data() + buf.size(), v, precision);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf.data(), r.ptr);
}

struct WrittenCase {
    char format;  // 'f' fixed, 'e' scientific
    double v;
    int precision;
    const char* want;
};

// Each expected text follows from the exact binary value: 0.125, 0.375 and
// 2.5 are exact, so they are ties that go to the even digit; 0.1 is
// 0.1000000000000000055511151231257827..., 1e23 is 99999999999999991611392,
// 2^-1074 is 4.9406564584124654...e-324, 2^1023 (1 - 2^-53) 2 is the
// largest double 1.7976931348623157...e+308.
const WrittenCase kWritten[] = {
    {'f', 0.125, 2, "0.12"},
    {'f', 0.375, 2, "0.38"},
    {'f', 2.5, 0, "2"},
    {'f', 3.5, 0, "4"},
    {'f', -0.0, 3, "-0.000"},
    {'f', 0.0, 0, "0"},
    {'f', 0.1, 20, "0.10000000000000000555"},
    {'f', 0.1, 1, "0.1"},
    {'f', 9.995, 2, "9.99"},  // 9.9949999999999992184...
    {'f', 99.5, 0, "100"},
    {'f', 1e23, 0, "99999999999999991611392"},
    {'f', 1e23, 2, "99999999999999991611392.00"},
    {'f', 5e-324, 3, "0.000"},
    {'f', -1.5, 0, "-2"},
    {'e', 0.0, 3, "0.000e+00"},
    {'e', 0.125, 1, "1.2e-01"},
    {'e', 0.1, 17, "1.00000000000000006e-01"},
    {'e', 9.96, 1, "1.0e+01"},
    {'e', 1e23, 0, "1e+23"},
    {'e', 1e23, 22, "9.9999999999999991611392e+22"},
    {'e', 5e-324, 16, "4.9406564584124654e-324"},
    {'e', std::numeric_limits<double>::max(), 16, "1.7976931348623157e+308"},
    {'e', -2.5e-7, 0, "-2e-07"},
    {'e', std::numeric_limits<double>::infinity(), 3, "inf"},
    {'f', -std::numeric_limits<double>::infinity(), 3, "-inf"},
    {'f', std::numeric_limits<double>::quiet_NaN(), 3, "nan"},
};

TEST(NumberText, WrittenAsWorkedOut) {
    for (const auto& c : kWritten) {
        const std::string got = c.format == 'f' ? fixedText(c.v, c.precision) : scientificText(c.v, c.precision);
        EXPECT_EQ(got, c.want) << c.format << " " << c.v << " precision " << c.precision;
    }
}

TEST(NumberText, TooSmallABufferIsSaid) {
    char buf[4];
    auto r = portable::toCharsFixed(buf, buf + sizeof buf, 123.25, 2);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buf + sizeof buf);
    r = portable::toCharsScientific(buf, buf + sizeof buf, 123.25, 2);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
}

#if defined(__cpp_lib_to_chars)
// Doubles of every magnitude: random bit patterns, and short decimals and
// ties (k/8, k/1000) where the rounding direction is decided by one digit.
std::vector<double> sampleValues() {
    std::mt19937_64 rng(20270102);
    std::vector<double> values;
    for (int i = 0; i < 4000; ++i) {
        double v = 0;
        std::uint64_t bits = rng() & 0x7fffffffffffffffULL;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
    }
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 4000; ++i) values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
    for (int k = 0; k < 400; ++k) {
        values.push_back(k / 8.0);
        values.push_back(k / 1000.0);
        values.push_back(-k / 16.0);
    }
    values.push_back(std::numeric_limits<double>::max());
    values.push_back(std::numeric_limits<double>::min());
    values.push_back(std::numeric_limits<double>::denorm_min());
    return values;
}

TEST(NumberText, WritesAsTheStandardLibrary) {
    std::vector<char> mine(1200), theirs(1200);
    const int precisions[] = {0, 1, 2, 5, 9, 16, 17, 25, 60, 77};
    for (double v : sampleValues()) {
        for (int p : precisions) {
            for (auto format : {std::chars_format::fixed, std::chars_format::scientific}) {
                if (format == std::chars_format::fixed && std::fabs(v) > 1e200 && p > 25) continue;
                const auto a = format == std::chars_format::fixed
                                   ? portable::toCharsFixed(mine.data(), mine.data() + mine.size(), v, p)
                                   : portable::toCharsScientific(mine.data(), mine.data() + mine.size(), v, p);
                const auto b = std::to_chars(theirs.data(), theirs.data() + theirs.size(), v, format, p);
                ASSERT_EQ(b.ec, std::errc());
                ASSERT_EQ(std::string(mine.data(), a.ptr), std::string(theirs.data(), b.ptr))
                    << "value " << v << " precision " << p
                    << (format == std::chars_format::fixed ? " fixed" : " scientific");
            }
        }
    }
}

TEST(NumberText, ShortestAndGeneralAsTheStandardLibrary) {
    // The shortest text that reads back (the messages' numbers) and printf's
    // %g with 4 digits, over every magnitude, zeros of both signs and the
    // values not finite.
    std::vector<double> values = sampleValues();
    for (double v : {0.0, -0.0, 1e21, 1e-7, 123456.0, 1234567.0, 0.0001, 0.00001, 9.9995, 99995.0,
                     -3.0, 0.1, 1.0 / 3.0, 5e-324, std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        values.push_back(v);
    char mine[64], theirs[64];
    for (double v : values) {
        auto a = portable::toCharsShortest(mine, mine + sizeof mine, v);
        auto b = std::to_chars(theirs, theirs + sizeof theirs, v);
        ASSERT_EQ(std::string(mine, a.ptr), std::string(theirs, b.ptr)) << "shortest of " << v;
        for (int p : {1, 4, 6, 17}) {
            a = portable::toCharsGeneral(mine, mine + sizeof mine, v, p);
            b = std::to_chars(theirs, theirs + sizeof theirs, v, std::chars_format::general, p);
            ASSERT_EQ(std::string(mine, a.ptr), std::string(theirs, b.ptr)) << "%." << p << "g of " << v;
        }
    }
    // As worked out by hand.
    const std::pair<double, const char*> shortest[] = {
        {0.45, "0.45"}, {-3, "-3"}, {1e22, "1e+22"}, {123000, "123000"}, {1.5e-7, "1.5e-07"}};
    for (const auto& [v, want] : shortest) {
        const auto r = portable::toCharsShortest(mine, mine + sizeof mine, v);
        EXPECT_EQ(std::string(mine, r.ptr), want);
    }
}

TEST(NumberText, ReadsAsTheStandardLibrary) {
    char buf[64];
    for (double v : sampleValues()) {
        for (int p : {3, 9, 16, 20}) {
            const auto w = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, p);
            double mine = -1, theirs = -2;
            const auto a = portable::fromCharsDouble(buf, w.ptr, mine);
            const auto b = std::from_chars(buf, w.ptr, theirs);
            ASSERT_EQ(a.ec, b.ec) << std::string(buf, w.ptr);
            ASSERT_EQ(a.ptr, b.ptr) << std::string(buf, w.ptr);
            if (b.ec == std::errc()) {
                ASSERT_EQ(mine, theirs) << std::string(buf, w.ptr);
            }
        }
    }
}
#endif

struct ReadCase {
    const char* text;
    std::errc ec;
    std::size_t consumed;
    double want;  // where ec is success
};

// What std::from_chars takes in its general format and where it stops.
const ReadCase kRead[] = {
    {"0.1", std::errc(), 3, 0.1},
    {"-2.5e3", std::errc(), 6, -2500.0},
    {"17", std::errc(), 2, 17.0},
    {".5", std::errc(), 2, 0.5},
    {"5.", std::errc(), 2, 5.0},
    {"1e", std::errc(), 1, 1.0},       // an exponent without digits is not read
    {"1e+x", std::errc(), 1, 1.0},
    {"2.5E-1,", std::errc(), 6, 0.25},
    {"9007199254740993", std::errc(), 16, 9007199254740992.0},  // a tie, to the even mantissa
    {"1e400", std::errc::result_out_of_range, 5, 0},
    {"-1e-400", std::errc::result_out_of_range, 7, 0},
    {"1e-310", std::errc(), 6, 1e-310},  // subnormal, read as it is
    {"+1", std::errc::invalid_argument, 0, 0},  // no plus sign
    {" 1", std::errc::invalid_argument, 0, 0},  // no blank
    {"-", std::errc::invalid_argument, 0, 0},
    {".", std::errc::invalid_argument, 0, 0},
    {"", std::errc::invalid_argument, 0, 0},
};

TEST(NumberText, ReadsAsWorkedOut) {
    for (const auto& c : kRead) {
        const std::size_t n = std::strlen(c.text);
        double v = -7;
        const auto r = portable::fromCharsDouble(c.text, c.text + n, v);
        EXPECT_EQ(r.ec, c.ec) << '"' << c.text << '"';
        EXPECT_EQ(static_cast<std::size_t>(r.ptr - c.text), c.consumed) << '"' << c.text << '"';
        if (c.ec == std::errc()) {
            EXPECT_EQ(v, c.want) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(v, -7) << "value untouched for \"" << c.text << '"';
        }
    }
    double v = 0;
    const char inf[] = "-infinity";
    auto r = portable::fromCharsDouble(inf, inf + 9, v);
    EXPECT_EQ(r.ptr, inf + 9);
    EXPECT_TRUE(std::isinf(v) && v < 0);
    const char nan[] = "nan(x1)z";
    r = portable::fromCharsDouble(nan, nan + 8, v);
    EXPECT_EQ(r.ptr, nan + 7);
    EXPECT_TRUE(std::isnan(v));
}

// The functions the model calls give the portable text where they are
// selected (SHOALRUN_PORTABLE_CHARCONV, or a library without them).
TEST(NumberText, SelectedFunctionsGiveTheSameText) {
    char a[64], b[64];
    const auto x = toCharsFixed(a, a + sizeof a, 2.675, 20);
    const auto y = portable::toCharsFixed(b, b + sizeof b, 2.675, 20);
    EXPECT_EQ(std::string(a, x.ptr), std::string(b, y.ptr));
    EXPECT_EQ(std::string(a, x.ptr), "2.67499999999999982236");
    double v = 0;
    const char t[] = "2.675";
    fromCharsDouble(t, t + 5, v);
    EXPECT_EQ(v, 2.675);
}

}  // namespace
}  // namespace shoalrun
