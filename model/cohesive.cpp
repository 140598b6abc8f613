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

bool parseCohesiveParameters(const std::string& text, CohesiveParameters& p, std::string& error) {
    double* const fields[6] = {&p.CINIT, &p.TAUCE, &p.TAUCD, &p.WSET, &p.PROBR, &p.ERCOEF};
    std::vector<FreeValue> values(6, FreeValue::realField());
    std::istringstream in(text);
    switch (readFreeForm(in, values)) {
        case FreeStatus::Complete: break;
        case FreeStatus::EndOfFile: error = "FEWER THAN 6 VALUES"; return false;
        case FreeStatus::Unreadable: error = "A VALUE IS NOT A NUMBER"; return false;
    }
    for (int k = 0; k < 6; ++k) {
        if (!values[k].assigned) continue;  // not given: stays 0
        if (!std::isfinite(values[k].real)) {
            error = "A VALUE IS NOT A FINITE NUMBER";
            return false;
        }
        *fields[k] = values[k].real;
    }
    return true;
}

void applyCohesiveParameters(const CohesiveParameters& p, RunRecord& r) {
    r.CINIT = p.CINIT;
    r.TAUCE = p.TAUCE;
    r.TAUCD = p.TAUCD;
    r.WSET = p.WSET;
    r.PROBR = p.PROBR;
    r.ERCOEF = p.ERCOEF;
}

void loadCohesiveParameters(RunRecord& r, const std::string& path) {
    CohesiveParameters p;
    std::ifstream in(path, std::ios::binary);
    if (in.is_open()) {
        std::ostringstream content;
        content << in.rdbuf();
        std::string error;
        if (!parseCohesiveParameters(content.str(), p, error)) {
            p = CohesiveParameters{};
            toBoth({"", "", " ***WARNING*** - FILE COHESIVE CANNOT BE READ: " + error,
                    Rec().T(18).A("THE SIX COHESIVE SEDIMENT PARAMETERS ARE TAKEN AS ZERO").str()});
        }
    }
    applyCohesiveParameters(p, r);
}

double depositionFactor(double TAU, double TAUCD) {
    if (TAUCD == 0) return 0;
    const double PDEP = 1 - TAU / TAUCD;
    return PDEP < 0 ? 0 : PDEP;
}

void cohesiveUndefinedNote(double WSET, double PROBR, double PDEP, double TAUCD) {
    toOutdata("");
    toOutdata("");
    toOutdata(" ***WARNING*** - COHESIVE SEDIMENT CONCENTRATION CANNOT BE CALCULATED:");
    if (WSET == 0) toOutdata(Rec().T(18).A("SETTLING VELOCITY WSET IS MISSING OR ZERO"));
    if (PROBR == 0)
        toOutdata(Rec().T(18).A("PROBABILITY OF RESUSPENSION PROBR IS MISSING OR ZERO"));
    if (PDEP == 0) {
        if (TAUCD == 0)
            toOutdata(Rec().T(18).A("CRITICAL STRESS FOR DEPOSITION TAUCD IS MISSING OR ZERO"));
        else
            toOutdata(Rec().T(18).A("PROBABILITY OF DEPOSITION IS ZERO (BED STRESS NOT BELOW TAUCD)"));
    }
    toOutdata(Rec().T(18).A("(THE SIX PARAMETERS ARE READ FROM THE FILE COHESIVE)"));
    toOutdata(Rec().T(18).A("TRANSPORT RATE AND CONCENTRATION ARE SET TO ZERO"));
}

}  // namespace shoalrun
