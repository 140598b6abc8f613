// The table of every input and result column.
#include <charconv>
#include <cstddef>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "number_text.h"
#include "shoalrun/fields.h"

namespace shoalrun {

namespace {

using K = FieldInfo::Kind;
using T = FieldInfo::Type;
using In = const RunInput&;
using Out = const RunResult&;

// An empty list gives an empty string, and one item comes back as it is. The separator goes in
// front of an item once the text holds something, so {"depth", "fraction"} with ";" becomes
// "depth;fraction", with nothing left over at either end.
std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string s;
    for (const auto& i : items) {
        // The test looks at the text built so far and not at a position in the list, so empty
        // items at the front add no separator.
        if (!s.empty()) s += separator;
        s += i;
    }
    return s;
}

// Builds the text straight from the codes of the warnings, in the order the run holds them, by the
// same scheme as join() but without first copying the codes to a list of strings. A run without
// warnings gives an empty text.
std::string warningCodes(Out r) {
    std::string s;
    for (const auto& w : r.warnings) {
        if (!s.empty()) s += ';';
        s += w.code;
    }
    return s;
}

// The kind of flow of a classification, none for a run that was not
// classified (not computed), as the other bedform texts of such a run.
std::string_view flowText(const BedformClassification& c) {
    // The size class decides whether there is a name to show, because the flow member alone does
    // not tell whether the run was classified. The empty view makes the column blank.
    return c.sizeClass == BedformClassification::SizeClass::None ? std::string_view() : flowKindName(c.flow);
}

std::string warningTexts(Out r) {
    std::string s;
    for (const auto& w : r.warnings) {
        // Two line ends close the sentence before and leave one blank line. They are added only
        // between texts, so the column does not begin or end with blank lines of its own making.
        if (!s.empty()) s += "\n\n";
        s += w.text;
    }
    return s;
}

}  // namespace

