// The warnings of the library's runs: noted by their codes in channels that
// take no text (no report line is written or formed), worded as sentences in
// the result, and the calling thread's channels left as the caller had them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels.h"
#include "shoalrun/compute.h"

using namespace shoalrun;

namespace {

RunInput currentRun(double d50, int method) {
    RunInput in;
    in.depth = 12;
    in.current_speed = 0.6;
    in.current_height = 1;
    in.grain_size = d50;
    in.method = method;
    in.friction = 1;
    return in;
}

const Warning* findWarning(const RunResult& r, const std::string& code) {
    for (const Warning& w : r.warnings)
        if (w.code == code) return &w;
    return nullptr;
}

}  // namespace

TEST(ChannelsWithoutText, WarningsAreNotedByCodeAndWriteNoLines) {
    Channels& c = channels();
    c.clear();
    c.text = false;
    reportWarning("grain_size_outside_range", {"", "", " ***WARNING*** - A LINE"});
    warning("breaking_waves", {"", " ***WARNING***", " ANOTHER LINE"});
    noteWarningCode("cohesive_undefined");
    EXPECT_EQ(c.outdata, "");
    EXPECT_EQ(c.console, "");
    ASSERT_EQ(c.warnings.size(), 3u);
    EXPECT_EQ(c.warnings[0].code, "grain_size_outside_range");
    EXPECT_EQ(c.warnings[1].code, "breaking_waves");
    EXPECT_EQ(c.warnings[2].code, "cohesive_undefined");
    for (const WarningNote& w : c.warnings) EXPECT_EQ(w.text, "");

    // With text: the report's lines, and the note's text without the blank
    // lines that set it apart.
    c.clear();
    c.text = true;
    reportWarning("grain_size_outside_range", {"", "", " ***WARNING*** - A LINE", "  SECOND"});
    EXPECT_EQ(c.outdata, "\n\n ***WARNING*** - A LINE\n  SECOND\n");
    EXPECT_EQ(c.console, "");
    ASSERT_EQ(c.warnings.size(), 1u);
    EXPECT_EQ(c.warnings[0].text, " ***WARNING*** - A LINE\n  SECOND");
    c.clear();
}

TEST(LibraryWarnings, CallersChannelsKeptAsTheyWere) {
    Channels& c = channels();
    const RunInput fine = currentRun(0.0005, 3);  // outside Bagnold's grain sizes: a warning

    // Empty channels taking text: still empty, still taking text.
    c.clear();
    c.text = true;
    RunResult r = compute(fine);
    EXPECT_EQ(r.warnings.size(), 1u);
    EXPECT_TRUE(c.console.empty() && c.outdata.empty() && c.sedout.empty() && c.warnings.empty());
    EXPECT_TRUE(c.text);

    // Channels holding the caller's own lines and warnings: kept as they were.
    toConsole("caller console");
    toOutdata("caller report");
    c.warnings.push_back({"caller_code", "caller text"});
    compute(fine, r);
    EXPECT_EQ(c.console, "caller console\n");
    EXPECT_EQ(c.outdata, "caller report\n");
    ASSERT_EQ(c.warnings.size(), 1u);
    EXPECT_EQ(c.warnings[0].code, "caller_code");
    EXPECT_EQ(c.warnings[0].text, "caller text");
    EXPECT_TRUE(c.text);

    // Channels set to take no text stay so.
    c.clear();
    c.text = false;
    compute(fine, r);
    EXPECT_FALSE(c.text);
    EXPECT_TRUE(c.warnings.empty());
    c.text = true;
}

// The sentences worded from codes alone, checked against the words of each
// warning with the run's values put in by hand (a value given is written in
// its shortest form, the scientific one where that is shorter: 0.0005 is
// "5e-04"; the millimetres are the size rounded to 0.1 micrometre).
TEST(LibraryWarnings, SentencesFromTheRunsValues) {
    struct Case {
        const char* what;
        RunInput in;
        const char* code;
        const char* sentence;
    };
    auto cohesiveRun = [](double deposition, double settling, double resuspension) {
        RunInput in = currentRun(0.00001, 7);
        in.cohesive.deposition_stress = deposition;
        in.cohesive.settling_velocity = settling;
        in.cohesive.resuspension_probability = resuspension;
        return in;
    };
    const char* const kSetToZero = ": the transport rate and concentration are set to 0";
    const std::vector<Case> cases = {
        {"Bagnold, coarse", currentRun(0.0005, 3), "grain_size_outside_range",
         "grain_size: 5e-04 m (0.5 mm) is outside 0.18 to 0.45 mm, the grain sizes of the tests of the "
         "Bagnold formula"},
        {"Engelund-Hansen, fine", currentRun(0.0001, 1), "grain_size_outside_range",
         "grain_size: 1e-04 m (0.1 mm) is below 0.15 mm, for which the Engelund-Hansen formula is not "
         "recommended"},
        {"Yalin, fine", currentRun(0.00015, 4), "grain_size_outside_range",
         "grain_size: 0.00015 m (0.15 mm) is below 0.2 mm, for which the Yalin formula is not recommended"},
        {"one parameter 0", cohesiveRun(1, 0, 0.5), "cohesive_undefined",
         "the cohesive concentration cannot be calculated: settling_velocity is 0 or missing"},
        {"three parameters 0", cohesiveRun(0, 0, 0), "cohesive_undefined",
         "the cohesive concentration cannot be calculated: settling_velocity, resuspension_probability, "
         "deposition_stress are 0 or missing"},
        {"two parameters 0", cohesiveRun(0, 0.001, 0), "cohesive_undefined",
         "the cohesive concentration cannot be calculated: resuspension_probability, deposition_stress are 0 "
         "or missing"},
        {"bed stress above deposition", cohesiveRun(0.0001, 0.001, 0.5), "cohesive_undefined",
         "the cohesive concentration cannot be calculated: the bed stress is not below deposition_stress 1e-04 Pa"
         ", so no sediment deposits"},
    };
    RunResult reused;  // one result for every case: its warnings' room is reused
    for (const Case& k : cases) {
        compute(k.in, reused);
        const Warning* w = findWarning(reused, k.code);
        ASSERT_NE(w, nullptr) << k.what;
        std::string expected = k.sentence;
        if (std::string(k.code) == "cohesive_undefined") expected += kSetToZero;
        EXPECT_EQ(w->text, expected) << k.what;
        // The same words as a fresh result's.
        const RunResult fresh = compute(k.in);
        ASSERT_EQ(fresh.warnings.size(), reused.warnings.size()) << k.what;
        for (std::size_t i = 0; i < fresh.warnings.size(); ++i) {
            EXPECT_EQ(fresh.warnings[i].code, reused.warnings[i].code) << k.what;
            EXPECT_EQ(fresh.warnings[i].text, reused.warnings[i].text) << k.what;
        }
    }
}
