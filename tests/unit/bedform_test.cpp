// Bedform classifier: size classes at their bounds, the speed bands of every
// list with their single-precision bounds, the mixed-flow and orthogonal
// classifications and the ripple dimensions.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "record.h"
#include "precision.h"
#include "steps.h"
#include "channels.h"

namespace shoalrun {
namespace {

const double PI = 2 * std::asin(1.0);

struct Flow {
    double D50 = 0.0003;
    double UB = 0;
    double UA = 0;  // also used as U100
    double PHIB = 0;
    double FCW = 0.01;
    double AB = 0.4;
    INT IP1 = 1;
};

std::string run(const Flow& f) {
    channels().clear();
    RunRecord r;
    r.U100 = r.UA = f.UA;
    r.UB = f.UB;
    r.D50 = f.D50;
    r.FCW = f.FCW;
    r.PHIB = f.PHIB;
    r.RHOW = 1025;
    r.RHOS = 2650;
    r.AB = f.AB;
    r.IP1 = f.IP1;
    BEDFORM(r);
    EXPECT_EQ(channels().console, "");
    return channels().outdata;
}

// Lines of the classifier: twenty blanks before the text, or ten with T11.
std::string L(const std::string& text) { return std::string(20, ' ') + text + "\n"; }
std::string L11(const std::string& text) { return std::string(10, ' ') + text + "\n"; }
const std::string HEAD = "\n\n" + L11("EXPECTED BEDFORMS ARE (J. K. TARV):") + "\n";

// Ripple dimension lines; the numbers were computed independently in Python
// from 557 AB (UB AB / nu)^-0.68, 0.00074 (100 L)^1.19 and L = 1000 D50, with
// nu = 0.0013/1025 and the single-precision exponents.
std::string waveDims(const std::string& length, const std::string& height) {
    return L("WAVE RIPPLE LENGTH FROM BOYD ET AL (1988) = " + length + "M") +
           L("WAVE RIPPLE HEIGHT FROM ALLEN (1970)        = " + height + "M");
}
std::string currentDims(const std::string& length, const std::string& height) {
    return L("CURRENT RIPPLE LENGTH FROM YALIN (1964) = " + length + "M") +
           L(" RIPPLE HEIGHT FROM ALLEN (1970)        = " + height + "M");
}
const std::string POORLY = L("POORLY DEVELOPED RIPPLES MAY EXIST DEPENDING ON") +
                           L("LOCAL BIOTURBATION RATES AND BROADNESS OF WAVE SPECTRUM");
std::string preamble(bool coDirectional) {
    return (coDirectional ? L("BEDFORMS UNKNOWN FOR CO-DIRECTIONAL MIXED FLOW") + L("CONDITIONS BUT:")
                          : L("BEDFORMS UNKNOWN FOR ORTHOGONAL MIXED FLOW CONDITIONS ") +
                                L("FOR OTHER THAN FINE-MEDIUM SAND BUT:")) +
           L("WORK BY TARV ET AL (1987) SHOWS THAT INDEPENDENT") +
           L("WAVE AND CURRENT BEDFORMS MAY EXIST WHICH WOULD BE:") + "\n";
}
const std::string ORTHO = L("WORK BY TARV ET AL (1987) SHOWS THAT INDEPENDENT") +
                          L("WAVE AND CURRENT BEDFORMS EXIST WHICH ARE:") + "\n";
const std::string MEDIUM = L("MEDIUM SAND (WENTWORTH SCALE)");
const std::string FINE = L("FINE SAND (WENTWORTH SCALE)");

TEST(Bedform, CohesiveGravelAndVeryFine) {
    Flow f;
    f.IP1 = 7;
    EXPECT_EQ(run(f), "\n\n" + L11("NO BEDFORMS ESTIMATES FOR COHESIVE SEDIMENTS "));
    f = Flow{};
    f.D50 = 0.0021;
    EXPECT_EQ(run(f), HEAD + L("POSSIBLE GRAVEL RIPPLES (E.G. .2 M HIGH & 2 M LONG)") +
                          L("(SEE P.T. HALVOR OF OSTRAVEN FOR FURTHER DETAIL)"));
    f.D50 = 0.000125;
    EXPECT_EQ(run(f), HEAD + L("VERY FINE SAND OR CLAY OR SILT (WENTWORTH SCALE)") +
                          L("NO BEDFORM DATA AVAILABLE"));
}

// The class line is the fifth line of the output; each bound belongs to the
// coarser class.
TEST(Bedform, SizeClassBounds) {
    const struct {
        double D50;
        const char* classLine;
    } cases[] = {
        {0.002, "VERY COARSE SAND (WENTWORTH SCALE)"},
        {0.001, "VERY COARSE SAND (WENTWORTH SCALE)"},
        {0.00099999, "COARSE SAND (WENTWORTH SCALE)"},
        {0.0005, "COARSE SAND (WENTWORTH SCALE)"},
        {0.00049, "MEDIUM SAND (WENTWORTH SCALE)"},
        {0.00025, "MEDIUM SAND (WENTWORTH SCALE)"},
        {0.00024999, "FINE SAND (WENTWORTH SCALE)"},
        {0.00012501, "FINE SAND (WENTWORTH SCALE)"},
    };
    for (const auto& c : cases) {
        Flow f;
        f.D50 = c.D50;
        std::istringstream out(run(f));
        std::string line;
        for (int i = 0; i < 5; ++i) std::getline(out, line);
        EXPECT_EQ(line, std::string(20, ' ') + c.classLine) << "D50 = " << c.D50;
    }
}

// The band lines of one list: the lines after the class line and the flow
// headings, up to the ripple dimensions.
std::vector<std::string> bandLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    for (int i = 0; i < 5; ++i) std::getline(in, line);
    while (std::getline(in, line)) {
        const std::string text = line.size() > 20 ? line.substr(20) : "";
        if (text == "BEDFORM DIMENSIONS NOT YET AVAILABLE" || text == "WAVE INDUCED BEDFORMS:" ||
            text == "CURRENT INDUCED BEDFORMS:")
            continue;
        if (text.rfind("POORLY", 0) == 0 || text.rfind("WAVE RIPPLE LENGTH", 0) == 0 ||
            text.rfind("CURRENT RIPPLE LENGTH", 0) == 0)
            break;
        lines.push_back(text);
    }
    return lines;
}

struct BandList {
    const char* name;
    double D50;
    bool waves;                      // speed is UB (waves alone), else U100 (current alone)
    std::vector<float> bounds;       // lower bounds of the second, third ... band
    std::vector<const char*> texts;  // one per band
};

const std::vector<BandList> HALF_OPEN = {
    {"A", 0.0015, true, {0.3f, 1, 2},
     {"NO TRANSPORT", "WAVE RIPPLES", "WAVE RIPPLES OR WAVE-INDUCED (UPPER) FLAT BED",
      "WAVE-INDUCED (UPPER) FLAT BED"}},
    {"B", 0.0007, true, {0.2f, 0.9f, 1.25f},
     {"NO TRANSPORT", "WAVE RIPPLES", "WAVE RIPPLES OR WAVE-INDUCED (UPPER) FLAT BED",
      "WAVE-INDUCED (UPPER) FLAT BED"}},
    {"C", 0.0003, true, {0.13f, 0.8f, 1},
     {"NO TRANSPORT", "WAVE RIPPLES", "WAVE RIPPLES OR WAVE-INDUCED (UPPER) FLAT BED",
      "WAVE-INDUCED (UPPER) FLAT BED"}},
    {"D", 0.0002, true, {0.1f, 0.7f},
     {"NO TRANSPORT", "WAVE RIPPLES", "WAVE-INDUCED (UPPER) FLAT BED"}},
    {"F", 0.0007, false, {0.25f, 0.35f, 0.4f, 0.45f, 0.5f, 0.6f, 1, 1.5f, 2.4f},
     {"NO TRANSPORT", "CURRENT RIPPLES", "FLAT BED (LOWER)", "FLAT BED (LOWER) OR 2-D MEGARIPPLES",
      "2-D MEGARIPPLES", "2-D MEGARIPPLES OR SAND WAVES", "SAND WAVES OR 3-D MEGARIPPLES",
      "3-D MEGARIPPLES", "FLAT BED (UPPER) AND SAND RIBBONS", "SEDIMENT IN SUSPENSION"}},
    {"G", 0.0003, false, {0.2f, 0.5f, 0.6f, 1, 1.5f, 1.7f},
     {"NO TRANSPORT", "CURRENT RIPPLES", "2-D MEGARIPPLES", "SAND WAVES OR 3-D MEGARIPPLES",
      "3-D MEGARIPPLES", "FLAT BED (UPPER) AND SAND RIBBONS", "SEDIMENT IN SUSPENSION"}},
    {"H", 0.0002, false, {0.13f, 0.6f, 0.85f},
     {"NO TRANSPORT", "CURRENT RIPPLES", "FLAT BED (UPPER) AND SAND RIBBONS",
      "SEDIMENT IN SUSPENSION"}},
};

std::vector<std::string> listAt(const BandList& list, double speed) {
    Flow f;
    f.D50 = list.D50;
    (list.waves ? f.UB : f.UA) = speed;
    return bandLines(run(f));
}

// In a half-open list every speed lies in exactly one band: the single-
// precision bound itself opens the upper band, the double just below it is
// in the lower one, and the decimal written as a double falls on the side
// that its widened single-precision bound gives.
TEST(Bedform, HalfOpenBandsAtAndBesideTheirBounds) {
    for (const auto& list : HALF_OPEN) {
        for (std::size_t i = 0; i < list.bounds.size(); ++i) {
            const double b = SP(list.bounds[i]);
            const std::vector<std::string> lower{list.texts[i]}, upper{list.texts[i + 1]};
            EXPECT_EQ(listAt(list, b), upper) << "list " << list.name << " at " << b;
            EXPECT_EQ(listAt(list, std::nextafter(b, 0.0)), lower)
                << "list " << list.name << " below " << b;
            EXPECT_EQ(listAt(list, b * 1.01), upper) << "list " << list.name << " above " << b;
        }
        EXPECT_EQ(listAt(list, 0.01), std::vector<std::string>{list.texts[0]});
    }
    // The decimals as doubles: 0.3 lies below the single 0.3 (0.30000001),
    // 0.13 above the single 0.13 (0.12999999), 0.45 above 0.44999999.
    EXPECT_EQ(listAt(HALF_OPEN[0], 0.3), std::vector<std::string>{"NO TRANSPORT"});
    EXPECT_EQ(listAt(HALF_OPEN[2], 0.13), std::vector<std::string>{"WAVE RIPPLES"});
    EXPECT_EQ(listAt(HALF_OPEN[4], 0.45), std::vector<std::string>{"2-D MEGARIPPLES"});
}

// List E (very coarse sand, current): closed bands; a speed on a shared
// bound writes the lines of both neighbours.
TEST(Bedform, ListEClosedBandsShareTheirBounds) {
    const BandList E{"E", 0.0015, false, {}, {}};
    using V = std::vector<std::string>;
    const std::string NT = "NO TRANSPORT", MS = "2-D MEGARIPPLES OR SAND WAVES",
                      FL = "FLAT BED (LOWER) OR 2-D MEGARIPPLES OR SAND WAVES", SW = "SAND WAVES",
                      FU = "FLAT BED (UPPER) AND SAND RIBBONS", SS = "SEDIMENT IN SUSPENSION";
    const struct {
        double U100;
        V lines;
    } cases[] = {
        {0.1, {NT}},
        {std::nextafter(SP(0.4f), 0.0), {NT}},
        {SP(0.4f), {MS}},
        {0.42, {MS}},
        {SP(0.45f), {MS, FL}},
        {0.45, {FL}},  // above the single 0.45
        {0.5, {FL, MS}},
        {std::nextafter(0.5, 1.0), {MS}},
        {SP(0.6f), {MS, SW}},
        {0.8, {SW}},
        {1.0, {SW, FU}},
        {std::nextafter(1.0, 0.0), {SW}},
        {2.95, {FU}},  // below the single 2.95
        {SP(2.95f), {FU, SS}},
        {3.5, {SS}},
    };
    for (const auto& c : cases) EXPECT_EQ(listAt(E, c.U100), c.lines) << "U100 = " << c.U100;
}

TEST(Bedform, SingleFlowsOnFineAndMediumSand) {
    Flow f;
    // Waves alone on medium sand.
    f.UB = 0.5;
    EXPECT_EQ(run(f), HEAD + MEDIUM + L("WAVE INDUCED BEDFORMS:") + L("WAVE RIPPLES") +
                          waveDims("  0.065", "  0.007"));
    // Weak waves: wave Shields parameter 0.0429 between 0.04 and 0.18.
    f.UB = 0.2;
    EXPECT_EQ(run(f), HEAD + MEDIUM + L("WAVE INDUCED BEDFORMS:") + L("WAVE RIPPLES") + POORLY +
                          waveDims("  0.121", "  0.014"));
    // A current alone on medium sand.
    f.UB = 0;
    f.UA = 0.3;
    EXPECT_EQ(run(f), HEAD + MEDIUM + L("CURRENT INDUCED BEDFORMS:") + L("CURRENT RIPPLES") +
                          currentDims("  0.300", "  0.042"));
    // No flow on medium sand: the class line alone.
    f.UA = 0;
    EXPECT_EQ(run(f), HEAD + MEDIUM);
    // Fine sand: no heading lines; without any flow list H still applies.
    f.D50 = 0.0002;
    EXPECT_EQ(run(f), HEAD + FINE + L("NO TRANSPORT") + currentDims("  0.200", "  0.026"));
    f.UA = 0.3;
    EXPECT_EQ(run(f), HEAD + FINE + L("CURRENT RIPPLES") + currentDims("  0.200", "  0.026"));
    f.UA = 0;
    f.UB = 0.5;
    f.AB = 1.0;
    EXPECT_EQ(run(f), HEAD + FINE + L("WAVE RIPPLES") + waveDims("  0.087", "  0.010"));
}

TEST(Bedform, CoarseClassesGetTheDominantAndBothIndependentLists) {
    Flow f;
    // Very coarse, co-directional, waves dominate (theta_w 0.482, theta_c 0.032).
    f.D50 = 0.0015;
    f.UB = 1.5;
    f.UA = 0.5;
    f.PHIB = 0.2;
    EXPECT_EQ(run(f), HEAD + L("VERY COARSE SAND (WENTWORTH SCALE)") +
                          L("BEDFORM DIMENSIONS NOT YET AVAILABLE") + preamble(true) +
                          L("WAVE RIPPLES DOMINATE") +
                          L("WAVE RIPPLES OR WAVE-INDUCED (UPPER) FLAT BED") +
                          L("WAVE INDUCED BEDFORMS:") +
                          L("WAVE RIPPLES OR WAVE-INDUCED (UPPER) FLAT BED") +
                          L("CURRENT INDUCED BEDFORMS:") +
                          L("FLAT BED (LOWER) OR 2-D MEGARIPPLES OR SAND WAVES") +
                          L("2-D MEGARIPPLES OR SAND WAVES"));
    // Coarse, orthogonal, current dominates (theta_w 0.057, theta_c 0.176).
    f.D50 = 0.0007;
    f.UB = 0.5;
    f.FCW = 0.005;
    f.UA = 0.8;
    f.PHIB = 1.3;
    EXPECT_EQ(run(f), HEAD + L("COARSE SAND (WENTWORTH SCALE)") +
                          L("BEDFORM DIMENSIONS NOT YET AVAILABLE") + preamble(false) +
                          L("CURRENT RIPPLES DOMINATE") + L("SAND WAVES OR 3-D MEGARIPPLES") +
                          L("WAVE INDUCED BEDFORMS:") + L("WAVE RIPPLES") +
                          L("CURRENT INDUCED BEDFORMS:") + L("SAND WAVES OR 3-D MEGARIPPLES"));
    // Coarse, waves dominate: the dominant wave list is A, the class's own B.
    f.UB = 0.95;
    f.FCW = 0.02;
    f.UA = 0.3;
    f.PHIB = 0;
    EXPECT_EQ(run(f), HEAD + L("COARSE SAND (WENTWORTH SCALE)") +
                          L("BEDFORM DIMENSIONS NOT YET AVAILABLE") + preamble(true) +
                          L("WAVE RIPPLES DOMINATE") + L("WAVE RIPPLES") +
                          L("WAVE INDUCED BEDFORMS:") +
                          L("WAVE RIPPLES OR WAVE-INDUCED (UPPER) FLAT BED") +
                          L("CURRENT INDUCED BEDFORMS:") + L("CURRENT RIPPLES"));
}

TEST(Bedform, CoDirectionalMixedFlowOnFineAndMediumSand) {
    Flow f;
    // Medium sand at exactly 45 degrees (co-directional), waves dominate.
    f.UB = 0.5;
    f.UA = 0.1;
    f.PHIB = PI / 4;
    EXPECT_EQ(run(f), HEAD + MEDIUM + preamble(true) + L("WAVE RIPPLES DOMINATE") +
                          L("WAVE RIPPLES") + waveDims("  0.065", "  0.007"));
    // Just above 45 degrees the flow is orthogonal.
    f.PHIB = std::nextafter(PI / 4, 1.0);
    EXPECT_EQ(run(f).find(preamble(true)), std::string::npos);
    // Fine sand, current dominates (theta_w 0.016, theta_c 0.154).
    f.D50 = 0.0002;
    f.UB = 0.1;
    f.UA = 0.4;
    f.PHIB = 0.1;
    EXPECT_EQ(run(f), HEAD + FINE + preamble(true) + L("CURRENT RIPPLES DOMINATE") +
                          L("CURRENT RIPPLES") + currentDims("  0.200", "  0.026"));
}

// Medium sand, waves and current at 69 degrees. The Shields parameters were
// worked out by hand from 1025 FCW UB^2 / (2 1625 9.81 D50) and
// 1025 0.006 UA^2 / (2 1625 9.81 D50): theta_c = 0.00643 at UA = 0.1, 0.0208 at
// 0.18, 0.0579 at 0.3, 0.103 at 0.4; theta_w = 1.0716 UB^2 with FCW = 0.01.
TEST(Bedform, OrthogonalClassification) {
    const struct {
        double UB, UA;
        std::string body;
    } cases[] = {
        {1.0, 0.1,  // S = 1.08
         L("BEYOND DATA RANGE.") + L("POSSIBLE WAVE/CURRENT INDUCED FLAT BED") +
             L("AND/OR SEDIMENT IN SUSPENSION")},
        {0.1, 0.1,  // S = 0.017
         L("NO TRANSPORT  FLAT BED") + waveDims("  0.194", "  0.025")},
        {0.1, 0.4,  // R = 0.10, S = 0.114
         L("CURRENT RIPPLES DOMINATE") + L("LINGUOID FORMS DOMINATE") +
             waveDims("  0.194", "  0.025")},
        {0.1, 0.3,  // R = 0.19, S = 0.069
         L("CURRENT RIPPLES DOMINATE") + L("STRAIGHT CRESTED AND LINGUOID FORMS PRESENT") +
             waveDims("  0.194", "  0.025")},
        {0.17, 0.18,  // theta_w 0.0310 below 6.18 theta_c^1.314 = 0.0382
         L("CURRENT RIPPLES WITH SUBORDINATE WAVE RIPPLES") + POORLY +
             waveDims("  0.136", "  0.016")},
        {0.2, 0.18,  // theta_w 0.0429 below 32.8 theta_c^1.52 = 0.0912
         L("WAVE AND CURRENT RIPPLES") + POORLY + waveDims("  0.121", "  0.014")},
        {0.3, 0.1,  // theta_w 0.0964 below 4.4e6 theta_c^3.322 = 0.231
         L("WAVE RIPPLES WITH SUBORDINATE CURRENT RIPPLES") + POORLY +
             waveDims("  0.092", "  0.010")},
        {0.6, 0.1,  // theta_w 0.386 above 0.231, S = 0.392
         L("WAVE RIPPLES DOMINATE") + waveDims("  0.057", "  0.006")},
    };
    for (const auto& c : cases) {
        Flow f;
        f.UB = c.UB;
        f.UA = c.UA;
        f.PHIB = 1.2;
        EXPECT_EQ(run(f), HEAD + MEDIUM + ORTHO + c.body) << "UB " << c.UB << " UA " << c.UA;
    }
    // Fine sand takes the same classification.
    Flow f;
    f.D50 = 0.0002;
    f.UB = 1.0;
    f.UA = 0.1;
    f.PHIB = 1.2;
    EXPECT_EQ(run(f), HEAD + FINE + ORTHO + cases[0].body);
}

}  // namespace
}  // namespace shoalrun
