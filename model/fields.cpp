// The table of every input and result column.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "shoalrun/fields.h"

namespace shoalrun {

namespace {

using K = FieldInfo::Kind;
using T = FieldInfo::Type;
using In = const RunInput&;
using Out = const RunResult&;

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string s;
    for (const auto& i : items) {
        if (!s.empty()) s += separator;
        s += i;
    }
    return s;
}

std::string warningCodes(Out r) {
    std::string s;
    for (const auto& w : r.warnings) {
        if (!s.empty()) s += ';';
        s += w.code;
    }
    return s;
}

std::string warningTexts(Out r) {
    std::string s;
    for (const auto& w : r.warnings) {
        if (!s.empty()) s += "\n\n";
        s += w.text;
    }
    return s;
}

// The east and north parts of a unit vector pointing towards a compass
// direction in degrees. The angle is first brought within 45 degrees of a
// compass axis, so that a direction along an axis (0, 90, 180, 270) has an
// exact 0 across it.
// A direction that is not a number (the yardstick of a run without one)
// has no components: both are NaN.
void compassComponents(double degrees, double& east, double& north) {
    const double kPi = 3.14159265358979323846;
    if (!std::isfinite(degrees)) {
        east = north = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // A run's columns ask for the parts of one direction in turn (those of
    // its mass rate, then of its volume rate): the direction asked for last
    // on this thread is kept with its parts.
    thread_local std::uint64_t lastBits = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN());
    thread_local double lastEast = 0, lastNorth = 0;
    if (std::bit_cast<std::uint64_t>(degrees) == lastBits) {
        east = lastEast;
        north = lastNorth;
        return;
    }
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360.0;
    const double quarter = std::nearbyint(turn / 90.0);
    const double rest = (turn - 90.0 * quarter) * (kPi / 180.0);
    const double s = std::sin(rest), c = std::cos(rest);
    switch (static_cast<int>(quarter) % 4) {
        case 0: east = s; north = c; break;
        case 1: east = c; north = -s; break;
        case 2: east = -s; north = -c; break;
        default: east = -c; north = s; break;
    }
    lastBits = std::bit_cast<std::uint64_t>(degrees);
    lastEast = east;
    lastNorth = north;
}

// A rate (signed where the method gives a sign) times the east or north part
// of the transport direction: the net transport as a vector. A rate of 0
// gives +0, not -0.
double eastPart(double rate, double degrees) {
    double e = 0, n = 0;
    compassComponents(degrees, e, n);
    return rate * e + 0.0;
}

double northPart(double rate, double degrees) {
    double e = 0, n = 0;
    compassComponents(degrees, e, n);
    return rate * n + 0.0;
}

const FieldInfo kFields[] = {
    {"run_number", "-", "number of the run", "IRUN", K::Input, T::Integer,
     [](In in, Out) { return double(in.run_number); }, nullptr},
    {"depth", "m", "water depth", "D", K::Input, T::Real,
     [](In in, Out) { return double(in.depth); }, nullptr, nullptr, true},
    {"current_speed", "m/s", "current speed at height current_height", "U", K::Input, T::Real,
     [](In in, Out) { return double(in.current_speed); }, nullptr},
    {"current_height", "m", "height above the bed at which current_speed applies", "Z", K::Input, T::Real,
     [](In in, Out) { return double(in.current_height); }, nullptr},
    {"current_direction", "degrees true", "direction the current flows towards", "DIR", K::Input, T::Real,
     [](In in, Out) { return double(in.current_direction); }, nullptr},
    {"wave_height", "m", "wave height of the monochromatic wave (0 for a current alone)", "WHT", K::Input, T::Real,
     [](In in, Out) { return double(in.wave_height); }, nullptr},
    {"wave_period", "s", "wave period", "PER", K::Input, T::Real,
     [](In in, Out) { return double(in.wave_period); }, nullptr},
    {"wave_direction", "degrees true", "direction the waves travel towards (only its axis matters)", "WDIR", K::Input, T::Real,
     [](In in, Out) { return double(in.wave_direction); }, nullptr},
    {"grain_size", "m", "median grain size", "D50", K::Input, T::Real,
     [](In in, Out) { return double(in.grain_size); }, nullptr, nullptr, true},
    {"roughness_height", "m", "bottom roughness (ripple) height, 0 for a flat bed", "RH", K::Input, T::Real,
     [](In in, Out) { return double(in.roughness_height); }, nullptr},
    {"fraction", "-", "fraction of the bed material of grain size grain_size", "F", K::Input, T::Real,
     [](In in, Out) { return double(in.fraction); }, nullptr},
    {"sediment_density", "kg/m3", "sediment density", "RHOS", K::Input, T::Real,
     [](In in, Out) { return double(in.sediment_density); }, nullptr},
    {"water_density", "kg/m3", "fluid density", "RHOW", K::Input, T::Real,
     [](In in, Out) { return double(in.water_density); }, nullptr},
    {"method", "-", "transport method: 1 Engelund-Hansen, 2 Einstein-Brown, 3 Bagnold, 4 Yalin, 5 Ackers-White, 6 Smith suspended load, 7 cohesive", "IP1", K::Input, T::Integer,
     [](In in, Out) { return double(in.method); }, nullptr},
    {"friction", "-", "friction method for waves with a current: 1 Grant and Madsen, 2 Smith", "IP2", K::Input, T::Integer,
     [](In in, Out) { return double(in.friction); }, nullptr},
    {"initial_concentration", "ppm", "cohesive method: initial estimate of the concentration", "CINIT", K::Input, T::Real,
     [](In in, Out) { return double(in.cohesive.initial_concentration); }, nullptr},
    {"erosion_stress", "Pa", "cohesive method: critical bed stress for erosion", "TAUCE", K::Input, T::Real,
     [](In in, Out) { return double(in.cohesive.erosion_stress); }, nullptr},
    {"deposition_stress", "Pa", "cohesive method: critical bed stress for deposition", "TAUCD", K::Input, T::Real,
     [](In in, Out) { return double(in.cohesive.deposition_stress); }, nullptr},
    {"settling_velocity", "m/s", "cohesive method: settling velocity", "WSET", K::Input, T::Real,
     [](In in, Out) { return double(in.cohesive.settling_velocity); }, nullptr},
    {"resuspension_probability", "-", "cohesive method: probability of resuspension", "PROBR", K::Input, T::Real,
     [](In in, Out) { return double(in.cohesive.resuspension_probability); }, nullptr},
    {"erosion_coefficient", "-", "cohesive method: erosion-rate coefficient", "ERCOEF", K::Input, T::Real,
     [](In in, Out) { return double(in.cohesive.erosion_coefficient); }, nullptr},
    {"status", "-", "what became of the run: computed, rejected, not_computable, unreadable", "",
     K::Result, T::Text, nullptr, [](In, Out r) { return std::string(statusName(r.status)); },
     [](In, Out r) { return std::string_view(statusName(r.status)); }},
    {"message", "-", "why the run was rejected or not computed", "", K::Result, T::Text, nullptr,
     [](In, Out r) { return r.message; }, [](In, Out r) { return std::string_view(r.message); }},
    {"rejected_fields", "-", "record names of the refused values, separated by semicolons", "",
     K::Result, T::Text, nullptr, [](In, Out r) { return join(r.rejected_fields, ";"); }},
    {"warning_codes", "-", "codes of the run's warnings, separated by semicolons", "", K::Result,
     T::Text, nullptr, [](In, Out r) { return warningCodes(r); }},
    {"warnings", "-", "texts of the run's warnings as the report writes them", "", K::Result,
     T::Text, nullptr, [](In, Out r) { return warningTexts(r); }},
    {"orbital_velocity", "m/s", "maximum bottom orbital velocity", "UB", K::Result, T::Real,
     [](In, Out r) { return r.orbital_velocity; }, nullptr},
    {"orbital_excursion", "m", "maximum bottom orbital excursion", "AB", K::Result, T::Real,
     [](In, Out r) { return r.orbital_excursion; }, nullptr},
    {"wavelength", "m", "wavelength", "WL", K::Result, T::Real,
     [](In, Out r) { return r.wavelength; }, nullptr},
    {"breaking", "-", "1 when the breaking-wave warning was given", "IBRK", K::Result, T::Boolean,
     [](In, Out r) { return r.breaking ? 1.0 : 0.0; }, nullptr},
    {"roughness_height_used", "m", "roughness height used by the friction step (the grain size where 0 was given)", "RH", K::Result, T::Real,
     [](In, Out r) { return r.roughness_height_used; }, nullptr},
    {"apparent_roughness", "m", "apparent bottom roughness felt by the current", "Z0C", K::Result, T::Real,
     [](In, Out r) { return r.apparent_roughness; }, nullptr},
    {"friction_factor", "-", "wave (or wave-current) friction factor", "FCW", K::Result, T::Real,
     [](In, Out r) { return r.friction_factor; }, nullptr},
    {"current_speed_bl", "m/s", "current speed used in the bottom-stress calculations", "UA", K::Result, T::Real,
     [](In, Out r) { return r.current_speed_bl; }, nullptr},
    {"angle_bl", "rad", "wave-current angle within the wave boundary layer", "PHIB", K::Result, T::Real,
     [](In, Out r) { return r.angle_bl; }, nullptr},
    {"current_speed_1m", "m/s", "current speed 1 m above the bed", "U100", K::Result, T::Real,
     [](In, Out r) { return r.current_speed_1m; }, nullptr},
    {"angle_folded", "rad", "wave-current angle folded to 0..pi/2", "PHI100", K::Result, T::Real,
     [](In, Out r) { return r.angle_folded; }, nullptr},
    {"ustar_current_skin", "m/s", "skin-friction current shear velocity", "USTCS", K::Result, T::Real,
     [](In, Out r) { return r.ustar_current_skin; }, nullptr},
    {"ustar_wave_skin", "m/s", "skin-friction wave shear velocity", "USTWS", K::Result, T::Real,
     [](In, Out r) { return r.ustar_wave_skin; }, nullptr},
    {"ustar_combined_skin", "m/s", "skin-friction combined shear velocity", "USTCWS", K::Result, T::Real,
     [](In, Out r) { return r.ustar_combined_skin; }, nullptr},
    {"ustar_current", "m/s", "total-roughness current shear velocity", "USTC", K::Result, T::Real,
     [](In, Out r) { return r.ustar_current; }, nullptr},
    {"ustar_wave", "m/s", "total-roughness wave shear velocity", "USTW", K::Result, T::Real,
     [](In, Out r) { return r.ustar_wave; }, nullptr},
    {"ustar_combined", "m/s", "total-roughness combined shear velocity", "USTCW", K::Result, T::Real,
     [](In, Out r) { return r.ustar_combined; }, nullptr},
    {"ustar_critical_bedload", "m/s", "critical shear velocity for bedload", "USTCR", K::Result, T::Real,
     [](In, Out r) { return r.ustar_critical_bedload; }, nullptr},
    {"ustar_critical_suspension", "m/s", "critical shear velocity for suspension", "USTCRS", K::Result, T::Real,
     [](In, Out r) { return r.ustar_critical_suspension; }, nullptr},
    {"velocity_critical_bedload", "m/s", "critical near-bed velocity for bedload", "UCR", K::Result, T::Real,
     [](In, Out r) { return r.velocity_critical_bedload; }, nullptr},
    {"velocity_critical_suspension", "m/s", "critical near-bed velocity for suspension", "UCRS", K::Result, T::Real,
     [](In, Out r) { return r.velocity_critical_suspension; }, nullptr},
    {"dimensionless_grain_size", "-", "Ackers-White dimensionless grain size", "DGR", K::Result, T::Real,
     [](In, Out r) { return r.dimensionless_grain_size; }, nullptr},
    {"critical_mobility", "-", "Ackers-White critical mobility number", "AGR", K::Result, T::Real,
     [](In, Out r) { return r.critical_mobility; }, nullptr},
    {"time_bedload_off", "s", "time after the crest at which bedload ceases", "TBEDOFF", K::Result, T::Real,
     [](In, Out r) { return r.time_bedload_off; }, nullptr},
    {"time_bedload_on", "s", "time after the crest at which bedload recommences", "TBEDON", K::Result, T::Real,
     [](In, Out r) { return r.time_bedload_on; }, nullptr},
    {"time_suspension_off", "s", "time after the crest at which suspension ceases", "TSUSOFF", K::Result, T::Real,
     [](In, Out r) { return r.time_suspension_off; }, nullptr},
    {"time_suspension_on", "s", "time after the crest at which suspension recommences", "TSUSON", K::Result, T::Real,
     [](In, Out r) { return r.time_suspension_on; }, nullptr},
    {"percent_bedload", "%", "percent of the wave period in the bedload-only phase", "PCTBED", K::Result, T::Real,
     [](In, Out r) { return r.percent_bedload; }, nullptr},
    {"percent_suspension", "%", "percent of the wave period in the suspension phase", "PCTSUS", K::Result, T::Real,
     [](In, Out r) { return r.percent_suspension; }, nullptr},
    {"ustar_current_sternberg", "m/s", "Sternberg current shear velocity", "USTCS1", K::Result, T::Real,
     [](In, Out r) { return r.ustar_current_sternberg; }, nullptr},
    {"ustar_current_transport", "m/s", "current shear velocity used for transport", "USTCSX", K::Result, T::Real,
     [](In, Out r) { return r.ustar_current_transport; }, nullptr},
    {"ustar_wave_transport", "m/s", "skin-friction wave shear velocity used for transport", "USTWSX", K::Result, T::Real,
     [](In, Out r) { return r.ustar_wave_transport; }, nullptr},
    {"ustar_combined_transport", "m/s", "skin-friction combined shear velocity used for transport", "USTCWSX", K::Result, T::Real,
     [](In, Out r) { return r.ustar_combined_transport; }, nullptr},
    {"ustar_combined_gm", "m/s", "skin-friction combined shear velocity of Grant and Madsen", "USTCWSM", K::Result, T::Real,
     [](In, Out r) { return r.ustar_combined_gm; }, nullptr},
    {"volume_rate", "m3/s/m", "net transport rate by volume of grains (no pores), per metre of bed width", "SEDV", K::Result, T::Real,
     [](In, Out r) { return r.volume_rate; }, nullptr},
    {"mass_rate", "kg/s/m", "net transport rate by mass of grains, per metre of bed width", "SEDM", K::Result, T::Real,
     [](In, Out r) { return r.mass_rate; }, nullptr},
    {"direction", "degrees true", "direction of the net transport", "SEDIR", K::Result, T::Real,
     [](In, Out r) { return r.direction; }, nullptr},
    {"volume_rate_east", "m3/s/m", "eastward component of the net transport by volume: volume_rate times the sine of direction (a negative rate points against direction)", "", K::Result, T::Real,
     [](In, Out r) { return eastPart(r.volume_rate, r.direction); }, nullptr},
    {"volume_rate_north", "m3/s/m", "northward component of the net transport by volume: volume_rate times the cosine of direction", "", K::Result, T::Real,
     [](In, Out r) { return northPart(r.volume_rate, r.direction); }, nullptr},
    {"mass_rate_east", "kg/s/m", "eastward component of the net transport by mass: mass_rate times the sine of direction (a negative rate points against direction)", "", K::Result, T::Real,
     [](In, Out r) { return eastPart(r.mass_rate, r.direction); }, nullptr},
    {"mass_rate_north", "kg/s/m", "northward component of the net transport by mass: mass_rate times the cosine of direction", "", K::Result, T::Real,
     [](In, Out r) { return northPart(r.mass_rate, r.direction); }, nullptr},
    {"crest_transport", "m3/m", "along-wave transport of the crest-side phase of one wave", "SEDXC", K::Result, T::Real,
     [](In, Out r) { return r.crest_transport; }, nullptr},
    {"trough_transport", "m3/m", "along-wave transport of the trough-side phase of one wave", "SEDXT", K::Result, T::Real,
     [](In, Out r) { return r.trough_transport; }, nullptr},
    {"across_rate", "m3/s/m", "time-averaged transport across the wave line", "SEDYM", K::Result, T::Real,
     [](In, Out r) { return r.across_rate; }, nullptr},
    {"concentration", "ppm", "calculated concentration of the cohesive method", "CCALC", K::Result, T::Real,
     [](In, Out r) { return r.concentration; }, nullptr},
    {"bagnold_efficiency", "-", "Bagnold efficiency factor as the report shows it", "EFFK", K::Result, T::Real,
     [](In, Out r) { return r.bagnold_efficiency; }, nullptr},
    {"reference_rate", "kg/s/m", "yardstick: Soulsby-van Rijn total load by mass of grains, per metre of bed width (NaN without a current)", "", K::Result, T::Real,
     [](In, Out r) { return r.reference_rate; }, nullptr},
    {"reference_volume_rate", "m3/s/m", "yardstick: Soulsby-van Rijn total load by volume of grains (no pores)", "", K::Result, T::Real,
     [](In, Out r) { return r.reference_volume_rate; }, nullptr},
    {"reference_bedload_rate", "kg/s/m", "yardstick: bed-load part of the Soulsby-van Rijn total load", "", K::Result, T::Real,
     [](In, Out r) { return r.reference_bedload_rate; }, nullptr},
    {"reference_suspended_rate", "kg/s/m", "yardstick: suspended part of the Soulsby-van Rijn total load", "", K::Result, T::Real,
     [](In, Out r) { return r.reference_suspended_rate; }, nullptr},
    {"reference_direction", "degrees true", "yardstick: direction of the Soulsby-van Rijn total load (the current's)", "", K::Result, T::Real,
     [](In, Out r) { return r.reference_direction; }, nullptr},
    {"reference_volume_rate_east", "m3/s/m", "yardstick: eastward component of reference_volume_rate along reference_direction", "", K::Result, T::Real,
     [](In, Out r) { return eastPart(r.reference_volume_rate, r.reference_direction); }, nullptr},
    {"reference_volume_rate_north", "m3/s/m", "yardstick: northward component of reference_volume_rate along reference_direction", "", K::Result, T::Real,
     [](In, Out r) { return northPart(r.reference_volume_rate, r.reference_direction); }, nullptr},
    {"reference_rate_east", "kg/s/m", "yardstick: eastward component of reference_rate along reference_direction", "", K::Result, T::Real,
     [](In, Out r) { return eastPart(r.reference_rate, r.reference_direction); }, nullptr},
    {"reference_rate_north", "kg/s/m", "yardstick: northward component of reference_rate along reference_direction", "", K::Result, T::Real,
     [](In, Out r) { return northPart(r.reference_rate, r.reference_direction); }, nullptr},
    {"reference_mean_current", "m/s", "yardstick: depth-mean current of a logarithmic profile through current_speed", "", K::Result, T::Real,
     [](In, Out r) { return r.reference_mean_current; }, nullptr},
    {"rate_to_reference", "-", "mass_rate over reference_rate (NaN where the yardstick is 0 or missing)", "", K::Result, T::Real,
     [](In, Out r) { return r.rate_to_reference; }, nullptr},
    {"reference_in_range", "-", "1 when depth (1-20 m), depth-mean current (0.5-5 m/s) and grain size (0.1-2 mm) lie in the yardstick's range", "", K::Result, T::Boolean,
     [](In, Out r) { return r.reference_in_range ? 1.0 : 0.0; }, nullptr},
    {"bedform_size_class", "-", "Wentworth size class of the bedform classification", "", K::Result, T::Text, nullptr,
     [](In, Out r) { return std::string(sizeClassName(r.bedforms.sizeClass)); },
     [](In, Out r) { return std::string_view(sizeClassName(r.bedforms.sizeClass)); }},
    {"bedform_flow", "-", "kind of flow of the bedform classification", "", K::Result, T::Text, nullptr,
     [](In, Out r) { return std::string(flowKindName(r.bedforms.flow)); },
     [](In, Out r) { return std::string_view(flowKindName(r.bedforms.flow)); }},
    {"bedform_dominance", "-", "which ripples dominate in mixed flow, where named", "", K::Result, T::Text, nullptr,
     [](In, Out r) { return std::string(dominanceName(r.bedforms.dominance)); },
     [](In, Out r) { return std::string_view(dominanceName(r.bedforms.dominance)); }},
    {"wave_bedforms", "-", "bedforms named for the waves", "", K::Result, T::Text, nullptr,
     [](In, Out r) { return std::string(r.bedforms.waveBedforms); },
     [](In, Out r) { return std::string_view(r.bedforms.waveBedforms); }},
    {"current_bedforms", "-", "bedforms named for the current", "", K::Result, T::Text, nullptr,
     [](In, Out r) { return std::string(r.bedforms.currentBedforms); },
     [](In, Out r) { return std::string_view(r.bedforms.currentBedforms); }},
    {"mixed_bedforms", "-", "joint classification of waves and current at an angle", "", K::Result, T::Text, nullptr,
     [](In, Out r) { return std::string(r.bedforms.mixedBedforms); },
     [](In, Out r) { return std::string_view(r.bedforms.mixedBedforms); }},
    {"wave_ripple_length", "m", "wave ripple length (NaN where not given)", "", K::Result, T::Real,
     [](In, Out r) { return r.bedforms.waveRippleLength; }, nullptr},
    {"wave_ripple_height", "m", "wave ripple height (NaN where not given)", "", K::Result, T::Real,
     [](In, Out r) { return r.bedforms.waveRippleHeight; }, nullptr},
    {"current_ripple_length", "m", "current ripple length (NaN where not given)", "", K::Result, T::Real,
     [](In, Out r) { return r.bedforms.currentRippleLength; }, nullptr},
    {"current_ripple_height", "m", "current ripple height (NaN where not given)", "", K::Result, T::Real,
     [](In, Out r) { return r.bedforms.currentRippleHeight; }, nullptr},
};

}  // namespace

