// The warnings of a run as plain sentences.
#include "warning_sentences.h"

#include <cmath>
#include <cstdio>

#include "shoalrun/fields.h"
#include "transpo.h"

namespace shoalrun {

namespace {

// A computed quantity to four significant digits.
std::string digits4(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

// A grain size in millimetres, as the ranges of the formulas are given.
std::string mm(double metres) { return valueText(std::round(metres * 1e7) / 1e4) + " mm"; }

// The report's lines as one line: the layout's runs of blanks and its line
// breaks made single spaces, the warning marks left out.
std::string oneLine(const std::string& text) {
    std::string s;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] == '\n' ? ' ' : text[i];
        if (c == ' ' && (s.empty() || s.back() == ' ')) continue;
        s += c;
    }
    for (const std::string mark : {"***WARNING*** - ", "***WARNING*** ", "***WARNING***"}) {
        for (std::size_t at; (at = s.find(mark)) != std::string::npos;) s.erase(at, mark.size());
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::string lower;
    for (char c : s) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower;
}

std::string grainSizeSentence(const RunInput& in) {
    const std::string given = "grain_size: " + valueText(in.grain_size) + " m (" + mm(in.grain_size) + ") ";
    switch (in.method) {
        case 2: return given + "is outside 0.3 to 28.6 mm, the grain sizes of the experiments of the Einstein-Brown formula";
        case 3: return given + "is outside 0.18 to 0.45 mm, the grain sizes of the tests of the Bagnold formula";
        case 4: return given + "is below 0.2 mm, for which the Yalin formula is not recommended";
        case 5: return given + "is outside 0.05 to 29.1 mm, the grain sizes of the experiments of the Ackers-White formula";
        case 6: return given + "is below 0.0625 mm (silt), for which the Smith suspended-load method is not intended";
        case 7: return given + "is above 0.01 mm: the cohesive method is not intended for non-cohesive sediments";
        default: return given + "is below 0.15 mm, for which the Engelund-Hansen formula is not recommended";
    }
}

}  // namespace

std::string warningSentence(std::string_view code, const std::string& reportText, const RunInput& in,
                            const RunRecord& r) {
    if (code == "breaking_waves")
        return "wave_height: " + valueText(in.wave_height) + " m breaks in " + valueText(in.depth) +
               " m of water (wavelength " + digits4(r.WL) + " m): linear wave theory is not valid";
    if (code == "dispersion_not_converged")
        return "wave_period: the dispersion equation for " + valueText(in.wave_period) + " s in " +
               valueText(in.depth) + " m of water did not converge in 200 iterations: its last estimate of the wavelength is used";
    if (code == "friction_not_converged")
        return "friction: the Grant and Madsen friction calculation did not converge: its last values are used";
    if (code == "deltcw_above_z")
        return "current_height: " + valueText(in.current_height) +
               " m lies inside the wave boundary layer: the Grant and Madsen method may not be appropriate";
    if (code == "phi100_above_10_degrees")
        return "wave_direction: waves and current are " + digits4(std::fabs(r.PHI100) * 180 / 3.14159265358979323846) +
               " degrees apart, more than 10: the Smith method may not be appropriate";
    if (code == "current_exceeds_waves")
        return "current_speed: the current in the wave boundary layer (" + digits4(r.UA) +
               " m/s) is above the wave orbital velocity (" + digits4(r.UB) +
               " m/s): the Grant and Madsen method may not be appropriate";
    if (code == "waves_exceed_current")
        return "current_speed: the current in the wave boundary layer (" + digits4(r.UA) +
               " m/s) is not above the wave orbital velocity (" + digits4(r.UB) +
               " m/s): the Smith method may not be appropriate";
    if (code == "weak_waves_neglected")
        return "wave_height: the wave motion at the bed of " + valueText(in.wave_height) +
               " m waves is too weak for the combined-flow method: the run is computed as a current alone";
    if (code == "grain_size_outside_range") return grainSizeSentence(in);
    if (code == "smith_directions_differ")
        return "wave_direction: " + valueText(in.wave_direction) + " degrees is not along current_direction " +
               valueText(in.current_direction) + " degrees: the Smith method takes waves and current in one direction";
    if (code == "below_ackers_white_threshold")
        return "the Ackers-White mobility number is below its critical value " + digits4(r.AGR) +
               ": the transport rate is 0";
    if (code == "cohesive_undefined") {
        std::string missing;
        auto add = [&](const char* name) { missing += (missing.empty() ? "" : ", ") + std::string(name); };
        if (r.WSET == 0) add("settling_velocity");
        if (r.PROBR == 0) add("resuspension_probability");
        if (reportText.find("TAUCD IS MISSING") != std::string::npos) add("deposition_stress");
        if (reportText.find("PROBABILITY OF DEPOSITION IS ZERO") != std::string::npos)
            add("deposition_stress (the bed stress is not below it)");
        return "cohesive concentration cannot be calculated: " + (missing.empty() ? std::string("a parameter") : missing) +
               " is 0: the transport rate and concentration are set to 0";
    }
    if (code == "bagnold_efficiency_limited")
        return "the Bagnold efficiency factor came out above 1 and is set to 1: the work of transport cannot exceed the stream power";
    if (code == "transport_exceeds_capacity")
        return "volume_rate: " + digits4(r.SEDV) + " m3/s/m is more than the flow can carry (" +
               digits4(PACKED_BED_CONCENTRATION * r.U100 * r.D) +
               " m3/s/m, a packed bed moving with the current through the whole depth): the transport formula is outside its range";
    if (code == "smith_settling_exponent_too_large")
        return "the Smith settling exponent is above 3.125: the grains are not suspended and the suspended load is 0";
    if (code == "result_not_finite")
        return "a result is not a finite number: the run's values lie outside the range the formulas can compute";
    return oneLine(reportText);
}

std::string stopSentence(const std::string& reportText, const RunInput& in, const RunRecord& r) {
    if (reportText.find("FINE SEDIMENT - THEORY NOT APPLICABLE") != std::string::npos)
        return "grain_size: " + valueText(in.grain_size) + " m is too fine for the Ackers-White method (its dimensionless grain size " +
               digits4(r.DGR) + " is not above 1)";
    if (reportText.find("KELVIN FUNCTIONS AT X=0 ARE INFINITE") != std::string::npos)
        return "the Kelvin functions of the boundary layer have an argument below 1e-6, where they are infinite";
    return oneLine(reportText);
}

}  // namespace shoalrun
