// The cohesive method's parameter file COHESIVE: free-form values, missing and
// unreadable files; and the deposition factor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "cohesive.h"
#include "channels.h"
#include "test_files.h"

using shoalrun::test::slurp;

namespace shoalrun {
namespace {

// Wraps the array so that a function can return it and the tables below can list it.
struct Six {
    double v[6];
};

// Lists the members in the order of the values in the file, so index k in a failure message is the
// position in the text, counted from 0.
Six values(const CohesiveInput& p) {
    return {{p.initial_concentration, p.erosion_stress, p.deposition_stress, p.settling_velocity,
             p.resuspension_probability, p.erosion_coefficient}};
}

// The cases fix how positions are counted. In "2*0 0.5 3*1" the counts 2 + 1 + 3 fill all six
// places; in "2* 7 8 9 10" the bare 2* skips two places, so 7 becomes the third value.
TEST(Cohesive, FreeFormValues) {
    const struct {
        const char* text;
        Six expected;
    } cases[] = {
        {"100 0.1 0.5 0.001 0.5 0.002\n", {{100, 0.1, 0.5, 0.001, 0.5, 0.002}}},
        // Commas, line ends, exponents with E and D.
        {"1.0E2, .1, 5D-1\r\n 1e-3 , 0.5\r\n2.0d-3 and a comment\r\n", {{100, 0.1, 0.5, 0.001, 0.5, 0.002}}},
        // Repeat counts.
        {"2*0 0.5 3*1\n", {{0, 0, 0.5, 1, 1, 1}}},
        // Null values leave their parameter at zero.
        {",,0.5,,,0.002\n", {{0, 0, 0.5, 0, 0, 0.002}}},
        {"2* 7 8 9 10\n", {{0, 0, 7, 8, 9, 10}}},
        // A slash ends the list early.
        {"1 2 / 3 4 5 6\n", {{1, 2, 0, 0, 0, 0}}},
        // Blank lines hold no values.
        {"\n\n   \n1 2 3\n\n4 5 6", {{1, 2, 3, 4, 5, 6}}},
    };
    // A new CohesiveInput for each case: places that the text skips, or that follow a slash, are
    // expected to be zero and must not keep values of the case before.
    for (const auto& c : cases) {
        CohesiveInput p;
        std::string error;
        ASSERT_TRUE(parseCohesiveParameters(c.text, p, error)) << c.text << ": " << error;
        const Six got = values(p);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(got.v[k], c.expected.v[k]) << c.text << " value " << k;
    }
}

// Too few values, text that is no number, and numbers that are not finite have separate messages.
// 1E999 is well formed but too large for a double, so it belongs with NAN and not with "two".
TEST(Cohesive, UnreadableText) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 2 3\n", "FEWER THAN 6 VALUES"},
        {"", "FEWER THAN 6 VALUES"},
        {"1 two 3 4 5 6\n", "A VALUE IS NOT A NUMBER"},
        {"1 2 3 4 5 1.5.5\n", "A VALUE IS NOT A NUMBER"},
        {"1 2 3 4 5 NAN\n", "A VALUE IS NOT A FINITE NUMBER"},
        {"1 2 3 4 5 1E999\n", "A VALUE IS NOT A FINITE NUMBER"},
    };
    for (const auto& c : cases) {
        CohesiveInput p;
        std::string error;
        EXPECT_FALSE(parseCohesiveParameters(c.text, p, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Gives each test an empty pair of output channels and a folder of its own for COHESIVE.
class CohesiveFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs that run at the same time out of each other's
        // folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("cohesive_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "COHESIVE").string();
        // The channels are shared by the whole process, so text left by an earlier test would
        // break the comparisons with "".
        channels().clear();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Binary mode keeps \r\n as given. The temporary stream closes at the end of the statement, so
    // the file is complete before it is loaded.
    void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(CohesiveFile, LoadsTheSixValuesIntoTheRunRecord) {
    write("50 0.2 0.3 0.0005 0.4 0.001\r\n");
    RunRecord r;
    loadCohesiveParameters(r, path_);
    EXPECT_EQ(r.CINIT, 50);
    EXPECT_EQ(r.TAUCE, 0.2);
    EXPECT_EQ(r.TAUCD, 0.3);
    EXPECT_EQ(r.WSET, 0.0005);
    EXPECT_EQ(r.PROBR, 0.4);
    EXPECT_EQ(r.ERCOEF, 0.001);
    EXPECT_EQ(channels().console, "");
    EXPECT_EQ(channels().outdata, "");
}

TEST_F(CohesiveFile, WithoutTheFileTheValuesAreZero) {
    RunRecord r;
    // Set to 1 first, so that the zero below shows that loading overwrites the field even without
    // a file. A missing file is no error and prints nothing.
    r.WSET = 1;
    loadCohesiveParameters(r, (dir_ / "NONE").string());
    EXPECT_EQ(r.WSET, 0);
    EXPECT_EQ(r.CINIT + r.TAUCE + r.TAUCD + r.PROBR + r.ERCOEF, 0);
    EXPECT_EQ(channels().console, "");
    EXPECT_EQ(channels().outdata, "");
}

TEST_F(CohesiveFile, AnUnreadableFileWarnsAndGivesZeros) {
    write("50 0.2 0.3 0.0005 x 0.001\n");
    RunRecord r;
    loadCohesiveParameters(r, path_);
    // The 50 stands before the bad value and is readable, yet it is dropped too: the parameters
    // are not taken over in part.
    EXPECT_EQ(r.CINIT, 0);
    EXPECT_EQ(r.WSET, 0);
    const std::string warning =
        "\n\n ***WARNING*** - FILE COHESIVE CANNOT BE READ: A VALUE IS NOT A NUMBER\n" +
        std::string(17, ' ') + "THE SIX COHESIVE SEDIMENT PARAMETERS ARE TAKEN AS ZERO\n";
    EXPECT_EQ(channels().console, warning);
    EXPECT_EQ(channels().outdata, warning);
}

// The batch program reads COHESIVE once, before the first run, and echoes the
// values of every method-7 run; a broken file is reported ahead of the runs.
TEST_F(CohesiveFile, TheBatchProgramUsesTheFile) {
    // The 7 in the IP1 column selects the cohesive method; without it the run would not echo the
    // parameters searched for below.
    std::ofstream(dir_ / "INDATA", std::ios::binary)
        << " #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2\r\n"
           "  2  10.0  0.50  1.0   30.0  0.0   0.0    0.0  0.000005  0.0   1  2650  1025  7  1\r\n";
    write("100 0.1 0.05 0.0005 0.5 0.002\n");
    // The program is given no paths, so it has to start in the folder that holds INDATA and
    // COHESIVE, where OUTDATA is then read.
    const std::string cmd = "cd '" + dir_.string() + "' && '" SHRBATCH_PATH "' > CONSOLE";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string out = slurp(dir_ / "OUTDATA");
    EXPECT_NE(out.find("          THE SETTLING VELOCITY  = 0.00050 (m/s)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("          THE CRITICAL STRESS FOR DEPOSITION  =   0.050 (Pa)\n"),
              std::string::npos);

    // The same command again, now with three values in place of six. It must still end with status
    // 0, with the warning at the very start of both outputs and the settling velocity echoed as
    // zero.
    write("100 0.1 0.05\n");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string warning =
        "\n\n ***WARNING*** - FILE COHESIVE CANNOT BE READ: FEWER THAN 6 VALUES\n" +
        std::string(17, ' ') + "THE SIX COHESIVE SEDIMENT PARAMETERS ARE TAKEN AS ZERO\n";
    out = slurp(dir_ / "OUTDATA");
    EXPECT_EQ(out.substr(0, warning.size()), warning);
    EXPECT_NE(out.find("          THE SETTLING VELOCITY  = 0.00000 (m/s)\n"), std::string::npos);
    EXPECT_EQ(slurp(dir_ / "CONSOLE").substr(0, warning.size()), warning);
}

// Below the threshold the factor is 1 - 0.2/0.5 = 0.6, compared with a tolerance for rounding. At
// 0.6 the same formula would give -0.2, but the factor must stay at 0, and a zero threshold must
// not lead to a division by zero.
TEST(Cohesive, DepositionFactor) {
    EXPECT_DOUBLE_EQ(depositionFactor(0.2, 0.5), 0.6);
    EXPECT_EQ(depositionFactor(0.5, 0.5), 0);
    EXPECT_EQ(depositionFactor(0.6, 0.5), 0);
    EXPECT_EQ(depositionFactor(0.0, 0.0), 0);  // no deposition threshold: nothing deposits
    EXPECT_EQ(depositionFactor(0.3, 0.0), 0);
}

}  // namespace
}  // namespace shoalrun
