// Parameters of the cohesive-sediment method from the optional file COHESIVE,
// and the shared checks of its concentration formula.
#include "cohesive.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "edit.h"
#include "units.h"

namespace shr {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A real in the INDATA number forms: optional sign, digits with an optional
// decimal point, optional exponent with E or D (either case).
bool parseReal(const std::string& s, double& v) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    std::string text = s.substr(0, i);
    if (i < s.size()) {
        const char e = s[i];
        if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return false;
        ++i;
        std::size_t j = i;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const std::size_t firstDigit = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        if (j == firstDigit || j != s.size()) return false;
        text += 'E';
        text += s.substr(i);
    }
    v = std::strtod(text.c_str(), nullptr);
    return true;
}

}  // namespace

bool parseCohesiveParameters(const std::string& text, CohesiveParameters& p, std::string& error) {
    double* const fields[6] = {&p.CINIT, &p.TAUCE, &p.TAUCD, &p.WSET, &p.PROBR, &p.ERCOEF};
    std::size_t pos = 0;
    int taken = 0;  // values (or nulls) assigned so far
    bool afterValue = false;
    while (taken < 6) {
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        if (pos >= text.size()) {
            error = "ONLY " + std::to_string(taken) + " OF THE 6 VALUES FOUND";
            return false;
        }
        if (text[pos] == '/') return true;  // the remaining values are not given
        if (text[pos] == ',') {
            ++pos;
            // The comma that ends a value is its separator; any other comma
            // stands for a null value.
            if (!afterValue) ++taken;
            afterValue = false;
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() && !isBlank(text[end]) && text[end] != ',' && text[end] != '/')
            ++end;
        const std::string item = text.substr(pos, end - pos);
        pos = end;
        int repeat = 1;
        std::string value = item;
        if (const std::size_t star = item.find('*'); star != std::string::npos) {
            const std::string count = item.substr(0, star);
            bool countOk = !count.empty();
            for (char c : count) countOk = countOk && std::isdigit(static_cast<unsigned char>(c));
            repeat = countOk ? std::atoi(count.c_str()) : 0;
            if (repeat <= 0) {
                error = "\"" + item + "\" IS NOT A NUMBER";
                return false;
            }
            value = item.substr(star + 1);
        }
        double v = 0;
        if (!value.empty() && !parseReal(value, v)) {
            error = "\"" + item + "\" IS NOT A NUMBER";
            return false;
        }
        for (int k = 0; k < repeat && taken < 6; ++k, ++taken)
            if (!value.empty()) *fields[taken] = v;
        afterValue = true;
    }
    return true;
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
    r.CINIT = p.CINIT;
    r.TAUCE = p.TAUCE;
    r.TAUCD = p.TAUCD;
    r.WSET = p.WSET;
    r.PROBR = p.PROBR;
    r.ERCOEF = p.ERCOEF;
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
    toOutdata(Rec().T(18).A("GIVE THE SIX PARAMETERS IN THE FILE COHESIVE;"));
    toOutdata(Rec().T(18).A("TRANSPORT RATE AND CONCENTRATION ARE SET TO ZERO"));
}

}  // namespace shr