// Gives the unit vector of a compass direction. Compass angles run clockwise from north, so east
// is the sine and north the cosine, the reverse of the usual angle from the x axis. For 270 the
// nearest axis is number 3 and nothing is left over, so the last case gives east -1 and north 0.
void compassParts(double degrees, double& east, double& north) {
    const double kPi = 3.14159265358979323846;
    if (!std::isfinite(degrees)) {
        // Both outputs are set on this path too, so a caller may read them after every call. The
        // return also keeps a value that is not finite away from the conversion to int below,
        // which is not defined for it.
        east = north = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // The angle is first brought within 45 degrees of a compass axis, so
    // that a direction along an axis (0, 90, 180, 270) has an exact 0 across
    // it.
    double turn = std::fmod(degrees, 360.0);
    // fmod keeps the sign of the angle: -450 leaves -90, which becomes 270 here. A negative
    // remainder too small to change 360 in the addition gives exactly 360, so turn may reach 360
    // as well as stay below it.
    if (turn < 0) turn += 360.0;
    // The number of the nearest axis, from 0 (north) to 4 (north again, for angles near 360). With
    // the usual rounding mode a tie goes to the even number: 45 / 90 = 0.5 gives 0, and 135 / 90 =
    // 1.5 gives 2.
    const double quarter = std::nearbyint(turn / 90.0);
    // The whole quarters are taken off in degrees, before the factor with pi comes in. For a
    // multiple of 90 the difference is exactly 0, and so is its sine, whereas the sine of a
    // rounded multiple of pi would leave a tiny remainder. Otherwise rest lies between -pi/4 and
    // pi/4.
    const double rest = (turn - 90.0 * quarter) * (kPi / 180.0);
    const double s = std::sin(rest), c = std::cos(rest);
    // Turns the parts of the small angle back by the quarters taken off. For 200 the quarter is 2
    // and the rest 20 degrees, so east is -sin 20 = -0.342 and north is -cos 20 = -0.940. The
    // remainder by 4 sends quarter 4 to the same case as quarter 0.
    switch (static_cast<int>(quarter) % 4) {
        case 0: east = s; north = c; break;
        case 1: east = c; north = -s; break;
        case 2: east = -s; north = -c; break;
        default: east = -c; north = s; break;
    }
}

namespace {

// compassParts() of a direction, found once for the parts of one run: a
// run's columns ask for the parts of one direction in turn (those of its
// mass rate, then of its volume rate), and the direction asked for last on
// this thread is kept with its parts.
void compassComponents(double degrees, double& east, double& north) {
    // (The bits compared, so that -0 and +0 stay apart; memcpy, as the
    // WebAssembly toolchain's library has no std::bit_cast.)
    auto bitsOf = [](double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    // A direction that is not a number has no parts (and is not kept).
    if (!std::isfinite(degrees)) return compassParts(degrees, east, north);
    // The start value is the bit pattern of a NaN. Only finite directions get this far, so the
    // first comparison on a thread cannot match and the zeros below are not handed out as parts.
    // As each thread has its own copy, no lock is needed.
    thread_local std::uint64_t lastBits = bitsOf(std::numeric_limits<double>::quiet_NaN());
    thread_local double lastEast = 0, lastNorth = 0;
    // Equal bits mean the very same argument, so the kept parts are what compassParts() would give
    // again. Angles that mean the same direction but differ as numbers, such as 0 and 360, do not
    // match and are simply computed anew.
    if (bitsOf(degrees) == lastBits) {
        east = lastEast;
        north = lastNorth;
        return;
    }
    compassParts(degrees, east, north);
    // The bits and both parts are replaced together. If one of the three were left behind, the
    // next call with this direction would return parts that belong to another.
    lastBits = bitsOf(degrees);
    lastEast = east;
    lastNorth = north;
}

// A rate (signed where the method gives a sign) times the east or north part
// of the transport direction: the net transport as a vector. A rate of 0 is
// the vector 0 (+0, not -0), whose direction is not a number; a rate that is
// not a number has no components.
double eastPart(double rate, double degrees) {
    // This test comes before the direction is looked at, since a direction that is not a number
    // would otherwise turn a zero transport into NaN. It also holds for -0, which is why a plain
    // 0.0 is returned and not the rate. A NaN rate fails the comparison and goes on to
    // transportPart().
    if (rate == 0) return 0.0;
    double e = 0, n = 0;
    compassComponents(degrees, e, n);
    return transportPart(rate, e);
}

// The counterpart of eastPart(), and the two must treat a zero rate alike or a vector would have
// one part missing. When it is asked for just after the east part of the same direction,
// compassComponents() answers from the values it kept.
double northPart(double rate, double degrees) {
    if (rate == 0) return 0.0;
    double e = 0, n = 0;
    compassComponents(degrees, e, n);
    return transportPart(rate, n);
}

// The rules of the input fields. Each field first must hold a number at all
// (finite, or a whole number of 32 bits for a code), then a value for which
// the model is defined: no divisor of zero, no logarithm of zero or less, no
// negative square root, a sediment that sinks.
using R = ValueRule::Test;
using C = RuleCondition::Test;

// The members of a rule stand in this order: the test, its bound, the upper bound, the name of a
// field that supplies the bound, the condition, whether it is a requirement of a method, and the
// code the batch file computes instead. Those left out keep their defaults.
const ValueRule kWholeNumber[] = {{R::WholeNumber}};
// Finite stands first wherever it is used, because the checks report only the first broken rule of
// a field. A NaN is then said not to be a finite number, and not merely to miss some bound.
const ValueRule kFinite[] = {{R::Finite}};
// For quantities where 0 itself must be refused, as the depth or the grain size. Above is a strict
// comparison, while the AtLeast of the next set lets 0 through, for example a current speed of 0
// or a flat bed.
const ValueRule kFiniteAbove0[] = {{R::Finite}, {R::Above, 0}};
const ValueRule kFiniteAtLeast0[] = {{R::Finite}, {R::AtLeast, 0}};
// A wave height: none below 0, and waves for the Smith method (its
// suspended load and its friction both follow the wave boundary layer).
const ValueRule kWaveHeight[] = {
    {R::Finite},
    {R::AtLeast, 0},
    {R::Above, 0, 0, nullptr, {C::Equals, "method", 6}, true},
    {R::Above, 0, 0, nullptr, {C::Equals, "friction", 2}, true},
};
// A wave period where there are waves (the orbital motion divides by it).
const ValueRule kWavePeriod[] = {{R::Finite}, {R::Above, 0, 0, nullptr, {C::Above, "wave_height", 0}}};
// A sediment heavier than the water it lies in.
const ValueRule kSedimentDensity[] = {{R::Finite}, {R::Above, 0, 0, "water_density"}};
// The codes of the transport and friction methods. The batch file computes
// any other method code as Engelund-Hansen and any friction code other than
// 2 as Grant and Madsen.
const ValueRule kMethod[] = {{R::WholeNumber}, {R::OneOf, 1, 7, nullptr, {}, false, 1}};
// The two bounds differ by 1, which makes InputFault::reason() write "1 or 2" and not a range. The
// last number makes asBatchComputes() turn a friction code such as 0 or 3 into 1, while 1 and 2
// stay.
const ValueRule kFriction[] = {{R::WholeNumber}, {R::OneOf, 1, 2, nullptr, {}, false, 1}};

// A Real result that the run holds as a plain member: its accessor and the
// member itself (the accessor, the text and view, required and rules as a
// Result field has them).
#define RESULT_MEMBER(member) \
    [](In, Out r) { return r.member; }, nullptr, nullptr, false, {}, &RunResult::member, nullptr
// A Boolean result that the run holds as a plain member.
#define RESULT_FLAG(member) \
    [](In, Out r) { return r.member ? 1.0 : 0.0; }, nullptr, nullptr, false, {}, nullptr, &RunResult::member

// The order of the rows is the order of fields() and also that in which faults are reported. Names
// must be unique, and rules refer to other rows by name, so renaming a row means changing the rule
// sets above too: a condition whose field is not found would apply to every run. Number rows have
// a number accessor and text rows have nullptr there. The type of an input row must match its
// member, an Integer being a 32-bit integer and a Real a double, since values are copied by
// offset.
const FieldInfo kFields[] = {
    {"run_number", "-", "number of the run", "IRUN", K::Input, T::Integer,
     [](In in, Out) { return double(in.run_number); }, nullptr, nullptr, false, kWholeNumber, nullptr, nullptr,
     offsetof(RunInput, run_number)},
    {"depth", "m", "water depth", "D", K::Input, T::Real,
     [](In in, Out) { return double(in.depth); }, nullptr, nullptr, true, kFiniteAbove0, nullptr, nullptr,
     offsetof(RunInput, depth)},
    {"current_speed", "m/s", "current speed at height current_height", "U", K::Input, T::Real,
     [](In in, Out) { return double(in.current_speed); }, nullptr, nullptr, false, kFiniteAtLeast0, nullptr, nullptr,
     offsetof(RunInput, current_speed)},
    {"current_height", "m", "height above the bed at which current_speed applies", "Z", K::Input, T::Real,
     [](In in, Out) { return double(in.current_height); }, nullptr, nullptr, false, kFiniteAbove0, nullptr, nullptr,
     offsetof(RunInput, current_height)},
    {"current_direction", "degrees true", "direction the current flows towards", "DIR", K::Input, T::Real,
     [](In in, Out) { return double(in.current_direction); }, nullptr, nullptr, false, kFinite, nullptr, nullptr,
     offsetof(RunInput, current_direction)},
    {"wave_height", "m", "wave height of the monochromatic wave (0 for a current alone)", "WHT", K::Input, T::Real,
     [](In in, Out) { return double(in.wave_height); }, nullptr, nullptr, false, kWaveHeight, nullptr, nullptr,
     offsetof(RunInput, wave_height)},
    {"wave_period", "s", "wave period", "PER", K::Input, T::Real,
     [](In in, Out) { return double(in.wave_period); }, nullptr, nullptr, false, kWavePeriod, nullptr, nullptr,
     offsetof(RunInput, wave_period)},
    {"wave_direction", "degrees true", "direction the waves travel towards (only its axis matters)", "WDIR", K::Input, T::Real,
     [](In in, Out) { return double(in.wave_direction); }, nullptr, nullptr, false, kFinite, nullptr, nullptr,
     offsetof(RunInput, wave_direction)},
    {"grain_size", "m", "median grain size", "D50", K::Input, T::Real,
     [](In in, Out) { return double(in.grain_size); }, nullptr, nullptr, true, kFiniteAbove0, nullptr, nullptr,
     offsetof(RunInput, grain_size)},
    {"roughness_height", "m", "bottom roughness (ripple) height, 0 for a flat bed", "RH", K::Input, T::Real,
     [](In in, Out) { return double(in.roughness_height); }, nullptr, nullptr, false, kFiniteAtLeast0, nullptr, nullptr,
     offsetof(RunInput, roughness_height)},
    {"fraction", "-", "fraction of the bed material of grain size grain_size", "F", K::Input, T::Real,
     [](In in, Out) { return double(in.fraction); }, nullptr, nullptr, false, kFiniteAtLeast0, nullptr, nullptr,
     offsetof(RunInput, fraction)},
    {"sediment_density", "kg/m3", "sediment density", "RHOS", K::Input, T::Real,
     [](In in, Out) { return double(in.sediment_density); }, nullptr, nullptr, false, kSedimentDensity, nullptr, nullptr,
     offsetof(RunInput, sediment_density)},
    {"water_density", "kg/m3", "fluid density", "RHOW", K::Input, T::Real,
     [](In in, Out) { return double(in.water_density); }, nullptr, nullptr, false, kFiniteAbove0, nullptr, nullptr,
     offsetof(RunInput, water_density)},
    {"method", "-", "transport method: 1 Engelund-Hansen, 2 Einstein-Brown, 3 Bagnold, 4 Yalin, 5 Ackers-White, 6 Smith suspended load, 7 cohesive", "IP1", K::Input, T::Integer,
     [](In in, Out) { return double(in.method); }, nullptr, nullptr, false, kMethod, nullptr, nullptr,
     offsetof(RunInput, method)},
    {"friction", "-", "friction method for waves with a current: 1 Grant and Madsen, 2 Smith", "IP2", K::Input, T::Integer,
     [](In in, Out) { return double(in.friction); }, nullptr, nullptr, false, kFriction, nullptr, nullptr,
     offsetof(RunInput, friction)},
    {"initial_concentration", "ppm", "cohesive method: initial estimate of the concentration", "CINIT", K::Input, T::Real,
     [](In in, Out) { return double(in.cohesive.initial_concentration); }, nullptr, nullptr, false, kFinite, nullptr, nullptr,
     offsetof(RunInput, cohesive.initial_concentration)},
    {"erosion_stress", "Pa", "cohesive method: critical bed stress for erosion", "TAUCE", K::Input, T::Real,
     [](In in, Out) { return double(in.cohesive.erosion_stress); }, nullptr, nullptr, false, kFinite, nullptr, nullptr,
     offsetof(RunInput, cohesive.erosion_stress)},
    {"deposition_stress", "Pa", "cohesive method: critical bed stress for deposition", "TAUCD", K::Input, T::Real,
     [](In in, Out) { return double(in.cohesive.deposition_stress); }, nullptr, nullptr, false, kFinite, nullptr, nullptr,
     offsetof(RunInput, cohesive.deposition_stress)},
    {"settling_velocity", "m/s", "cohesive method: settling velocity", "WSET", K::Input, T::Real,
     [](In in, Out) { return double(in.cohesive.settling_velocity); }, nullptr, nullptr, false, kFinite, nullptr, nullptr,
     offsetof(RunInput, cohesive.settling_velocity)},
    {"resuspension_probability", "-", "cohesive method: probability of resuspension", "PROBR", K::Input, T::Real,
     [](In in, Out) { return double(in.cohesive.resuspension_probability); }, nullptr, nullptr, false, kFinite, nullptr, nullptr,
     offsetof(RunInput, cohesive.resuspension_probability)},
    {"erosion_coefficient", "-", "cohesive method: erosion-rate coefficient", "ERCOEF", K::Input, T::Real,
     [](In in, Out) { return double(in.cohesive.erosion_coefficient); }, nullptr, nullptr, false, kFinite, nullptr, nullptr,
     offsetof(RunInput, cohesive.erosion_coefficient)},
    {"status", "-", "what became of the run: computed, rejected, not_computable, unreadable", "",
     K::Result, T::Text, nullptr, [](In, Out r) { return std::string(statusName(r.status)); },
     [](In, Out r) { return std::string_view(statusName(r.status)); }},
    {"message", "-", "why the run was rejected or not computed", "", K::Result, T::Text, nullptr,
     [](In, Out r) { return r.message; }, [](In, Out r) { return std::string_view(r.message); }},
    {"rejected_fields", "-", "record names of the refused values, separated by semicolons", "",
     K::Result, T::Text, nullptr, [](In, Out r) { return join(r.rejected_fields, ";"); }},
    {"warning_codes", "-", "codes of the run's warnings, separated by semicolons", "", K::Result,
     T::Text, nullptr, [](In, Out r) { return warningCodes(r); }},
    {"warnings", "-", "the run's warnings, one sentence each, separated by blank lines", "", K::Result,
     T::Text, nullptr, [](In, Out r) { return warningTexts(r); }},
    {"orbital_velocity", "m/s", "maximum bottom orbital velocity", "UB", K::Result, T::Real,
     RESULT_MEMBER(orbital_velocity)},
    {"orbital_excursion", "m", "maximum bottom orbital excursion", "AB", K::Result, T::Real,
     RESULT_MEMBER(orbital_excursion)},
    {"wavelength", "m", "wavelength", "WL", K::Result, T::Real,
     RESULT_MEMBER(wavelength)},
    {"breaking", "-", "1 when the breaking-wave warning was given", "IBRK", K::Result, T::Boolean,
     RESULT_FLAG(breaking)},
    {"roughness_height_used", "m", "roughness height used by the friction step (the grain size where 0 was given)", "RH", K::Result, T::Real,
     RESULT_MEMBER(roughness_height_used)},
    {"apparent_roughness", "m", "apparent bottom roughness felt by the current", "Z0C", K::Result, T::Real,
     RESULT_MEMBER(apparent_roughness)},
    {"friction_factor", "-", "wave (or wave-current) friction factor", "FCW", K::Result, T::Real,
     RESULT_MEMBER(friction_factor)},
    {"current_speed_bl", "m/s", "current speed used in the bottom-stress calculations", "UA", K::Result, T::Real,
     RESULT_MEMBER(current_speed_bl)},
    {"angle_bl", "rad", "wave-current angle within the wave boundary layer", "PHIB", K::Result, T::Real,
     RESULT_MEMBER(angle_bl)},
    {"current_speed_1m", "m/s", "current speed 1 m above the bed", "U100", K::Result, T::Real,
     RESULT_MEMBER(current_speed_1m)},
    {"angle_folded", "rad", "wave-current angle folded to 0..pi/2", "PHI100", K::Result, T::Real,
     RESULT_MEMBER(angle_folded)},
    {"ustar_current_skin", "m/s", "skin-friction current shear velocity", "USTCS", K::Result, T::Real,
     RESULT_MEMBER(ustar_current_skin)},
    {"ustar_wave_skin", "m/s", "skin-friction wave shear velocity", "USTWS", K::Result, T::Real,
     RESULT_MEMBER(ustar_wave_skin)},
    {"ustar_combined_skin", "m/s", "skin-friction combined shear velocity", "USTCWS", K::Result, T::Real,
     RESULT_MEMBER(ustar_combined_skin)},
    {"ustar_current", "m/s", "total-roughness current shear velocity", "USTC", K::Result, T::Real,
     RESULT_MEMBER(ustar_current)},
    {"ustar_wave", "m/s", "total-roughness wave shear velocity", "USTW", K::Result, T::Real,
     RESULT_MEMBER(ustar_wave)},
    {"ustar_combined", "m/s", "total-roughness combined shear velocity", "USTCW", K::Result, T::Real,
     RESULT_MEMBER(ustar_combined)},
    {"ustar_critical_bedload", "m/s", "critical shear velocity for bedload", "USTCR", K::Result, T::Real,
     RESULT_MEMBER(ustar_critical_bedload)},
    {"ustar_critical_suspension", "m/s", "critical shear velocity for suspension", "USTCRS", K::Result, T::Real,
     RESULT_MEMBER(ustar_critical_suspension)},
    {"velocity_critical_bedload", "m/s", "critical near-bed velocity for bedload", "UCR", K::Result, T::Real,
     RESULT_MEMBER(velocity_critical_bedload)},
    {"velocity_critical_suspension", "m/s", "critical near-bed velocity for suspension", "UCRS", K::Result, T::Real,
     RESULT_MEMBER(velocity_critical_suspension)},
    {"dimensionless_grain_size", "-", "Ackers-White dimensionless grain size", "DGR", K::Result, T::Real,
     RESULT_MEMBER(dimensionless_grain_size)},
    {"critical_mobility", "-", "Ackers-White critical mobility number", "AGR", K::Result, T::Real,
     RESULT_MEMBER(critical_mobility)},
    {"time_bedload_off", "s", "time after the crest at which bedload ceases", "TBEDOFF", K::Result, T::Real,
     RESULT_MEMBER(time_bedload_off)},
    {"time_bedload_on", "s", "time after the crest at which bedload recommences", "TBEDON", K::Result, T::Real,
     RESULT_MEMBER(time_bedload_on)},
    {"time_suspension_off", "s", "time after the crest at which suspension ceases", "TSUSOFF", K::Result, T::Real,
     RESULT_MEMBER(time_suspension_off)},
    {"time_suspension_on", "s", "time after the crest at which suspension recommences", "TSUSON", K::Result, T::Real,
     RESULT_MEMBER(time_suspension_on)},
    {"percent_bedload", "%", "percent of the wave period in the bedload-only phase", "PCTBED", K::Result, T::Real,
     RESULT_MEMBER(percent_bedload)},
    {"percent_suspension", "%", "percent of the wave period in the suspension phase", "PCTSUS", K::Result, T::Real,
     RESULT_MEMBER(percent_suspension)},
    {"ustar_current_sternberg", "m/s", "Sternberg current shear velocity", "USTCS1", K::Result, T::Real,
     RESULT_MEMBER(ustar_current_sternberg)},
    {"ustar_current_transport", "m/s", "current shear velocity used for transport", "USTCSX", K::Result, T::Real,
     RESULT_MEMBER(ustar_current_transport)},
    {"ustar_wave_transport", "m/s", "skin-friction wave shear velocity used for transport", "USTWSX", K::Result, T::Real,
     RESULT_MEMBER(ustar_wave_transport)},
    {"ustar_combined_transport", "m/s", "skin-friction combined shear velocity used for transport", "USTCWSX", K::Result, T::Real,
     RESULT_MEMBER(ustar_combined_transport)},
    {"ustar_combined_gm", "m/s", "skin-friction combined shear velocity of Grant and Madsen", "USTCWSM", K::Result, T::Real,
     RESULT_MEMBER(ustar_combined_gm)},
    {"volume_rate", "m3/s/m", "net transport rate by volume of grains (no pores), per metre of bed width", "SEDV", K::Result, T::Real,
     RESULT_MEMBER(volume_rate)},
    {"mass_rate", "kg/s/m", "net transport rate by mass of grains, per metre of bed width", "SEDM", K::Result, T::Real,
     RESULT_MEMBER(mass_rate)},
    {"direction", "degrees true", "direction of the net transport", "SEDIR", K::Result, T::Real,
     RESULT_MEMBER(direction)},
    {"volume_rate_east", "m3/s/m", "eastward component of the net transport by volume: volume_rate times the sine of direction (a negative rate points against direction)", "", K::Result, T::Real,
     [](In, Out r) { return eastPart(r.volume_rate, r.direction); }, nullptr, nullptr, false, {}, nullptr, nullptr, -1,
     {&RunResult::volume_rate, &RunResult::direction, false}},
    {"volume_rate_north", "m3/s/m", "northward component of the net transport by volume: volume_rate times the cosine of direction", "", K::Result, T::Real,
     [](In, Out r) { return northPart(r.volume_rate, r.direction); }, nullptr, nullptr, false, {}, nullptr, nullptr, -1,
     {&RunResult::volume_rate, &RunResult::direction, true}},
    {"mass_rate_east", "kg/s/m", "eastward component of the net transport by mass: mass_rate times the sine of direction (a negative rate points against direction)", "", K::Result, T::Real,
     [](In, Out r) { return eastPart(r.mass_rate, r.direction); }, nullptr, nullptr, false, {}, nullptr, nullptr, -1,
     {&RunResult::mass_rate, &RunResult::direction, false}},
    {"mass_rate_north", "kg/s/m", "northward component of the net transport by mass: mass_rate times the cosine of direction", "", K::Result, T::Real,
     [](In, Out r) { return northPart(r.mass_rate, r.direction); }, nullptr, nullptr, false, {}, nullptr, nullptr, -1,
     {&RunResult::mass_rate, &RunResult::direction, true}},
    {"crest_transport", "m3/m", "along-wave transport of the crest-side phase of one wave", "SEDXC", K::Result, T::Real,
     RESULT_MEMBER(crest_transport)},
    {"trough_transport", "m3/m", "along-wave transport of the trough-side phase of one wave", "SEDXT", K::Result, T::Real,
     RESULT_MEMBER(trough_transport)},
    {"across_rate", "m3/s/m", "time-averaged transport across the wave line", "SEDYM", K::Result, T::Real,
     RESULT_MEMBER(across_rate)},
    {"concentration", "ppm", "calculated concentration of the cohesive method", "CCALC", K::Result, T::Real,
     RESULT_MEMBER(concentration)},
    {"bagnold_efficiency", "-", "Bagnold efficiency factor as the report shows it", "EFFK", K::Result, T::Real,
     RESULT_MEMBER(bagnold_efficiency)},
    {"reference_rate", "kg/s/m", "yardstick: Soulsby-van Rijn total load by mass of grains, per metre of bed width (NaN without a current)", "", K::Result, T::Real,
     RESULT_MEMBER(reference_rate)},
    {"reference_volume_rate", "m3/s/m", "yardstick: Soulsby-van Rijn total load by volume of grains (no pores)", "", K::Result, T::Real,
     RESULT_MEMBER(reference_volume_rate)},
    {"reference_bedload_rate", "kg/s/m", "yardstick: bed-load part of the Soulsby-van Rijn total load", "", K::Result, T::Real,
     RESULT_MEMBER(reference_bedload_rate)},
    {"reference_suspended_rate", "kg/s/m", "yardstick: suspended part of the Soulsby-van Rijn total load", "", K::Result, T::Real,
     RESULT_MEMBER(reference_suspended_rate)},
    {"reference_direction", "degrees true", "yardstick: direction of the Soulsby-van Rijn total load (the current's)", "", K::Result, T::Real,
     RESULT_MEMBER(reference_direction)},
    {"reference_volume_rate_east", "m3/s/m", "yardstick: eastward component of reference_volume_rate along reference_direction", "", K::Result, T::Real,
     [](In, Out r) { return eastPart(r.reference_volume_rate, r.reference_direction); }, nullptr, nullptr, false, {}, nullptr, nullptr, -1,
     {&RunResult::reference_volume_rate, &RunResult::reference_direction, false}},
    {"reference_volume_rate_north", "m3/s/m", "yardstick: northward component of reference_volume_rate along reference_direction", "", K::Result, T::Real,
     [](In, Out r) { return northPart(r.reference_volume_rate, r.reference_direction); }, nullptr, nullptr, false, {}, nullptr, nullptr, -1,
     {&RunResult::reference_volume_rate, &RunResult::reference_direction, true}},
    {"reference_rate_east", "kg/s/m", "yardstick: eastward component of reference_rate along reference_direction", "", K::Result, T::Real,
     [](In, Out r) { return eastPart(r.reference_rate, r.reference_direction); }, nullptr, nullptr, false, {}, nullptr, nullptr, -1,
     {&RunResult::reference_rate, &RunResult::reference_direction, false}},
    {"reference_rate_north", "kg/s/m", "yardstick: northward component of reference_rate along reference_direction", "", K::Result, T::Real,
     [](In, Out r) { return northPart(r.reference_rate, r.reference_direction); }, nullptr, nullptr, false, {}, nullptr, nullptr, -1,
     {&RunResult::reference_rate, &RunResult::reference_direction, true}},
    {"reference_mean_current", "m/s", "yardstick: depth-mean current of a logarithmic profile through current_speed", "", K::Result, T::Real,
     RESULT_MEMBER(reference_mean_current)},
    {"rate_to_reference", "-", "mass_rate over reference_rate (NaN where the yardstick is 0 or missing)", "", K::Result, T::Real,
     RESULT_MEMBER(rate_to_reference)},
    {"reference_in_range", "-", "1 when depth (1-20 m), depth-mean current (0.5-5 m/s) and grain size (0.1-2 mm) lie in the yardstick's range", "", K::Result, T::Boolean,
     RESULT_FLAG(reference_in_range)},
    {"bedform_size_class", "-", "Wentworth size class of the bedform classification", "", K::Result, T::Text, nullptr,
     [](In, Out r) { return std::string(sizeClassName(r.bedforms.sizeClass)); },
     [](In, Out r) { return std::string_view(sizeClassName(r.bedforms.sizeClass)); }},
    {"bedform_flow", "-", "kind of flow of the bedform classification", "", K::Result, T::Text, nullptr,
     [](In, Out r) { return std::string(flowText(r.bedforms)); },
     [](In, Out r) { return flowText(r.bedforms); }},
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

#undef RESULT_MEMBER
#undef RESULT_FLAG

}  // namespace

// The span looks into the static table and owns nothing, so it and pointers to its rows stay valid
// while the program runs.
std::span<const FieldInfo> fields() { return kFields; }

// Input is the only kind tested for; any other value is called "result". A further kind would need
// its own branch here.
const char* fieldKindName(FieldInfo::Kind kind) {
    return kind == FieldInfo::Kind::Input ? "input" : "result";
}

const char* fieldTypeName(FieldInfo::Type type) {
    // There is no default case, so that a compiler that checks switches over enumerations can
    // point out a type added without a name. The return after the switch serves values outside the
    // enumeration.
    switch (type) {
        case FieldInfo::Type::Real: return "real";
        case FieldInfo::Type::Integer: return "integer";
        case FieldInfo::Type::Boolean: return "boolean";
        case FieldInfo::Type::Text: return "text";
    }
    return "real";
}

// Compares the exact name, upper and lower case apart, and returns the row itself or nullptr when
// no row has that name; callers must test for it. The short names such as "RH" are not searched,
// and could not serve as a key, as two rows carry that one. The scan is linear, which is why the
// rules used for every run are resolved once, further down.
const FieldInfo* findField(const std::string& name) {
    for (const auto& f : kFields)
        if (name == f.name) return &f;
    return nullptr;
}

// Reads the field from a freshly made RunInput, so the defaults are written only in that struct
// and cannot drift from a second list. The field must have a number accessor, which the text rows
// do not.
double inputDefault(const FieldInfo& field) { return field.number(RunInput{}, RunResult{}); }

namespace {
// The result an Input field's accessor is given (it reads the input alone).
const RunResult kNoResult;
}  // namespace

// The members of RunInput are found by their offsets (offsetof needs a
// standard-layout struct: numbers only).
static_assert(std::is_standard_layout_v<RunInput> && std::is_standard_layout_v<CohesiveInput>);

double inputValue(const RunInput& input, const FieldInfo& field) {
    // A field without an offset is read through its accessor, with an empty result in place of a
    // real one. This path is for completeness of the call; the input rows of the table all carry
    // an offset and take the direct way below.
    if (field.input_offset < 0) return field.number(input, kNoResult);
    const char* at = reinterpret_cast<const char*>(&input) + field.input_offset;
    // The type of the row decides how many bytes are read: 4 for an Integer, 8 for a double.
    // Reading a code as a double would take in bytes of its neighbour and give a meaningless
    // number.
    if (field.type == FieldInfo::Type::Integer) {
        std::int32_t v;
        // The copy avoids reading the member through a pointer of another type, which the language
        // does not allow in general. Every 32-bit integer has an exact double, so codes can later
        // be compared with == without loss.
        std::memcpy(&v, at, sizeof v);
        return double(v);
    }
    double v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

std::string shortestValueText(double v) {
    // NaN and the infinities get fixed texts, whatever the sign bit of a NaN may be, so that
    // messages read alike on every platform.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[40];
    // The shortest text that gives a double back takes at most 24 characters, so 40 leave room to
    // spare. The end pointer marks the length, as no closing zero is counted on, and the string is
    // built from the two pointers.
    const auto end = toCharsShortest(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

// Gives only the predicate, without field name or value, so that it can stand after them in
// sentence(). It has two parts: what the test wanted, then the condition under which the rule
// held. A wave height of 0 with method 6 reads "is not above 0 where method is 6".
std::string InputFault::reason() const {
    using Test = ValueRule::Test;
    // A fault may carry no rule, and nothing more exact can then be said. The test must come
    // first, as everything below reads the rule.
    if (rule == nullptr) return "is refused";
    std::string s;
    switch (rule->test) {
        case Test::Finite: s = "is not a finite number"; break;
        case Test::WholeNumber: s = "is not a whole number from -2147483648 to 2147483647"; break;
        case Test::Above:
        case Test::AtLeast:
            s = rule->test == Test::Above ? "is not above " : "is not at least ";
            // The bound comes from the fault and not from the rule, because a bound taken from
            // another field differs from run to run. For a sediment density of 1000 in water of
            // 1025 the text is "is not above water_density (1025)"; a fixed bound is written as
            // the number alone.
            s += rule->bound_field ? std::string(rule->bound_field) + " (" + shortestValueText(bound) + ")"
                                   : shortestValueText(bound);
            break;
        case Test::OneOf:
            // Two neighbouring codes are named one by one, as in "is not 1 or 2" for the friction
            // method. A longer row is given by its ends, as in "is not one of 1 to 7" for the
            // transport method.
            s = rule->upper == rule->bound + 1
                    ? "is not " + shortestValueText(rule->bound) + " or " + shortestValueText(rule->upper)
                    : "is not one of " + shortestValueText(rule->bound) + " to " + shortestValueText(rule->upper);
            break;
    }
    // Names the condition, so that a reader sees why a value that is allowed elsewhere was refused
    // here. For a wave period of 0 under waves this adds " where wave_height is above 0".
    switch (rule->when.test) {
        case RuleCondition::Test::Always: break;
        case RuleCondition::Test::Above:
            s += std::string(" where ") + rule->when.field + " is above " + shortestValueText(rule->when.value);
            break;
        case RuleCondition::Test::Equals:
            s += std::string(" where ") + rule->when.field + " is " + shortestValueText(rule->when.value);
            break;
    }
    return s;
}

std::string InputFault::sentence() const {
    // Puts field, value and reason together, for example "depth: -2 is not above 0". A fault
    // without a field is shown with a question mark in place of the name.
    return std::string(field ? field->name : "?") + ": " + shortestValueText(value) + " " + reason();
}

namespace {

bool isWhole32(double v) {
    // Both limits are exact as doubles and belong to the range, so a value that passes can be cast
    // to a 32-bit integer without loss. 3.5 fails at the floor, and 2147483648 at the upper limit.
    return std::isfinite(v) && v == std::floor(v) && v >= -2147483648.0 && v <= 2147483647.0;
}

// Whether the value meets the rule, given the bound as it stands for the run.
inline bool meets(const ValueRule& rule, double v, double bound) {
    using Test = ValueRule::Test;
    // Comparisons with NaN are false, so a NaN fails the tests for Above, AtLeast and OneOf even
    // where no Finite rule stands before them.
    switch (rule.test) {
        case Test::Finite: return std::isfinite(v);
        case Test::WholeNumber: return isWhole32(v);
        case Test::Above: return v > bound;
        case Test::AtLeast: return v >= bound;
        // Uses the bounds of the rule itself and not the bound passed in, so a OneOf rule cannot
        // take its limits from another field. The floor refuses values between two codes, such as
        // 1.5.
        case Test::OneOf: return v >= rule.bound && v <= rule.upper && v == std::floor(v);
    }
    return true;
}

// A rule with the fields it looks at found once: the rules are looked at
// for every run of a batch.
struct ResolvedRule {
    // These pointers refer to the static table and its rules, so a resolved rule can be kept and
    // copied freely without owning anything.
    const FieldInfo* field;
    const ValueRule* rule;
    const FieldInfo* boundField;  // nullptr: the rule's own bound
    const FieldInfo* whenField;   // nullptr: the rule applies to every run
};

// The rules of the values themselves (methodRequirements false) or the
// requirements of the methods (true), in the order of the fields.
std::vector<ResolvedRule> resolve(bool methodRequirements) {
    std::vector<ResolvedRule> set;
    // Going through the table row by row keeps the rules of one field next to each other and in
    // their written order. collectFaults() depends on both to report one fault per field, and the
    // first one.
    for (const FieldInfo& f : kFields)
        for (const ValueRule& rule : f.rules)
            if (rule.method_requirement == methodRequirements)
                set.push_back({&f, &rule, rule.bound_field ? findField(rule.bound_field) : nullptr,
                               rule.when.test != RuleCondition::Test::Always ? findField(rule.when.field)
                                                                              : nullptr});
    return set;
}

const std::vector<ResolvedRule>& resolvedRules(bool methodRequirements) {
    // Both sets are built on the first call and then shared. The language makes the setup of local
    // statics happen once even when several threads arrive together, and the sets are not changed
    // afterwards, so the references may be used from all threads.
    static const std::vector<ResolvedRule> values = resolve(false), requirements = resolve(true);
    return methodRequirements ? requirements : values;
}

// Whether the rule applies to the run (its condition holds).
bool applies(const ResolvedRule& r, const RunInput& input) {
    if (r.whenField == nullptr) return true;
    // The condition looks at the value in this run. If it is NaN, both comparisons are false and
    // the rule is passed over: with a NaN wave height the period is not held against the waves,
    // and only the height is reported, by its own Finite rule.
    const double v = inputValue(input, *r.whenField);
    // Only Above and Equals come this far, since resolve() leaves whenField empty for a rule that
    // holds always. A further kind of condition would be taken for Equals here and needs a branch
    // of its own.
    return r.rule->when.test == RuleCondition::Test::Above ? v > r.rule->when.value : v == r.rule->when.value;
}

// The faults of the run: the values against their own rules, or the
// requirements of the method.
void collectFaults(const RunInput& input, bool methodRequirements, std::vector<InputFault>& faults) {
    const FieldInfo* faulty = nullptr;  // the field with a fault already (one per field)
    for (const ResolvedRule& r : resolvedRules(methodRequirements)) {
        // Remembering just the last faulty field is enough because its rules follow each other in
        // the set. A wave height of 0 with both method 6 and friction 2 breaks two requirements
        // but gives one fault, the one about the method.
        if (r.field == faulty) continue;
        if (!applies(r, input)) continue;
        double bound = r.rule->bound;
        // Replaces the fixed bound of the rule by the other field's value in the same run, as for
        // the sediment density, which is held against the water density given with it.
        if (r.boundField) {
            bound = inputValue(input, *r.boundField);
            // A bound that is not a number is the other field's fault.
            if (!std::isfinite(bound)) continue;
        }
        const double v = inputValue(input, *r.field);
        if (meets(*r.rule, v, bound)) continue;
        // The fault keeps the value and the bound as they were, next to pointers into the static
        // table. It can therefore still be put into words after the input has changed or gone.
        faults.push_back({r.field, v, r.rule, bound});
        faulty = r.field;
    }
}

}  // namespace

// Judges one value by itself, without a run around it, and returns the first fixed rule it breaks,
// or nothing. Passing here does not mean that a run with this value is accepted: a wave height of
// 0 passes, though checkInput() refuses it for method 6.
std::optional<InputFault> checkValue(const FieldInfo& field, double value) {
    for (const ValueRule& rule : field.rules) {
        // Rules with a condition or with a bound from another field need the rest of the run and
        // are left to checkInput(). A sediment density of 500 passes here for that reason.
        if (rule.when.test != RuleCondition::Test::Always || rule.bound_field) continue;
        if (!meets(rule, value, rule.bound)) return InputFault{&field, value, &rule, rule.bound};
    }
    return std::nullopt;
}

// Returns a copy in which codes outside their list are replaced by the one the batch file computes
// them as; the run passed in stays as it was. Method 9 becomes 1 and friction 0 becomes 1, while
// method 4 and friction 2 are kept. Other members are copied unchanged, even if they are faulty.
RunInput asBatchComputes(const RunInput& run) {
    RunInput computedAs = run;
    for (const FieldInfo& f : fields()) {
        for (const ValueRule& rule : f.rules) {
            if (!rule.batch_computes_as) continue;
            // checkValue() skips rules with a condition or with a bound from another field, so a
            // replacement code has an effect only on a rule that has neither.
            const std::optional<InputFault> fault = checkValue(f, inputValue(run, f));
            // The replacement is made only when the rule that failed is the very one that carries
            // the code. If an earlier rule of the field fails, that fault is returned first and
            // the value is left alone.
            if (fault && fault->rule == &rule) setInput(computedAs, f, *rule.batch_computes_as);
        }
    }
    return computedAs;
}

// Returns at most one fault per field, in the order of the table, and an empty list for a run that
// passes.
std::vector<InputFault> checkInput(const RunInput& input) {
    std::vector<InputFault> faults;
    collectFaults(input, false, faults);
    // The requirements of the methods are looked at only when the values hold up by themselves. A
    // run with a depth of 0 and method 6 without waves first reports the depth alone; the missing
    // waves come up once the depth is right.
    if (faults.empty()) collectFaults(input, true, faults);
    return faults;
}

// Writes one value by offset, the reverse of inputValue(). The value is not held against the
// rules, so checking is the caller's part. For a result field it returns false and leaves the
// input untouched.
bool setInput(RunInput& in, const FieldInfo& field, double value) {
    if (field.kind != FieldInfo::Kind::Input || field.input_offset < 0) return false;
    char* at = reinterpret_cast<char*>(&in) + field.input_offset;
    if (field.type == FieldInfo::Type::Integer) {
        // The cast drops any fraction and is defined only for numbers that fit 32 bits, so the
        // value must be whole and in range beforehand, as the WholeNumber rule demands.
        const auto v = static_cast<std::int32_t>(value);
        // Exactly the 4 bytes of the member are written. Copying the double itself would run on
        // into whatever member follows.
        std::memcpy(at, &v, sizeof v);
    } else {
        std::memcpy(at, &value, sizeof value);
    }
    return true;
}

}  // namespace shoalrun
