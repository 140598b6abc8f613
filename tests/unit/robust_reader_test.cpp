// The INDATA reader on a file that cannot be read to its end (a device error
// after some runs): no exception escapes, the stream is bad, and READBCH ends
// without the closing line, so the batch is not taken for complete.
#include <gtest/gtest.h>

#include <ios>
#include <sstream>
#include <istream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "readbch.h"
#include "record.h"
#include "steps.h"
#include "channels.h"

namespace {

// Hands out `text`, then fails the next read the way a file stream does.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string text) : text_(std::move(text)) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
    std::string text_;
};

const std::string kRun = "1 20.0 0.5 1.0 45.0 0.0 0.0 0.0 0.0003 0.0 1 2650 1025 1 1\n";

TEST(RobustReader, ReadLineTurnsAReadErrorIntoABadStream) {
    // Cases: the error after complete lines, and in the middle of a line.
    for (const std::string& text : {std::string("header\n"), std::string("header\nhalf a li")}) {
        FailingBuffer buf(text);
        std::istream in(&buf);
        std::string line;
        ASSERT_TRUE(shoalrun::readLine(in, line));
        EXPECT_EQ(line, "header");
        EXPECT_FALSE(shoalrun::readLine(in, line)) << text;
        EXPECT_TRUE(in.bad()) << text;
        EXPECT_EQ(line, "") << text;  // no partial line is passed on as a whole one
        EXPECT_FALSE(shoalrun::readLine(in, line));
    }
}

TEST(RobustReader, ReadbchStopsWithoutTheClosingLineOnAReadError) {
    FailingBuffer buf(kRun + "2 20.0 0.5 1.0 4");
    std::istream in(&buf);
    shoalrun::channels().clear();
    shoalrun::indataStream() = &in;
    shoalrun::RunRecord r;
    auto read = [&] {
        return shoalrun::READBCH(r.IRUN, r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR, r.D50, r.RH, r.F,
                            r.RHOS, r.RHOW, r.IP1, r.IP2);
    };
    EXPECT_TRUE(read());
    EXPECT_EQ(r.IRUN, 1);
    EXPECT_FALSE(read());
    shoalrun::indataStream() = nullptr;
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(shoalrun::channels().console.find("ALL DONE"), std::string::npos)
        << shoalrun::channels().console;
    shoalrun::channels().clear();
}

TEST(RobustReader, EndOfFileStillClosesNormally) {
    std::istringstream in(kRun);
    shoalrun::channels().clear();
    shoalrun::indataStream() = &in;
    shoalrun::RunRecord r;
    EXPECT_TRUE(shoalrun::READBCH(r.IRUN, r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR, r.D50, r.RH,
                             r.F, r.RHOS, r.RHOW, r.IP1, r.IP2));
    EXPECT_FALSE(shoalrun::READBCH(r.IRUN, r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR, r.D50, r.RH,
                              r.F, r.RHOS, r.RHOW, r.IP1, r.IP2));
    shoalrun::indataStream() = nullptr;
    EXPECT_EQ(shoalrun::channels().console, "\nALL DONE, THANK YOU FOR USING SHOALRUN92.\n");
    shoalrun::channels().clear();
}

}  // namespace
