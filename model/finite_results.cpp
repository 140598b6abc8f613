#include "finite_results.h"

#include <cmath>

#include "channels.h"
#include "record_format.h"
#include "shoalrun/fields.h"

namespace shoalrun {

namespace {

struct ResultField {
    const char* record_name;
    double RunRecord::*value;
};

// The results of a run that the report shows, in the order the steps
// compute them: the waves at the bed, friction and the near-bed current,
// the thresholds of motion, the timing of the phases, the net transport.
// Every run sets each of them; the parts of the transport that only some
// methods and flows set (SEDXC, SEDXT, SEDYM, CCALC, EFFK) keep the run
// record's earlier values otherwise and are not checked: the net rate and
// direction made from them are.
constexpr ResultField kResults[] = {
    {"UB", &RunRecord::UB},           {"AB", &RunRecord::AB},           {"WL", &RunRecord::WL},
    {"FCW", &RunRecord::FCW},         {"UA", &RunRecord::UA},           {"PHIB", &RunRecord::PHIB},
    {"U100", &RunRecord::U100},       {"USTCS", &RunRecord::USTCS},     {"USTW", &RunRecord::USTW},
    {"USTCW", &RunRecord::USTCW},     {"USTCR", &RunRecord::USTCR},     {"USTCRS", &RunRecord::USTCRS},
    {"TBEDOFF", &RunRecord::TBEDOFF}, {"TBEDON", &RunRecord::TBEDON},   {"TSUSOFF", &RunRecord::TSUSOFF},
    {"TSUSON", &RunRecord::TSUSON},   {"PCTBED", &RunRecord::PCTBED},   {"PCTSUS", &RunRecord::PCTSUS},
    {"USTCS1", &RunRecord::USTCS1},   {"USTWSX", &RunRecord::USTWSX},   {"USTCWSX", &RunRecord::USTCWSX},
    {"USTCWSM", &RunRecord::USTCWSM}, {"SEDV", &RunRecord::SEDV},       {"SEDM", &RunRecord::SEDM},
    {"SEDIR", &RunRecord::SEDIR},
};

}  // namespace
const char* firstNotFiniteResult(const RunRecord& r, double& value) {
    for (const auto& f : kResults) {
        if (!std::isfinite(r.*f.value)) {
            value = r.*f.value;
            return f.record_name;
        }
    }
    return nullptr;
}

void warnNotFiniteResult(const RunRecord& r) {
    double v = 0;
    const char* name = firstNotFiniteResult(r, v);
    if (name == nullptr) return;
    warning("result_not_finite",
            {"", "", " ***WARNING***",
             Rec(" FOR BT#").I(3, r.IRUN).A(" THE RESULT ").A(name).A(" IS NOT A FINITE NUMBER:"),
             " THE VALUES OF THIS RUN LIE OUTSIDE THE RANGE THE FORMULAS CAN COMPUTE;",
             " ITS RESULTS BELOW ARE NOT TO BE USED"});
}

std::string notFiniteMessage(const RunRecord& r) {
    double v = 0;
    const char* name = firstNotFiniteResult(r, v);
    if (name == nullptr) return "";
    std::string quantity = name;
    for (const auto& f : fields())
        if (f.kind == FieldInfo::Kind::Result && f.record_name == quantity) {
            quantity = std::string(f.name) + " (" + name + ", " + f.meaning + ")";
            break;
        }
    return "the result " + quantity + " is " + (std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf") +
           ", not a finite number: the run's values lie outside the range the formulas can compute";
}

}  // namespace shoalrun
