// Inputs outside the range of every method: a current measured above the
// water, waves too short for the depth to reach the bed.
#include "shoalrun/applicability.h"

#include <charconv>
#include <locale>
#include <sstream>
#include <string>

#include "precision.h"

namespace shoalrun {

namespace {

// A number as a user reads it (six significant digits, as a stream writes
// it by default: "%.6g"), whatever the program's locale. Where the standard
// library has the floating-point to_chars, that; elsewhere one stream per
// thread, made and given the classic locale once (making a stream costs far
// more than writing a number).
std::string number(double v) {
#if defined(__cpp_lib_to_chars)
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    return std::string(text, end.ptr);
#else
    thread_local std::ostringstream s = [] {
        std::ostringstream classic;
        classic.imbue(std::locale::classic());
        return classic;
    }();
    s.str(std::string());
    s.clear();
    s << v;
    return s.str();
#endif
}

}  // namespace

double deepWaterWavelength(double wave_period) {
    return (wave_period * GRAV_SI) * wave_period / (2.0 * kPi);
}

bool wavesReachBed(double depth, double wave_height, double wave_period) {
    return !(wave_height == 0 || depth / deepWaterWavelength(wave_period) > SP(0.5f));
}

std::vector<Warning> applicabilityWarnings(const RunInput& in) {
    std::vector<Warning> warnings;
    if (in.current_height > in.depth) {
        warnings.push_back(
            {"current_height_above_depth",
             "The current speed is given at " + number(in.current_height) +
                 " m above the bed, above the water depth of " + number(in.depth) +
                 " m: no method is made for a current measured above the water surface, and the "
                 "current near the bed is taken from it as it stands."});
    }
    if (in.wave_height != 0 && !wavesReachBed(in.depth, in.wave_height, in.wave_period)) {
        warnings.push_back(
            {"waves_do_not_reach_bed",
             "The waves of period " + number(in.wave_period) + " s do not reach the bed in " +
                 number(in.depth) + " m of water (deeper than half their deep-water wavelength of " +
                 number(deepWaterWavelength(in.wave_period)) + " m): the run is computed " +
                 (in.current_speed > 0 ? "as a current alone." : "with no flow at the bed.")});
    }
    return warnings;
}

std::vector<std::int32_t> applicableMethods(const RunInput& in) {
    std::vector<std::int32_t> methods = {1, 2, 3, 4, 5};
    if (in.wave_height > 0) methods.push_back(6);
    const CohesiveInput& c = in.cohesive;
    if (c.initial_concentration != 0 || c.erosion_stress != 0 || c.deposition_stress != 0 ||
        c.settling_velocity != 0 || c.resuspension_probability != 0 || c.erosion_coefficient != 0)
        methods.push_back(7);
    return methods;
}

}  // namespace shoalrun
