// The checks of a run's values before it is computed: values for which the
// model is undefined reject the run, the Smith method needs waves, and the
// warnings on a grain size outside the range of the chosen transport formula
// and on waves and a current of different directions for the Smith method.
#include "run_checks.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "channels.h"
#include "precision.h"
#include "record_format.h"

namespace shoalrun {

namespace {

// A number as the user would write it, for the rejection messages.
std::string valueText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", v);
    return buf;
}

// Values for which the model is undefined (a divisor of zero, a logarithm of
// zero or less, a negative square root, a sediment that does not sink, or
// numbers that are not finite). Writes the warning and returns false when the
// run has any of them.
// The reason of a rejection: a text, or a function that makes it.
std::string reason(const char* text) { return text; }
template <class MakeText>
std::string reason(const MakeText& make) {
    return make();
}

bool runIsComputable(const RunValues& r, std::vector<std::string>* rejectedFields) {
    std::vector<std::string> problems;
    // Each field in INDATA order: first whether it is a number at all, then
    // whether the model is defined for it. A value that is not finite is
    // named without its value, so that no report holds the text of one.
    // (The message line is built only for a value that has a problem: this
    // check runs for every run of a batch.)
    auto check = [&](const char* name, double v, bool undefined, const auto& why) {
        if (std::isfinite(v) && !undefined) return;
        if (rejectedFields) rejectedFields->push_back(name);
        Rec line(" FOR BT#");
        line.I(3, r.IRUN).A(" ").A(name);
        if (!std::isfinite(v))
            problems.push_back(line.A("  THE VALUE IS NOT A FINITE NUMBER").str());
        else
            problems.push_back(line.A(" = ").A(valueText(v)).A("  ").A(reason(why)).str());
    };
    check("D", r.D, r.D <= 0, "THE WATER DEPTH MUST BE GREATER THAN 0");
    check("U", r.U, r.U < 0, "THE CURRENT SPEED MUST NOT BE NEGATIVE");
    check("Z", r.Z, r.Z <= 0, "THE HEIGHT OF THE CURRENT SPEED ABOVE THE BED MUST BE GREATER THAN 0");
    check("DIR", r.DIR, false, "");
    check("WHT", r.WHT, r.WHT < 0, "THE WAVE HEIGHT MUST NOT BE NEGATIVE");
    check("PER", r.PER, r.WHT > 0 && r.PER <= 0,
          "THE WAVE PERIOD MUST BE GREATER THAN 0 WHEN THERE ARE WAVES");
    check("WDIR", r.WDIR, false, "");
    check("D50", r.D50, r.D50 <= 0, "THE GRAIN SIZE MUST BE GREATER THAN 0");
    check("RH", r.RH, r.RH < 0, "THE BOTTOM ROUGHNESS HEIGHT MUST NOT BE NEGATIVE");
    check("F", r.F, r.F < 0, "THE FRACTION OF SEABED MATERIAL MUST NOT BE NEGATIVE");
    check("RHOS", r.RHOS, std::isfinite(r.RHOW) && r.RHOS <= r.RHOW, [&] {
        return "THE SEDIMENT DENSITY MUST BE GREATER THAN THE FLUID DENSITY RHOW = " +
               valueText(r.RHOW);
    });
    check("RHOW", r.RHOW, r.RHOW <= 0, "THE FLUID DENSITY MUST BE GREATER THAN 0");
    if (problems.empty()) return true;
    std::vector<std::string> message = {"", "", " ***WARNING***"};
    message.insert(message.end(), problems.begin(), problems.end());
    message.push_back(" THE RUN IS NOT COMPUTED");
    for (const auto& l : message) toConsole(l);
    for (const auto& l : message) toOutdata(l);
    noteWarning("run_rejected", message);
    return false;
}

void grainSizeWarning(INT IP1, double D50) {
    // Each threshold is the single-precision value of its decimal, so a grain
    // size typed as exactly that decimal may fall on either side of it.
    auto t18 = [](const char* text) { return Rec().T(18).A(text).str(); };
    auto warn = [](std::initializer_list<std::string> lines) {
        reportWarning("grain_size_outside_range", lines);
    };
    switch (IP1) {
        case 2:
            if (D50 < SP(0.0003f) || D50 > SP(0.0286f))
                warn({"", "", " ***WARNING*** - EINSTEIN-BROWN FORMULA IS BASED ON LABORATORY",
                      t18("EXPERIMENTS USING SEDIMENTS WITH GRAIN SIZES"), t18("OF 0.3 TO 28.6 MM")});
            break;
        case 3:
            if (D50 < SP(0.00018f) || D50 > SP(0.00045f))
                warn({"", "", " ***WARNING*** - BAGNOLD FORMULA IS BASED ON LABORATORY TESTS",
                      t18("WITH GRAIN SIZES BETWEEN 0.18 AND 0.45 MM")});
            break;
        case 4:
            if (D50 < SP(0.0002f))
                warn({"", "", " ***WARNING*** - YALIN FORMULA IS NOT RECOMMENDED FOR USE",
                      t18("WITH SEDIMENTS SMALLER THAN 0.2MM, BASED ON"),
                      t18("THE RESULTS OF SENSITIVITY ANALYSES")});
            break;
        case 5:
            if (D50 < SP(0.00005f) || D50 > SP(0.0291f))
                warn({"", "", " ***WARNING*** - ACKERS-WHITE FORMULA IS BASED ON LABORATORY",
                      t18("EXPERIMENTS USING SEDIMENTS WITH GRAIN SIZES"), t18("OF 0.05 TO 29.1 MM")});
            break;
        case 6:
            if (D50 < SP(0.0000625f))
                warn({"", "", " ***WARNING*** - SMITH (1977) SUSPENDED LOAD METHOD IS NOT INTENDED",
                      t18("FOR SILT: GRAIN SIZES SMALLER THAN 0.0625 MM")});
            break;
        case 7:
            if (D50 > SP(0.00001f))
                warn({"", "",
                      " ***WARNING*** - TARV-GREENBERG METHOD IS NOT INTEND   FOR NON-COHESIVE "
                      "SEDIMENTS"});
            break;
        default:  // method 1, and any code outside 1 to 7, uses Engelund-Hansen
            if (D50 < SP(0.00015f))
                warn({"", "", " ***WARNING*** - ENGELUND-HANSEN FORMULA NOT RECOMMENDED",
                      t18("FOR USE WITH SEDIMENTS SMALLER THAN 0.15 MM")});
            break;
    }
}

}  // namespace

