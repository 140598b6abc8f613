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
#include <string_view>
#include <utility>
#include <vector>

#include "channels.h"
#include "precision.h"
#include "record_format.h"

namespace shoalrun {

namespace {

// A number as the report writes it in the rejection messages.
std::string valueText15(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", v);
    return buf;
}

// What a value is, in the report's words: the subject of its rule.
const char* reportSubject(std::string_view recordName) {
    static constexpr std::pair<std::string_view, const char*> kSubjects[] = {
        {"D", "THE WATER DEPTH"},
        {"U", "THE CURRENT SPEED"},
        {"Z", "THE HEIGHT OF THE CURRENT SPEED ABOVE THE BED"},
        {"WHT", "THE WAVE HEIGHT"},
        {"PER", "THE WAVE PERIOD"},
        {"D50", "THE GRAIN SIZE"},
        {"RH", "THE BOTTOM ROUGHNESS HEIGHT"},
        {"F", "THE FRACTION OF SEABED MATERIAL"},
        {"RHOS", "THE SEDIMENT DENSITY"},
        {"RHOW", "THE FLUID DENSITY"},
    };
    for (const auto& [name, subject] : kSubjects)
        if (name == recordName) return subject;
    return "THE VALUE";
}

// The rule a finite value breaks, in the report's words: "THE WATER DEPTH
// MUST BE GREATER THAN 0", "THE SEDIMENT DENSITY MUST BE GREATER THAN THE
// FLUID DENSITY RHOW = 1025", "... WHEN THERE ARE WAVES".
std::string reportReason(const InputFault& fault) {
    using Test = ValueRule::Test;
    const ValueRule& rule = *fault.rule;
    std::string s = reportSubject(fault.field->record_name);
    std::string bound = valueText15(fault.bound);
    if (rule.bound_field) {
        const FieldInfo* other = findField(rule.bound_field);
        const char* name = other ? other->record_name : rule.bound_field;
        bound = std::string(reportSubject(name)) + " " + name + " = " + bound;
    }
    if (rule.test == Test::AtLeast)
        s += fault.bound == 0 && !rule.bound_field ? " MUST NOT BE NEGATIVE" : " MUST NOT BE LESS THAN " + bound;
    else
        s += " MUST BE GREATER THAN " + bound;
    if (rule.when.test == RuleCondition::Test::Above && rule.when.value == 0 &&
        std::string_view(rule.when.field) == "wave_height")
        s += " WHEN THERE ARE WAVES";
    return s;
}

// The line of the report for a refused value. A value that is not finite is
// named without its value, so that no report holds the text of one.
std::string rejectionLine(INT IRUN, const InputFault& fault) {
    Rec line(" FOR BT#");
    line.I(3, IRUN).A(" ").A(fault.field->record_name);
    if (!std::isfinite(fault.value)) return line.A("  THE VALUE IS NOT A FINITE NUMBER").str();
    return line.A(" = ").A(valueText15(fault.value)).A("  ").A(reportReason(fault)).str();
}

// The values for which the model is undefined (a divisor of zero, a
// logarithm of zero or less, a negative square root, a sediment that does
// not sink, or numbers that are not finite), in INDATA order: the warning
// that the run is not computed, one line for each.
void rejectionWarning(INT IRUN, const std::vector<const InputFault*>& faults) {
    std::vector<std::string> message = {"", "", " ***WARNING***"};
    for (const InputFault* f : faults) message.push_back(rejectionLine(IRUN, *f));
    message.push_back(" THE RUN IS NOT COMPUTED");
    for (const auto& l : message) toConsole(l);
    for (const auto& l : message) toOutdata(l);
    noteWarning("run_rejected", message);
}

// A method or friction code the batch file computes as another: the
// warning names the code given and the one the run is computed with.
void codeReadAsWarning(INT IRUN, const InputFault& fault) {
    const bool method = std::string_view(fault.field->name) == "method";
    const std::string name = fault.field->record_name;
    reportWarning(method ? "method_computed_as_1" : "friction_computed_as_1",
                  {"", "",
                   " ***WARNING*** - " + name + " = " + valueText15(fault.value) +
                       (method ? " IS NOT A TRANSPORT METHOD (1 TO 7)" : " IS NOT A FRICTION METHOD (1 OR 2)"),
                   Rec().T(18).A("FOR IRUN = ").I(3, IRUN).A(", THE RUN IS COMPUTED WITH ").A(name).A(" = ")
                       .A(std::to_string(*fault.rule->batch_computes_as))
                       .A(method ? " (ENGELUND-HANSEN)" : " (GRANT AND MADSEN)").str()});
}

// Whether a grain size lies outside the range of the run's transport formula.
// Each threshold is the single-precision value of its decimal, so a grain
// size typed as exactly that decimal may fall on either side of it.
bool grainSizeOutsideRange(INT IP1, double D50) {
    switch (IP1) {
        case 2: return D50 < SP(0.0003f) || D50 > SP(0.0286f);
        case 3: return D50 < SP(0.00018f) || D50 > SP(0.00045f);
        case 4: return D50 < SP(0.0002f);
        case 5: return D50 < SP(0.00005f) || D50 > SP(0.0291f);
        case 6: return D50 < SP(0.0000625f);
        case 7: return D50 > SP(0.00001f);
        default: return D50 < SP(0.00015f);  // method 1, and any code outside 1 to 7: Engelund-Hansen
    }
}

void grainSizeWarning(INT IP1, double D50) {
    if (!grainSizeOutsideRange(IP1, D50)) return;
    // Channels that take no text get the code alone: the lines are not formed.
    if (!writingText()) {
        noteWarningCode("grain_size_outside_range");
        return;
    }
    auto t18 = [](const char* line) { return Rec().T(18).A(line).str(); };
    auto warn = [](std::initializer_list<std::string> lines) { reportWarning("grain_size_outside_range", lines); };
    switch (IP1) {
        case 2:
            warn({"", "", " ***WARNING*** - EINSTEIN-BROWN FORMULA IS BASED ON LABORATORY",
                  t18("EXPERIMENTS USING SEDIMENTS WITH GRAIN SIZES"), t18("OF 0.3 TO 28.6 MM")});
            break;
        case 3:
            warn({"", "", " ***WARNING*** - BAGNOLD FORMULA IS BASED ON LABORATORY TESTS",
                  t18("WITH GRAIN SIZES BETWEEN 0.18 AND 0.45 MM")});
            break;
        case 4:
            warn({"", "", " ***WARNING*** - YALIN FORMULA IS NOT RECOMMENDED FOR USE",
                  t18("WITH SEDIMENTS SMALLER THAN 0.2MM, BASED ON"), t18("THE RESULTS OF SENSITIVITY ANALYSES")});
            break;
        case 5:
            warn({"", "", " ***WARNING*** - ACKERS-WHITE FORMULA IS BASED ON LABORATORY",
                  t18("EXPERIMENTS USING SEDIMENTS WITH GRAIN SIZES"), t18("OF 0.05 TO 29.1 MM")});
            break;
        case 6:
            warn({"", "", " ***WARNING*** - SMITH (1977) SUSPENDED LOAD METHOD IS NOT INTENDED",
                  t18("FOR SILT: GRAIN SIZES SMALLER THAN 0.0625 MM")});
            break;
        case 7:
            warn({"", "",
                  " ***WARNING*** - TARV-GREENBERG METHOD IS NOT INTEND   FOR NON-COHESIVE "
                  "SEDIMENTS"});
            break;
        default:
            warn({"", "", " ***WARNING*** - ENGELUND-HANSEN FORMULA NOT RECOMMENDED",
                  t18("FOR USE WITH SEDIMENTS SMALLER THAN 0.15 MM")});
            break;
    }
}

}  // namespace

void acceptedRunWarnings(const RunInput& r) {
    grainSizeWarning(r.method, r.grain_size);

    // The Smith method takes waves and current along one line.
    if (r.friction == 2 || r.method == 6) {
        if (std::tan(r.wave_direction * kPi / 180.0) != std::tan(r.current_direction * kPi / 180.0)) {
            if (!writingText()) {
                noteWarningCode("smith_directions_differ");
                return;
            }
            reportWarning("smith_directions_differ",
                          {" ***WARNING*** - SMITH METHOD ASSUMES WAVES AND CURRENTS ARE IN SAME DIRECTION",
                           Rec(" FOR IRUN = ").I(3, r.run_number).A(", WAVE DIRECTION IS ")
                               .F(12, 7, r.wave_direction).A(" DEGREES TRUE")});
        }
    }
}

RunVerdict judgeRun(const RunInput& given) {
    // The batch reads its runs' values only; its cohesive parameters come
    // from the file COHESIVE.
    RunVerdict v;
    v.computedAs = given;
    v.computedAs.cohesive = CohesiveInput{};
    std::vector<InputFault> faults = checkInput(v.computedAs);

    // The codes the batch file computes as another are no fault of its
    // runs: the run is checked, and computed, as the code it is read as.
    for (InputFault& f : faults) {
        if (f.rule->batch_computes_as) v.readAs.push_back(f);
        else if (!f.rule->method_requirement) v.refused.push_back(f);
    }
    if (!v.refused.empty()) {
        v.acceptance = RunAcceptance::Rejected;
        return v;
    }
    if (!v.readAs.empty()) {
        v.computedAs = asBatchComputes(v.computedAs);
        faults = checkInput(v.computedAs);
    }
    // The Smith method needs waves: the value that it refuses is the wave
    // height of 0.
    if (!faults.empty()) {
        v.unmet = std::move(faults);
        v.acceptance = RunAcceptance::SmithWithoutWaves;
    }
    return v;
}

RunAcceptance acceptRun(const RunInput& given, std::vector<std::string>* rejectedFields) {
    const RunVerdict v = judgeRun(given);
    if (v.acceptance == RunAcceptance::Rejected) {
        std::vector<const InputFault*> refused;
        for (const InputFault& f : v.refused) {
            refused.push_back(&f);
            if (rejectedFields) rejectedFields->push_back(f.field->record_name);
        }
        rejectionWarning(given.run_number, refused);
        return v.acceptance;
    }
    if (v.acceptance == RunAcceptance::SmithWithoutWaves) {
        if (rejectedFields) rejectedFields->push_back(v.unmet.front().field->record_name);
        const auto lines = {std::string(), std::string(),
                            std::string(" THE SMITH METHOD CANNOT BE USED WITH ONLY CURRENTS   AND NO WAVES")};
        toBoth(lines);
        noteWarning("smith_needs_waves", lines);
        return v.acceptance;
    }
    for (const InputFault& f : v.readAs) codeReadAsWarning(given.run_number, f);
    acceptedRunWarnings(v.computedAs);
    return RunAcceptance::Accepted;
}
}  // namespace shoalrun
