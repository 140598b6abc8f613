// Parameters of the cohesive-sediment method from the optional file COHESIVE,
// and the shared checks of its concentration formula.
#include "cohesive.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "record_format.h"
#include "readbch.h"
#include "channels.h"

namespace shoalrun {

bool parseCohesiveParameters(const std::string& text, CohesiveInput& p, std::string& error) {
    // Position k here takes the k-th value of the text, so this order must stay that of the file;
    // swapping two entries would silently exchange two parameters.
    double* const fields[6] = {&p.initial_concentration, &p.erosion_stress, &p.deposition_stress,
                               &p.settling_velocity,     &p.resuspension_probability,
                               &p.erosion_coefficient};
    std::vector<FreeValue> values(6, FreeValue::realField());
    std::istringstream in(text);
    switch (readFreeForm(in, values)) {
        case FreeStatus::Complete: break;
        case FreeStatus::EndOfFile: error = "FEWER THAN 6 VALUES"; return false;
        case FreeStatus::Unreadable: error = "A VALUE IS NOT A NUMBER"; return false;
    }
    for (int k = 0; k < 6; ++k) {
        // The field keeps whatever `p` held on entry, so the zero comes from the caller passing a
        // fresh CohesiveInput. In "0.1,,0.05,0.2,0.5,0.01" the erosion stress is such a value.
        if (!values[k].assigned) continue;  // not given: stays 0
        // Values before the faulty one are already stored by now, so after a false return `p` may
        // be partly filled.
        if (!std::isfinite(values[k].real)) {
            error = "A VALUE IS NOT A FINITE NUMBER";
            return false;
        }
        *fields[k] = values[k].real;
    }
    return true;
}

void applyCohesiveParameters(const CohesiveInput& p, RunRecord& r) {
    r.CINIT = p.initial_concentration;
    r.TAUCE = p.erosion_stress;
    r.TAUCD = p.deposition_stress;
    r.WSET = p.settling_velocity;
    r.PROBR = p.resuspension_probability;
    r.ERCOEF = p.erosion_coefficient;
}

void loadCohesiveParameters(RunRecord& r, const std::string& path) {
    CohesiveInput p;
    std::ifstream in(path, std::ios::binary);
    // A file that does not open is no fault: `p` keeps its initial values and no warning is given.
    if (in.is_open()) {
        std::ostringstream content;
        content << in.rdbuf();
        std::string error;
        if (!parseCohesiveParameters(content.str(), p, error)) {
            // Drops the values stored before the fault, so a run never mixes read parameters with
            // zeros put in for the rest.
            p = CohesiveInput{};
            toBoth({"", "", " ***WARNING*** - FILE COHESIVE CANNOT BE READ: " + error,
                    Rec().T(18).A("THE SIX COHESIVE SEDIMENT PARAMETERS ARE TAKEN AS ZERO").str()});
        }
    }
    applyCohesiveParameters(p, r);
}

double depositionFactor(double TAU, double TAUCD) {
    // Also keeps the division below from having a zero divisor.
    if (TAUCD == 0) return 0;
    // With TAUCD = 8, a TAU of 2 gives 0.75; a TAU of 10 gives -0.25, which is returned as 0.
    const double PDEP = 1 - TAU / TAUCD;
    return PDEP < 0 ? 0 : PDEP;
}

void cohesiveUndefinedNote(double WSET, double PROBR, double PDEP, double TAUCD) {
    // Channels that take no text get the code alone (the caller words the
    // warning from the run's values).
    if (!writingText()) {
        // compute() looks for exactly this code among the noted warnings before it calls
        // markNotApplicable, so it must match the code noted with the text below.
        noteWarningCode("cohesive_undefined");
        return;
    }
    auto t18 = [](const char* text) { return Rec().T(18).A(text).str(); };
    std::vector<std::string> lines = {
        "", "", " ***WARNING*** - COHESIVE SEDIMENT CONCENTRATION CANNOT BE CALCULATED:"};
    // The three tests are independent, so one warning can list several causes.
    if (WSET == 0) lines.push_back(t18("SETTLING VELOCITY WSET IS MISSING OR ZERO"));
    if (PROBR == 0) lines.push_back(t18("PROBABILITY OF RESUSPENSION PROBR IS MISSING OR ZERO"));
    if (PDEP == 0) {
        // depositionFactor gives 0 both for a zero TAUCD and for a stress at or above it; TAUCD
        // tells the two apart.
        lines.push_back(TAUCD == 0 ? t18("CRITICAL STRESS FOR DEPOSITION TAUCD IS MISSING OR ZERO")
                                   : t18("PROBABILITY OF DEPOSITION IS ZERO (BED STRESS NOT BELOW TAUCD)"));
    }
    lines.push_back(t18("(THE SIX PARAMETERS ARE READ FROM THE FILE COHESIVE)"));
    lines.push_back(t18("TRANSPORT RATE AND CONCENTRATION ARE SET TO ZERO"));
    for (const auto& l : lines) toOutdata(l);
    noteWarning("cohesive_undefined", lines);
}

}  // namespace shoalrun
