#include "not_applicable.h"

#include <cmath>
#include <limits>

#include "shoalrun/applicability.h"

namespace shoalrun {

void markNotApplicable(const RunRecord& r, bool cohesiveUndefined, RunResult& x) {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    // The path of the run, as the steps chose it.
    const bool surfaceWaves = wavesReachBed(r.D, r.WHT, r.PER);  // the wave step computed the wave
    const bool waves = r.UB != 0;   // wave motion at the bed (not neglected as too weak)
    const bool current = r.U != 0;  // a current
    const bool combined = waves && current;
    const int method = (r.IP1 >= 1 && r.IP1 <= 7) ? r.IP1 : 1;  // any other code computes as 1
    const bool thresholds = method != 7;  // the cohesive method has no threshold or timing step
    // Grant and Madsen with a ripple roughness: the only path with the
    // total-roughness shear velocities (a flat bed has its grains alone).
    const bool totalRoughness = combined && r.IP2 != 2 && r.RH != 0;
    const bool phaseIntegrals = combined && (method == 1 || method == 2 || method == 4 || method == 5);

    auto keepIf = [&](bool defined, double& field) {
        if (!defined) field = none;
    };

    // Waves at the bed.
    keepIf(waves, x.orbital_velocity);
    keepIf(waves, x.orbital_excursion);
    keepIf(surfaceWaves, x.wavelength);

    // Friction and the near-bed current.
    keepIf(current, x.apparent_roughness);
    keepIf(current, x.current_speed_bl);
    keepIf(current, x.current_speed_1m);
    keepIf(combined, x.angle_bl);
    keepIf(combined, x.angle_folded);
    keepIf(combined, x.ustar_current_skin);
    keepIf(waves, x.ustar_wave_skin);
    keepIf(waves, x.ustar_combined_skin);
    keepIf(totalRoughness, x.ustar_current);
    keepIf(totalRoughness, x.ustar_wave);
    keepIf(totalRoughness, x.ustar_combined);

    // Thresholds of motion.
    keepIf(thresholds, x.ustar_critical_bedload);
    keepIf(thresholds, x.ustar_critical_suspension);
    keepIf(thresholds, x.velocity_critical_bedload);
    keepIf(thresholds, x.velocity_critical_suspension);
    keepIf(method == 5, x.dimensionless_grain_size);
    keepIf(method == 5, x.critical_mobility);

    // Timing in the wave cycle. A time the cycle does not reach (suspension
    // that never starts, or does not start again before the trough) is left
    // at 0 by the timing step, and no real time of it is 0.
    const bool cycle = waves && thresholds;
    keepIf(cycle && r.TBEDOFF != 0, x.time_bedload_off);
    keepIf(cycle && r.TBEDON != 0, x.time_bedload_on);
    keepIf(cycle && r.TSUSOFF != 0, x.time_suspension_off);
    keepIf(cycle && r.TSUSON != 0, x.time_suspension_on);
    keepIf(thresholds, x.percent_bedload);
    keepIf(thresholds, x.percent_suspension);
    keepIf(current && thresholds, x.ustar_current_sternberg);
    keepIf(combined && thresholds, x.ustar_current_transport);
    keepIf(cycle, x.ustar_wave_transport);
    keepIf(cycle, x.ustar_combined_transport);
    keepIf(cycle, x.ustar_combined_gm);

    // Net transport. The cohesive method without the parameters it needs
    // has neither a concentration nor a rate.
    const bool rate = !(method == 7 && cohesiveUndefined);
    keepIf(rate, x.volume_rate);
    keepIf(rate, x.mass_rate);
    // The direction rule of waves and a current covers wave and current
    // directions up to 360 degrees apart; beyond, it gives no direction.
    const bool directionRule = !(combined && method <= 5 && std::fabs(r.DIR - r.WDIR) > 360);
    keepIf(rate && r.SEDM != 0 && directionRule, x.direction);
    keepIf(phaseIntegrals, x.crest_transport);
    keepIf(phaseIntegrals, x.trough_transport);
    keepIf(phaseIntegrals, x.across_rate);
    keepIf(method == 7 && current && rate, x.concentration);
    // The efficiency of Bagnold's total-load formula under waves and a
    // current, where the peak stress reaches the threshold (the rate is then
    // not 0).
    keepIf(method == 3 && combined && r.SEDM != 0, x.bagnold_efficiency);

    // The yardstick: its direction where it carries something; its ratio
    // where the run's own rate is a number.
    if (x.reference_rate == 0) x.reference_direction = none;
    if (std::isnan(x.mass_rate)) x.rate_to_reference = none;
}

}  // namespace shoalrun