std::span<const FieldInfo> fields() { return kFields; }

const FieldInfo* findField(const std::string& name) {
    for (const auto& f : kFields)
        if (name == f.name) return &f;
    return nullptr;
}

double inputDefault(const FieldInfo& field) { return field.number(RunInput{}, RunResult{}); }

bool setInput(RunInput& in, const FieldInfo& field, double value) {
    const std::string_view n = field.name;
    if (n == "run_number") { in.run_number = static_cast<std::int32_t>(value); return true; }
    if (n == "depth") { in.depth = value; return true; }
    if (n == "current_speed") { in.current_speed = value; return true; }
    if (n == "current_height") { in.current_height = value; return true; }
    if (n == "current_direction") { in.current_direction = value; return true; }
    if (n == "wave_height") { in.wave_height = value; return true; }
    if (n == "wave_period") { in.wave_period = value; return true; }
    if (n == "wave_direction") { in.wave_direction = value; return true; }
    if (n == "grain_size") { in.grain_size = value; return true; }
    if (n == "roughness_height") { in.roughness_height = value; return true; }
    if (n == "fraction") { in.fraction = value; return true; }
    if (n == "sediment_density") { in.sediment_density = value; return true; }
    if (n == "water_density") { in.water_density = value; return true; }
    if (n == "method") { in.method = static_cast<std::int32_t>(value); return true; }
    if (n == "friction") { in.friction = static_cast<std::int32_t>(value); return true; }
    if (n == "initial_concentration") { in.cohesive.initial_concentration = value; return true; }
    if (n == "erosion_stress") { in.cohesive.erosion_stress = value; return true; }
    if (n == "deposition_stress") { in.cohesive.deposition_stress = value; return true; }
    if (n == "settling_velocity") { in.cohesive.settling_velocity = value; return true; }
    if (n == "resuspension_probability") { in.cohesive.resuspension_probability = value; return true; }
    if (n == "erosion_coefficient") { in.cohesive.erosion_coefficient = value; return true; }
    return false;
}

}  // namespace shoalrun
