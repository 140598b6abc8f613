// Shoalrun: sediment transport on a continental shelf under waves, a current
// or both. The values of one run and everything the model computes for it.
//
// Units are SI throughout: metres, seconds, kilograms; directions in degrees
// true (clockwise from north), angles between waves and current in radians.
// See docs/library.md for an example and docs/conventions.md for what the
// wave height, the directions and the signs of the rates mean.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace shoalrun {

// The six parameters of the cohesive-sediment method (method 7). They are
// zero unless given; the batch program reads them from the file COHESIVE.
struct CohesiveInput {
    double initial_concentration = 0;      // CINIT: initial estimate of the concentration (ppm)
    double erosion_stress = 0;             // TAUCE: critical bed stress for erosion (Pa)
    double deposition_stress = 0;          // TAUCD: critical bed stress for deposition (Pa)
    double settling_velocity = 0;          // WSET: settling velocity of the flocs (m/s)
    double resuspension_probability = 0;   // PROBR: probability of resuspension (-)
    double erosion_coefficient = 0;        // ERCOEF: erosion-rate coefficient
};

// The values of one run, as one line of INDATA holds them.
struct RunInput {
    std::int32_t run_number = 1;      // IRUN: number of the run, shown in the report
    double depth = 0;                 // D: water depth (m), > 0
    double current_speed = 0;         // U: current speed at height current_height (m/s), >= 0
    double current_height = 1;        // Z: height above the bed at which current_speed applies (m), > 0
    double current_direction = 0;     // DIR: direction the current flows towards (degrees true)
    double wave_height = 0;           // WHT: wave height (m), 0 for a current alone
    double wave_period = 0;           // PER: wave period (s), > 0 when there are waves
    double wave_direction = 0;        // WDIR: direction the waves travel towards (degrees true)
    double grain_size = 0;            // D50: median grain size (m), > 0
    double roughness_height = 0;      // RH: bottom roughness (ripple) height (m), 0 for a flat bed
    double fraction = 1;              // F: fraction of the bed material of grain size D50 (-)
    double sediment_density = 2650;   // RHOS: sediment density (kg/m3), > water_density
    double water_density = 1025;      // RHOW: fluid density (kg/m3), > 0
    std::int32_t method = 1;          // IP1: 1 Engelund-Hansen, 2 Einstein-Brown, 3 Bagnold,
                                      //      4 Yalin, 5 Ackers-White, 6 Smith suspended load,
                                      //      7 cohesive sediment
    std::int32_t friction = 1;        // IP2: friction method for waves with a current:
                                      //      1 Grant and Madsen, 2 Smith
    CohesiveInput cohesive;           // parameters of method 7
};

// What became of a run.
enum class RunStatus {
    Computed,       // every step ran: the result fields hold the run's values
    Rejected,       // the run's values were refused before any step (see rejected_fields, message)
    NotComputable,  // a step met a case the model cannot compute (message says which)
    Unreadable,     // a line of an input file could not be read as a run (file readers only)
    Missing,        // a gap in the data: a value the run needs is not there (an empty cell, NaN
                    // at a land point), and the caller asked for such runs to be passed over
                    // (shoalrun run --missing=skip, errors="mask" in Python)
};

// The name of a status as the CSV, JSON and Python outputs write it:
// "computed", "rejected", "not_computable", "unreadable", "missing".
const char* statusName(RunStatus status);

// A warning of the run: `code` names its kind (for filtering a series of
// runs, e.g. "breaking_waves", "bagnold_efficiency_limited",
// "transport_exceeds_capacity"), `text` one plain sentence naming the value
// concerned (the report keeps its own words).
struct Warning {
    std::string code;
    std::string text;
};