RunAcceptance acceptRun(const RunValues& r, std::vector<std::string>* rejectedFields) {
    if (!runIsComputable(r, rejectedFields)) return RunAcceptance::Rejected;

    // The Smith method needs waves.
    if ((r.IP1 == 6 || r.IP2 == 2) && r.WHT == 0) {
        // The value that the method refuses is the wave height of 0.
        if (rejectedFields) rejectedFields->push_back("WHT");
        const auto lines = {std::string(), std::string(),
                            std::string(" THE SMITH METHOD CANNOT BE USED WITH ONLY CURRENTS   AND NO WAVES")};
        toBoth(lines);
        noteWarning("smith_needs_waves", lines);
        return RunAcceptance::SmithWithoutWaves;
    }

    grainSizeWarning(r.IP1, r.D50);

    // The Smith method takes waves and current along one line.
    if (r.IP2 == 2 || r.IP1 == 6) {
        if (std::tan(r.WDIR * kPi / 180.0) != std::tan(r.DIR * kPi / 180.0)) {
            reportWarning("smith_directions_differ",
                          {" ***WARNING*** - SMITH METHOD ASSUMES WAVES AND CURRENTS ARE IN SAME DIRECTION",
                           Rec(" FOR IRUN = ").I(3, r.IRUN).A(", WAVE DIRECTION IS ").F(12, 7, r.WDIR)
                               .A(" DEGREES TRUE")});
        }
    }
    return RunAcceptance::Accepted;
}
}  // namespace shoalrun
