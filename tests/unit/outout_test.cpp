// The RESULTS section of the report and the SEDOUT line: one complete
// section, the conditional blocks, and fields that do not fit.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "steps.h"
#include "channels.h"
#include "record.h"

namespace shoalrun {
namespace {

// Defaults for a run with both waves (UB) and a current (UA), IP1 = 3 and IP2 = 1, so each test
// changes only the fields that pick another branch of the report. The three speeds and the shear
// velocities all differ, so a field printed in the wrong place shows up in the expected text.
// USTW, SEDXC, SEDXT and SEDYM appear in neither the expected report nor the expected table line.
struct Results {
    INT IRUN = 12;
    double UB = 0.4567, AB = 1.2345, WL = 87.654, FCW = 0.012345, UA = 0.3456, U100 = 0.4321;
    double PHIB = std::numbers::pi / 6;  // 30 degrees
    double USTCS1 = 0.02366, USTCS = 0.01554, USTWSX = 0.03, USTCWSX = 0.0321, USTCWSM = 0.0412;
    double USTW = 0.9, USTCW = 0.05678, USTCR = 0.01283, USTCRS = 0.01617;
    // 2.125 and 2.375 are exact in binary, so at two decimals both are true ties. The expected
    // 2.13 and 2.38 fix rounding away from zero; rounding half to even would give 2.12 for the
    // first.
    double TSUSOFF = 1.5, TBEDOFF = 2.125, TSUSON = 3.0, TBEDON = 2.375;
    double PCTBED = 100.0 / 6, PCTSUS = 200.0 / 3;
    INT IP1 = 3, IP2 = 1;
    double EFFK = 0.5, SEDXC = 0.7, SEDXT = 0.8, SEDYM = 0.9;
    double SEDM = 327.01, SEDV = 0.1234, SEDIR = 123.9, CCALC = 1234.5;
};

// Runs OUTOUT on r; returns what it wrote to OUTDATA (SEDOUT in *sedout).
std::string report(const Results& r, std::string* sedout = nullptr) {
    // The channels are shared between calls, so text left by an earlier test or an earlier
    // report() would be mixed into this one.
    channels().clear();
    RunRecord record;
    // Fields are copied one by one, so a field added to Results has no effect on the output until
    // it is also copied here. RunRecord members not listed keep whatever value the record starts
    // with.
    record.IRUN = r.IRUN;
    record.UB = r.UB;
    record.AB = r.AB;
    record.WL = r.WL;
    record.FCW = r.FCW;
    record.UA = r.UA;
    record.U100 = r.U100;
    record.PHIB = r.PHIB;
    record.USTCS1 = r.USTCS1;
    record.USTCS = r.USTCS;
    record.USTWSX = r.USTWSX;
    record.USTCWSX = r.USTCWSX;
    record.USTCWSM = r.USTCWSM;
    record.USTW = r.USTW;
    record.USTCW = r.USTCW;
    record.USTCR = r.USTCR;
    record.USTCRS = r.USTCRS;
    record.TSUSOFF = r.TSUSOFF;
    record.TBEDOFF = r.TBEDOFF;
    record.TSUSON = r.TSUSON;
    record.TBEDON = r.TBEDON;
    record.PCTBED = r.PCTBED;
    record.PCTSUS = r.PCTSUS;
    record.IP1 = r.IP1;
    record.IP2 = r.IP2;
    record.EFFK = r.EFFK;
    record.SEDXC = r.SEDXC;
    record.SEDXT = r.SEDXT;
    record.SEDYM = r.SEDYM;
    record.SEDM = r.SEDM;
    record.SEDV = r.SEDV;
    record.SEDIR = r.SEDIR;
    record.CCALC = r.CCALC;
    OUTOUT(record);
    // OUTOUT must leave the console alone; this is checked for every report the tests make.
    EXPECT_EQ(channels().console, "");
    // Both texts are taken before the clear below, which empties the channels for the next call.
    if (sedout) *sedout = channels().sedout;
    std::string out = channels().outdata;
    channels().clear();
    return out;
}

// Plain substring search. A piece that spans several lines also proves that those lines follow
// each other with nothing between them, which is how the tests check that an optional line is
// absent.
bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

// From the heading to the blank line after the currents block.
const char* const kHeadToCurrents =
    "\n"
    "   RESULTS:\n"
    "\n"
    "          MAX. WAVE-INDUCED BOTTOM HORIZONTAL PARTICLE\n"
    "          VELOCITY, FROM LINEAR WAVE THEORY            =   0.46 M/SEC\n"
    "          MAX. WAVE-INDUCED BOTTOM HORIZONTAL PARTICLE\n"
    "          DISPLACEMENT, FROM LINEAR WAVE THEORY        =    1.23 M\n"
    "          WAVELENGTH, FROM LWT DISPERSION EQUATION =  87.65 M\n"
    "\n"
    "          BOTTOM FRICTION FACTOR = 0.0123\n";

// Kept apart from the heading text because the line naming the source of the friction factor goes
// between the two and varies with the case. U100 comes first (0.4321 as 0.43), then UA (0.3456 as
// 0.35).
const char* const kCurrents =
    "          CURRENT SPEED 1 M. ABOVE SEABED           =   0.43 M/SEC\n"
    "          CURRENT SPEED TO BE USED IN BOTTOM STRESS\n"
    "          CALCULATIONS                              =   0.35 M/SEC\n"
    "          ANGLE BETWEEN WAVE AND CURRENT DIRECTIONS\n"
    "          WITHIN WAVE BOUNDARY LAYER                =  30.00 DEGREES\n"
    "          NOTE:  THIS APPLIES TO MIXED FLOW CONDITIONS ONLY\n"
    "\n";

// Left out as a whole for IP1 = 7, and split at its first blank line by the note for IP1 = 5.
const char* const kThresholdsAndTiming =
    "          CRITICAL SHEAR VELOCITY FOR INITIATION OF\n"
    "          BEDLOAD TRANSPORT                         = 0.0128 M/SEC\n"
    "          CRITICAL SHEAR VELOCITY FOR INITIATION OF\n"
    "          SUSPENDED LOAD TRANSPORT                  = 0.0162 M/SEC\n"
    "\n"
    "          TIME, AFTER PASSAGE OF WAVE CREST, AT WHICH\n"
    "          SUSPENDED LOAD TRANSPORT CEASES            =  1.50 SEC\n"
    "          TIME, AFTER PASSAGE OF WAVE CREST, AT WHICH\n"
    "          BEDLOAD TRANSPORT CEASES                   =  2.13 SEC\n"
    "          TIME, AFTER PASSAGE OF WAVE CREST, AT WHICH\n"
    "          SUSPENDED LOAD TRANSPORT RECOMMENCES       =  3.00 SEC\n"
    "          TIME, AFTER PASSAGE OF WAVE CREST, AT WHICH\n"
    "          BEDLOAD TRANSPORT RECOMMENCES              =  2.38 SEC\n"
    "\n"
    "          PERCENT OF TIME IN ONLY BEDLOAD TRANSPORT PHASE =  16.67\n"
    "          PERCENT OF TIME IN SUSPENDED LOAD TRANSPORT PHASE =  66.67\n"
    "\n";

// Both amounts carry four significant digits: 0.1234 in full, and 327.01 as 327.0. The blanks
// after each number belong to its field, which keeps room for an exponent, so they must stay in
// the expected text.
const char* const kNetTransport =
    "          DIRECTION OF NET SEDIMENT TRANSPORT = 123.90 DEGREES TRUE\n"
    "     TIME-AVERAGED NET SEDIMENT TRANSPORT =  0.1234     M**3/S/M \n"
    "                                              327.0     KG/S/M\n"
    "\n";

// Compares the whole text, so an extra, missing or reordered line fails here even where the
// substring tests would not notice it.
TEST(Outout, CompleteSectionAndTableLine) {
    std::string sedout;
    const std::string out = report(Results{}, &sedout);
    const std::string expected = std::string(kHeadToCurrents) +
                                 "          (GRANT AND MADSEN, 1979)\n" + kCurrents +
                                 kThresholdsAndTiming + kNetTransport +
                                 "          (BAGNOLD (1963) TOTAL LOAD EQUATION)\n"
                                 "           EFFICIENCY FACTOR, K = 0.50\n"
                                 "           FRICTION FACTOR FROM GRANT & MADSEN (1979)  \n"
                                 "           (FOR WAVE-DOMINATED FLOWS)\n";
    EXPECT_EQ(out, expected);
    // I3, seven F8.4, F11.7, I5: 75 columns.
    const std::string line =
        " 12  0.0123  0.0237  0.0155  0.0300  0.0321  0.0412  0.0568327.0100000  123\n";
    // 3 + 7 * 8 + 11 + 5 = 75 columns, plus the newline. No blank is guaranteed between fields:
    // 327.0100000 fills its 11 columns and runs straight on from 0.0568, so a reader of the line
    // has to go by column.
    EXPECT_EQ(line.size(), 76u);
    EXPECT_EQ(sedout, line);
}

// With IP1 = 7 the currents block is followed directly by the net transport, and the concentration
// CCALC is printed (1234.5 as 1.23E+03). IP2 = 2 changes the friction source in both places where
// it is named.
TEST(Outout, CohesiveMethodHasNoThresholdOrTimingLines) {
    Results r;
    r.IP1 = 7;
    r.IP2 = 2;
    const std::string out = report(r);
    const std::string expected =
        std::string(kHeadToCurrents) + "          (SMITH, 1977)\n" + kCurrents + kNetTransport +
        "          TARV AND GREENBERG (1980) COHESIVE SEDIMENT SUSPENDED LOAD\n"
        "\n"
        "          CALCULATED SEDIMENT CONCENTRATION (ppm) (ie mg/l) = 1.23E+03\n"
        "           FRICTION FACTOR FROM SMITH (1977)  \n"
        "           (FOR CURRENT-DOMINATED FLOWS)\n";
    EXPECT_EQ(out, expected);
}

TEST(Outout, WavesOnlyHasNoMethodLines) {
    for (INT ip1 : {1, 3, 6, 7}) {
        Results r;
        // UA alone marks the run as having no current; U100 keeps its nonzero default. IP2 is
        // still 1, yet the source becomes Jonsson rather than Grant and Madsen.
        r.UA = 0;
        r.IP1 = ip1;
        const std::string out = report(r);
        SCOPED_TRACE(ip1);
        EXPECT_TRUE(contains(out, "          BOTTOM FRICTION FACTOR = 0.0123\n"
                                  "          (JONSSON, 1966)\n"
                                  "          CURRENT SPEED 1 M. ABOVE SEABED"));
        // The report ends with the net-transport block.
        const std::string tail = "                                              327.0     KG/S/M\n\n";
        // Without this check a report shorter than the tail would make the unsigned subtraction
        // below wrap, and substr would throw instead of giving a readable failure.
        ASSERT_GE(out.size(), tail.size());
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
        EXPECT_FALSE(contains(out, "LOAD EQUATION"));
        EXPECT_FALSE(contains(out, "TARV AND GREENBERG"));
        EXPECT_FALSE(contains(out, "FRICTION FACTOR FROM"));
    }
}

// UB = 0 alone selects this form, since AB and WL keep their defaults. The source under the
// friction factor becomes Sternberg, while the closing line still follows IP2 = 1. K is printed
// with three decimals here (0.250), against two in the form for waves with a current (0.50).
TEST(Outout, CurrentOnlyBagnoldIsTheModifiedBedloadForm) {
    Results r;
    r.UB = 0;
    r.EFFK = 0.25;
    const std::string out = report(r);
    EXPECT_TRUE(contains(out, "          BOTTOM FRICTION FACTOR = 0.0123\n"
                              "          (STERNBERG, 1971)\n"));
    EXPECT_TRUE(contains(out, kNetTransport + std::string(
                                  "          (MODIFIED BAGNOLD (GADD, 1978) BEDLOAD EQUATION\n"
                                  "           EFFICIENCY FACTOR, K = 0.250\n"
                                  "           FRICTION FACTOR FROM GRANT & MADSEN (1979)  \n")));
}

// IP1 chooses the equation line and IP2 the friction source, independently of each other. IP2 of 1
// or 2 names a source both below the friction factor and at the end; the 0 and 3 used here name
// none in either place.
TEST(Outout, FrictionSourceAndMethodLines) {
    struct Case {
        INT ip1, ip2;
        const char* source;  // nullptr: no source line
        const char* tail;    // the lines after the net-transport block
    } cases[] = {
        {1, 1, "(GRANT AND MADSEN, 1979)",
         "          (ENGELUND-HANSEN (1967) TOTAL LOAD EQUATION)\n"
         "           FRICTION FACTOR FROM GRANT & MADSEN (1979)  \n"
         "           (FOR WAVE-DOMINATED FLOWS)\n"},
        {2, 2, "(SMITH, 1977)",
         "          (EINSTEIN-BROWN (1950) BEDLOAD EQUATION)\n"
         "           FRICTION FACTOR FROM SMITH (1977)  \n"
         "           (FOR CURRENT-DOMINATED FLOWS)\n"},
        {4, 3, nullptr, "          (YALIN (1963) BEDLOAD EQUATION)\n"},
        {5, 0, nullptr, "          (ACKERS-WHITE TOTAL LOAD EQUATION)\n"},
        // Grant-Madsen friction under the Smith suspended-load method.
        {6, 1, "(GRANT AND MADSEN, 1979)",
         "          (SMITH (1977) SUSPENDED LOAD EQUATION)\n"
         "           FRICTION FACTOR FROM GRANT & MADSEN (1979)  \n"
         "           (FOR WAVE-DOMINATED FLOWS)\n"},
        // Codes outside 1..7 are reported as Engelund-Hansen.
        {0, 3, nullptr, "          (ENGELUND-HANSEN (1967) TOTAL LOAD EQUATION)\n"},
        {8, 3, nullptr, "          (ENGELUND-HANSEN (1967) TOTAL LOAD EQUATION)\n"},
    };
    for (const Case& c : cases) {
        Results r;
        r.IP1 = c.ip1;
        r.IP2 = c.ip2;
        const std::string out = report(r);
        // Packs both codes into one number for the failure message: 61 means IP1 = 6 with IP2 = 1.
        SCOPED_TRACE(c.ip1 * 10 + c.ip2);
        const std::string friction = "          BOTTOM FRICTION FACTOR = 0.0123\n";
        // With no source the piece is empty, so the search below requires the currents block to
        // follow the friction factor immediately.
        const std::string next = c.source ? "          " + std::string(c.source) + "\n" : "";
        EXPECT_TRUE(contains(out, friction + next + "          CURRENT SPEED 1 M."));
        const std::string tail = kNetTransport + std::string(c.tail);
        ASSERT_GE(out.size(), tail.size());
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    }
}

// The note sits between the thresholds and the timing lines. OUTOUT prints USTCRS as the record
// holds it: the report still shows 0.0162 beside a bedload threshold of 0.0128, so making the two
// equal is left to whoever fills the record.
TEST(Outout, AckersWhiteNote) {
    Results r;
    r.IP1 = 5;
    const std::string note =
        "          SUSPENDED LOAD TRANSPORT                  = 0.0162 M/SEC\n"
        "\n"
        "          NOTE:  CRITICAL VELOCITY FOR BEDLOAD TRANSPORT \n"
        "                IS CALCULATED USING THE ACKERS-WHITE METHOD RATHER THAN\n"
        "                THE SHIELDS CURVE.  THE CRITICAL VELOCITY FOR SUSPENDED\n"
        "                LOAD TRANSPORT IS NOT USED AND HAS BEEN SET EQUAL TO THE\n"
        "                CRITICAL VELOCITY FOR BEDLOAD TRANSPORT\n"
        "\n"
        "          TIME, AFTER PASSAGE OF WAVE CREST, AT WHICH\n";
    EXPECT_TRUE(contains(report(r), note));
    r.IP1 = 4;
    EXPECT_FALSE(contains(report(r), "ACKERS-WHITE METHOD"));
}

// A number too wide for its field is replaced by asterisks filling that field, so the columns
// after it stay in place. 1000 needs four columns of I3, and 1000.0000000 needs twelve of F11.7.
// The report prints the same SEDM as 1000. because its field there adapts to the size of the
// number.
TEST(Outout, FieldsThatDoNotFit) {
    Results r;
    r.IRUN = 1000;    // I3
    r.SEDM = 1000;    // F11.7 has room for three places before the point
    r.SEDIR = -45.6;  // truncated toward zero in I5
    r.SEDV = 0.00001234;  // below 0.1: G12.4 takes the E form
    r.USTCW = -0.00004;   // rounds to zero, keeps its sign
    std::string sedout;
    const std::string out = report(r, &sedout);
    EXPECT_EQ(sedout,
              "***  0.0123  0.0237  0.0155  0.0300  0.0321  0.0412 -0.0000***********  -45\n");
    EXPECT_TRUE(contains(out, "          DIRECTION OF NET SEDIMENT TRANSPORT = -45.60 DEGREES TRUE\n"
                              "     TIME-AVERAGED NET SEDIMENT TRANSPORT =  0.1234E-04 M**3/S/M \n"
                              "                                              1000.     KG/S/M\n"));

    // Seven decimals give 999.9999999, exactly 11 columns; rounding up to 1000.0000000 would have
    // overflowed the field.
    r.SEDM = 999.99999994;  // still fits after rounding
    r.SEDV = 12345.6;       // 10^4 and above: E form
    r.SEDIR = 123.9;
    report(r, &sedout);
    // Column 59 is where the SEDM field starts, after I3 and seven F8.4. The columns before it
    // still hold the overflowing IRUN and negative USTCW set above, already checked.
    EXPECT_EQ(sedout.substr(59), "999.9999999  123\n");
    EXPECT_TRUE(contains(report(r), " =  0.1235E+05 M**3/S/M \n"));
}

}  // namespace
}  // namespace shoalrun