// The expected bedforms, as the report's bedform section names them.
struct BedformClassification {
    enum class SizeClass {
        None,                 // not classified (a run that was not computed)
        Cohesive,             // method 7: no bedform estimates
        Gravel,               // D50 > 2 mm
        VeryCoarseSand,       // 1 mm <= D50 <= 2 mm
        CoarseSand,           // 0.5 mm <= D50 < 1 mm
        MediumSand,           // 0.25 mm <= D50 < 0.5 mm
        FineSand,             // 0.125 mm < D50 < 0.25 mm
        VeryFineSandOrFiner,  // D50 <= 0.125 mm: no bedform data
    };
    enum class FlowKind {
        Still,          // neither waves at the bed nor a current
        WavesOnly,      // wave orbital motion at the bed, no current
        CurrentOnly,    // a current, no wave motion at the bed
        CoDirectional,  // waves and current within 45 degrees of each other
        Orthogonal,     // waves and current at more than 45 degrees
    };
    enum class Dominance { None, Waves, Current };

    SizeClass sizeClass = SizeClass::None;
    FlowKind flow = FlowKind::Still;
    Dominance dominance = Dominance::None;  // which ripples dominate in mixed flow, where named
    std::string waveBedforms;     // bedforms named for the waves ("" where none are named)
    std::string currentBedforms;  // bedforms named for the current
    std::string mixedBedforms;    // the joint classification of waves and current at an angle
    // Ripple dimensions where the classification gives them (m), NaN elsewhere.
    double waveRippleLength = std::numeric_limits<double>::quiet_NaN();
    double waveRippleHeight = std::numeric_limits<double>::quiet_NaN();
    double currentRippleLength = std::numeric_limits<double>::quiet_NaN();
    double currentRippleHeight = std::numeric_limits<double>::quiet_NaN();
};

// Names of the classification's values as the CSV, JSON and Python outputs
// write them: "gravel", "medium_sand", "co_directional", "waves", ...
const char* sizeClassName(BedformClassification::SizeClass c);
const char* flowKindName(BedformClassification::FlowKind k);
const char* dominanceName(BedformClassification::Dominance d);

// Everything the model computes for one run. In a computed run, a quantity
// that the run's path through the steps does not compute is NaN: the wave
// quantities where no wave moves the bed, the current's where there is no
// current, the direction of a rate of 0, the quantities of the other methods
// (docs/library.md, "When a result is defined", gives the rule of each
// field); a 0 is a value the model computed. A run that is not computed
// (status not Computed) has 0 in its results.
struct RunResult {
    RunStatus status = RunStatus::Computed;
    std::string message;                       // why the run was rejected or not computed: one sentence
                                               // per refused value ("depth: -3 is not above 0"), "; " between
    std::vector<std::string> rejected_fields;  // record names of the refused values (D, PER, ...)
    std::vector<Warning> warnings;             // in the order the report shows them

    // Waves at the bed (linear theory).
    double orbital_velocity = 0;   // UB: maximum bottom orbital velocity (m/s); NaN without wave motion at the bed
    double orbital_excursion = 0;  // AB: maximum bottom orbital excursion (m)
    double wavelength = 0;         // WL: wavelength (m); NaN where the wave step computes no wave
    bool breaking = false;         // IBRK: the breaking-wave warning was given

    // Friction and the near-bed current.
    double roughness_height_used = 0; // RH as the friction step leaves it: the roughness height
                                      // used (m; the grain size where 0 was given)
    double apparent_roughness = 0;    // Z0C: apparent bottom roughness felt by the current (m)
    double friction_factor = 0;       // FCW: wave (or wave-current) friction factor (-)
    double current_speed_bl = 0;      // UA: current speed used in the bottom-stress calculations (m/s)
    double angle_bl = 0;              // PHIB: wave-current angle within the wave boundary layer (rad)
    double current_speed_1m = 0;      // U100: current speed 1 m above the bed (m/s)
    double angle_folded = 0;          // PHI100: wave-current angle folded to 0..pi/2 (rad)
    double ustar_current_skin = 0;    // USTCS: skin-friction current shear velocity (m/s)
    double ustar_wave_skin = 0;       // USTWS: skin-friction wave shear velocity (m/s)
    double ustar_combined_skin = 0;   // USTCWS: skin-friction combined shear velocity (m/s)
    double ustar_current = 0;         // USTC: total-roughness current shear velocity (m/s)
    double ustar_wave = 0;            // USTW: total-roughness wave shear velocity (m/s)
    double ustar_combined = 0;        // USTCW: total-roughness combined shear velocity (m/s)

