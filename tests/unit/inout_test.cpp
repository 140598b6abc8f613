// The input echo: banner for run 1, the input section, the cohesive lines.
#include <gtest/gtest.h>

#include <string>

#include "record.h"
#include "steps.h"
#include "channels.h"

namespace shoalrun {
namespace {

// Runs the input echo on a record and compares the text it leaves in the channels, character by
// character, with expected blocks. Each test alters a copy of one sample record and passes it
// through here, then builds the expected text from the banner, the input section and, for method
// 7, the cohesive lines. Clearing the channels first matters because their text is shared: a
// second echo in one test would otherwise be compared together with the first.
void echo(const RunRecord& r) {
    channels().clear();
    INOUT(r, r.RH);
}

// The values printed here are repeated as fixed text in section(), so a change to one needs the
// same change in the other. The cohesive parameters are not set.
RunRecord sample() {
    RunRecord r;
    r.IRUN = 1;
    r.D = 10;
    r.U = 0.5;
    r.DIR = 45;
    r.Z = 1;
    r.WHT = 1;
    r.PER = 8;
    r.WDIR = 90;
    r.D50 = 0.0005;
    r.RH = 0.02;
    r.RHOS = 2650;
    r.RHOW = 1025;
    r.F = 1;
    r.IP1 = 1;
    return r;
}

const std::string kBanner =
    "\n"
    "          SHR92:  A SEDIMENT TRANSPORT MODEL \n"
    "                  FOR CONTINENTAL SHELF CONDITIONS\n"
    "\n"
    "          OSTRAVEN      SEPTEMBER, 1992\n"
    "\n"
    "          THE USER SHOULD BE FAMILIAR WITH THE EQUATIONS USED\n"
    "          AND THEIR LIMITATIONS\n"
    "\n"
    "          ALL DIMENSIONAL VARIABLES ARE IN SI UNITS\n"
    "\n";

// Depth and grain size arrive as finished field text, padding included: "  10.00" fills all seven
// columns of F7.2. The block ends with a line end so that the cohesive lines can be appended
// directly.
std::string section(const std::string& runLine, const std::string& depth, const std::string& d50) {
    return "\n\n" + runLine +
           "\n"
           "   INPUT DATA:\n"
           "\n"
           "          WATER DEPTH =" + depth + " M\n"
           "          CURRENT SPEED =   0.50  M/SEC\n"
           "          CURRENT DIRECTION =  45.00 DEGREES TRUE\n"
           "          HEIGHT ABOVE BED =   1.00  M\n"
           "          WAVE HEIGHT =   1.00 M\n"
           "          WAVE PERIOD =  8.00 SEC\n"
           "          WAVE DIRECTION =  90.00 DEGREES TRUE\n"
           "\n"
           "          SEDIMENT GRAIN SIZE =" + d50 + " M \n"
           "          SEDIMENT DENSITY = 2650.0 KG/CUBIC M\n"
           "          FRACTION OF SEABED MATERIAL =  1.00\n"
           "          BOTTOM ROUGHNESS HEIGHT = 0.0200 M\n"
           "\n"
           "          FLUID DENSITY = 1025.0 KG/CUBIC M\n";
}

const std::string kRun1 = "                    RUN NUMBER         1";

TEST(Inout, BannerAndInputSectionOfRunOne) {
    echo(sample());
    EXPECT_EQ(channels().console, kBanner);
    // The grain size of 0.0005 m has no room for a leading zero in F6.5.
    EXPECT_EQ(channels().outdata, kBanner + section(kRun1, "  10.00", ".00050"));
    EXPECT_EQ(channels().sedout, "");
}

TEST(Inout, OtherRunsHaveNoBanner) {
    RunRecord r = sample();
    r.IRUN = 2;
    echo(r);
    EXPECT_EQ(channels().console, "");
    EXPECT_EQ(channels().outdata,
              section("                    RUN NUMBER         2", "  10.00", ".00050"));
}

TEST(Inout, ValuesThatDoNotFitGiveAsterisks) {
    RunRecord r = sample();
    r.IRUN = 1234567890;  // ten digits in I9
    r.D = 12345;          // 12345.00 in F7.2
    r.D50 = 1.5;          // 1.50000 in F6.5
    echo(r);
    EXPECT_EQ(channels().console, "");
    // An overflowing field is filled with asterisks to its full width, nine, seven and six here,
    // and the rest of the section prints as usual.
    EXPECT_EQ(channels().outdata,
              section("                    RUN NUMBER *********", "*******", "******"));
}

TEST(Inout, CohesiveMethodListsItsSixParameters) {
    RunRecord r = sample();
    r.IP1 = 7;
    echo(r);
    // The zeros are the values a fresh RunRecord holds, since sample() leaves these six fields
    // alone.
    EXPECT_EQ(channels().outdata,
              kBanner + section(kRun1, "  10.00", ".00050") +
                  "          THE INITIAL ESTIMATE OF SEDIMENT CONCENTR. =   0.00 (ppm) (ie. mg/l)\n"
                  "          THE CRITICAL STRESS FOR EROSION =   0.000 (Pa)\n"
                  "          THE CRITICAL STRESS FOR DEPOSITION  =   0.000 (Pa)\n"
                  "          THE SETTLING VELOCITY  = 0.00000 (m/s)\n"
                  "          THE PROBABILITY OF RESUSPENSION =     0.0\n"
                  "          THE PROPORTIONALITY COEFFICIENT FOR EROSION RATE =     0.0\n");

    // Values of the parameters are placed in the same fields.
    r.CINIT = 150.255;  // 150.25499999... rounds down
    r.TAUCE = 0.1;
    r.TAUCD = 0.0625;   // exact tie: away from zero
    r.WSET = 0.0005;
    // Another exact tie in binary: one decimal gives 0.3, where rounding to even would give 0.2.
    r.PROBR = 0.25;
    r.ERCOEF = 12.34;
    r.IRUN = 3;
    echo(r);
    const std::string& out = channels().outdata;
    const std::string tail =
        "          THE INITIAL ESTIMATE OF SEDIMENT CONCENTR. = 150.25 (ppm) (ie. mg/l)\n"
        "          THE CRITICAL STRESS FOR EROSION =   0.100 (Pa)\n"
        "          THE CRITICAL STRESS FOR DEPOSITION  =   0.063 (Pa)\n"
        "          THE SETTLING VELOCITY  = 0.00050 (m/s)\n"
        "          THE PROBABILITY OF RESUSPENSION =     0.3\n"
        "          THE PROPORTIONALITY COEFFICIENT FOR EROSION RATE =    12.3\n";
    // Stops the test if the output is too short; otherwise the unsigned subtraction below would
    // wrap and substr() would throw.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

}  // namespace
}  // namespace shoalrun
