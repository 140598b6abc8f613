// The command line's doors against hostile and careless files: the input
// read once through a buffer that bounds its lines, and JSON strings that
// are strict UTF-8 whatever bytes the cells hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <istream>
#include <string>
#include <unistd.h>

#include "csv_input.h"
#include "input_buffer.h"
#include "progress.h"
#include "row_output.h"
#include "test_files.h"

using namespace shoalrun;
using shoalrun::test::TempFolder;
using shoalrun::test::writeFile;

namespace {

std::string json(const std::string& text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

// Whether the bytes are well-formed UTF-8 (RFC 3629), decoded code point by
// code point: no overlong form, no surrogate, nothing above U+10FFFF.
bool wellFormedUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        unsigned long cp;
        std::size_t n;
        if (b < 0x80) { cp = b; n = 1; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; n = 2; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; n = 3; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; n = 4; }
        else return false;
        if (i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = cp << 6 | (c & 0x3F);
        }
        const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

}  // namespace

TEST(HostileInput, JsonStringsAreStrictUtf8) {
    // Each byte that begins no well-formed character becomes the Latin-1
    // character of that byte (U+00xx: C2 xx or C3 xx-40); well-formed
    // characters stand as they are.
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"ASCII", "abc", "\"abc\""},
        {"e acute, two bytes", "\xC3\xA9", "\"\xC3\xA9\""},
        {"euro sign, three bytes", "\xE2\x82\xAC", "\"\xE2\x82\xAC\""},
        {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
        {"FF 80 80", "\xFF\x80\x80", "\"\xC3\xBF\xC2\x80\xC2\x80\""},
        {"overlong slash C0 AF", "\xC0\xAF", "\"\xC3\x80\xC2\xAF\""},
        {"overlong E0 80 AF", "\xE0\x80\xAF", "\"\xC3\xA0\xC2\x80\xC2\xAF\""},
        {"overlong F0 80 80 AF", "\xF0\x80\x80\xAF", "\"\xC3\xB0\xC2\x80\xC2\x80\xC2\xAF\""},
        {"surrogate U+D800 as ED A0 80", "\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xC2\x80\""},
        {"U+110000 as F4 90 80 80", "\xF4\x90\x80\x80", "\"\xC3\xB4\xC2\x90\xC2\x80\xC2\x80\""},
        {"lead byte F5", "\xF5\x80\x80\x80", "\"\xC3\xB5\xC2\x80\xC2\x80\xC2\x80\""},
        {"a character cut short", "\xE2\x82", "\"\xC3\xA2\xC2\x82\""},
        {"control characters", std::string("\x01\x7F\0", 3), "\"\\u0001\\u007f\\u0000\""},
    };
    for (const auto& c : cases) {
        const std::string got = json(c.in);
        EXPECT_EQ(got, c.out) << c.what;
        EXPECT_TRUE(wellFormedUtf8(got)) << c.what;
    }
}

TEST(HostileInput, EveryByteStringGivesWellFormedJson) {
    // Every sequence of up to three bytes drawn from the bytes that matter
    // to UTF-8 (lead bytes of each length and their limits, continuation
    // bytes at their ends).
    const unsigned char bytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                   0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (unsigned char a : bytes)
        for (unsigned char b : bytes)
            for (unsigned char c : bytes) {
                const std::string s{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
                ASSERT_TRUE(wellFormedUtf8(json(s))) << int(a) << ' ' << int(b) << ' ' << int(c);
            }
}

TEST(HostileInput, FirstLineIsSeenWithoutReadingIt) {
    TempFolder dir;
    writeFile(dir.path() / "runs", "depth,grain_size\r\n10,0.0003\n");
    InputBuffer input((dir.path() / "runs").string());
    EXPECT_EQ(input.firstLine(), "depth,grain_size");
    std::istream in(&input);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "depth,grain_size\r\n10,0.0003\n");
    EXPECT_EQ(input.bytesRead(), 28);  // 16 + 2 + 10
    EXPECT_EQ(input.size(), 28);
}

TEST(HostileInput, ALineLongerThanTheLimitStopsTheReading) {
    TempFolder dir;
    // Lines of 8 bytes are taken with a limit of 8, a ninth byte is not;
    // the message counts a CR LF, a lone CR and an LF each as one line end.
    writeFile(dir.path() / "f", "12345678\r\nabc\rdef\n123456789\nnever");
    InputBuffer input((dir.path() / "f").string(), 8);
    std::istream in(&input);
    std::string line, got;
    while (std::getline(in, line)) got += line + '|';
    EXPECT_TRUE(in.bad());
    EXPECT_TRUE(input.lineTooLong());
    EXPECT_EQ(got, "12345678\r|abc\rdef|");
    EXPECT_EQ(input.error(), (dir.path() / "f").string() +
                                 ", line 4: longer than 8 bytes, the longest line taken (is it a text "
                                 "file with line ends?); the file is not read past it");
}

TEST(HostileInput, PipeIsReadOnce) {
    // A pipe cannot be opened again: the first line looked at must still be
    // read by the reader.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = "depth,grain_size,station\n10,0.0003,a\n12,0.0004,b\n";
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    const std::string path = "/dev/fd/" + std::to_string(fds[0]);
    auto input = std::make_unique<InputBuffer>(path);
    EXPECT_EQ(input->size(), 0);
    ASSERT_TRUE(looksLikeCsv(path, input->firstLine()));
    CsvRunReader reader(std::move(input));
    ASSERT_EQ(reader.error(), "");
    InputRow row;
    std::vector<std::string> extras;
    ASSERT_TRUE(reader.next(row, extras));
    EXPECT_EQ(row.line, 2);
    EXPECT_EQ(row.input.depth, 10);
    EXPECT_EQ(extras, std::vector<std::string>{"a"});
    ASSERT_TRUE(reader.next(row, extras));
    EXPECT_EQ(row.input.grain_size, 0.0004);
    EXPECT_FALSE(reader.next(row, extras));
    EXPECT_EQ(reader.error(), "");
    close(fds[0]);
}

TEST(HostileInput, ProgressEstimateOfAHugeFile) {
    // A CSV of 20 GB of rows of 10 bytes: 2e9 runs; after 1.9e9 runs (19
    // GB) the exact product runs x size, 3.8e19, is past 2^63 (9.2e18).
    const std::int64_t size = 20'000'000'000LL;
    EXPECT_EQ(estimatedTotal(1'900'000'000LL, 19'000'000'000LL, size), 2'000'000'000LL);
    EXPECT_EQ(estimatedTotal(100, 1000, 10000), 1000);
    // Unknown size (a pipe), nothing read yet: the runs read.
    EXPECT_EQ(estimatedTotal(100, 1000, 0), 100);
    EXPECT_EQ(estimatedTotal(0, 0, size), 0);
    // Never fewer than read (a file that grew), never an overflow.
    EXPECT_EQ(estimatedTotal(500, 1000, 900), 500);
    EXPECT_EQ(estimatedTotal(INT64_MAX, 1, INT64_MAX), INT64_MAX);
}