    // Thresholds of motion.
    double ustar_critical_bedload = 0;     // USTCR: critical shear velocity for bedload (m/s)
    double ustar_critical_suspension = 0;  // USTCRS: critical shear velocity for suspension (m/s)
    double velocity_critical_bedload = 0;     // UCR: critical near-bed velocity for bedload (m/s)
    double velocity_critical_suspension = 0;  // UCRS: critical near-bed velocity for suspension (m/s)
    double dimensionless_grain_size = 0;   // DGR: Ackers-White dimensionless grain size (-); NaN for other methods
    double critical_mobility = 0;          // AGR: Ackers-White critical mobility number (-); NaN for other methods

    // Timing of the transport phases in the wave cycle (times after the crest;
    // NaN without a wave cycle, and for a time the cycle does not reach).
    double time_bedload_off = 0;        // TBEDOFF: bedload ceases (s)
    double time_bedload_on = 0;         // TBEDON: bedload recommences (s)
    double time_suspension_off = 0;     // TSUSOFF: suspension ceases (s)
    double time_suspension_on = 0;      // TSUSON: suspension recommences (s)
    double percent_bedload = 0;         // PCTBED: percent of the period in the bedload-only phase
    double percent_suspension = 0;      // PCTSUS: percent of the period in the suspension phase
    double ustar_current_sternberg = 0;   // USTCS1: Sternberg current shear velocity (m/s)
    double ustar_current_transport = 0;   // USTCSX: current shear velocity used for transport (m/s)
    double ustar_wave_transport = 0;      // USTWSX: skin wave shear velocity used for transport (m/s)
    double ustar_combined_transport = 0;  // USTCWSX: skin combined shear velocity used for transport (m/s)
    double ustar_combined_gm = 0;         // USTCWSM: skin combined shear velocity of Grant-Madsen (m/s)

    // Net transport.
    double volume_rate = 0;        // SEDV: net transport rate by volume of grains, no pores (m3/s/m)
    double mass_rate = 0;          // SEDM: net transport rate by mass of grains (kg/s/m)
    double direction = 0;          // SEDIR: direction of the net transport (degrees true); NaN for a rate of 0
    double crest_transport = 0;    // SEDXC: along-wave transport of the crest-side phase (m3/m)
    double trough_transport = 0;   // SEDXT: along-wave transport of the trough-side phase (m3/m)
    double across_rate = 0;        // SEDYM: time-averaged transport across the wave line (m3/s/m)
    double concentration = 0;      // CCALC: calculated concentration of the cohesive method (ppm); NaN for other methods
    double bagnold_efficiency = 0; // EFFK: efficiency factor of Bagnold's total-load formula under waves and a current (-); NaN elsewhere

    // The yardstick: the Soulsby-van Rijn total load of the same flow (see
    // shoalrun/reference.h). NaN for a run without a current, and for a run
    // that was not computed; its direction NaN where its rate is 0.
    double reference_rate = std::numeric_limits<double>::quiet_NaN();           // total load by mass (kg/s/m)
    double reference_volume_rate = std::numeric_limits<double>::quiet_NaN();    // total load by volume, no pores (m3/s/m)
    double reference_bedload_rate = std::numeric_limits<double>::quiet_NaN();   // its bed-load part by mass (kg/s/m)
    double reference_suspended_rate = std::numeric_limits<double>::quiet_NaN(); // its suspended part by mass (kg/s/m)
    double reference_direction = std::numeric_limits<double>::quiet_NaN();      // its direction, the current's (degrees true)
    double reference_mean_current = std::numeric_limits<double>::quiet_NaN();   // depth-mean current it was made from (m/s)
    double rate_to_reference = std::numeric_limits<double>::quiet_NaN();        // mass_rate / reference_rate (-), NaN where that is 0
    bool reference_in_range = false;  // depth 1-20 m, depth-mean current 0.5-5 m/s, D50 0.1-2 mm

    BedformClassification bedforms;

    // Whether a warning with this code was given.
    bool hasWarning(const std::string& code) const;
};

}  // namespace shoalrun
