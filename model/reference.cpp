// The yardstick: the Soulsby-van Rijn total-load rate of a run's flow
// (Soulsby 1997, Dynamics of Marine Sands, waves and a current together, flat
// bed), beside the rate of the run's own method. All constants are double
// precision: the estimate is one number in every output, not a step of the
// model.
#include "shoalrun/reference.h"

#include <cmath>

namespace shoalrun {

namespace {

constexpr double kGravity = 9.81;             // g (m/s2)
constexpr double kDynamicViscosity = 0.0013;  // of sea water, as the model holds it (kg/m/s)
// Roughness length of the drag coefficient of the formula (m): Soulsby takes
// 6 mm whatever the bed.
constexpr double kDragRoughness = 0.006;

}  // namespace

bool referenceInRange(double depth, double mean_current, double grain_size) {
    return depth >= 1 && depth <= 20 && mean_current >= 0.5 && mean_current <= 5 &&
           grain_size >= 0.0001 && grain_size <= 0.002;
}

double depthMeanCurrent(double current_speed, double current_height, double depth,
                        double grain_size, double roughness_height) {
    // Nikuradse roughness of grains and ripples, and its roughness length.
    const double ks = 2.5 * grain_size + 2.77 * roughness_height;
    const double z0 = ks / 30;
    const double atHeight = std::log(current_height / z0);
    const double depthMean = std::log(depth / z0) - 1;
    if (!(atHeight > 0) || !(depthMean > 0)) return std::numeric_limits<double>::quiet_NaN();
    return current_speed * depthMean / atHeight;
}

ReferenceEstimate soulsbyVanRijn(const ReferenceFlow& flow) {
    const double h = flow.depth;
    const double d50 = flow.grain_size;
    const double s = flow.sediment_density / flow.water_density;  // relative density of the grains
    const double nu = kDynamicViscosity / flow.water_density;     // kinematic viscosity (m2/s)
    const double d90 = 2 * d50;
    const double dStar = std::cbrt(kGravity * (s - 1) / (nu * nu)) * d50;  // dimensionless grain size

    ReferenceEstimate e;
    e.mean_current = flow.mean_current;
    // Drag coefficient of the depth-mean current.
    const double dragRoot = 0.40 / (std::log(h / kDragRoughness) - 1);
    const double cd = dragRoot * dragRoot;
    // Threshold current speed: Soulsby's fit for fine and for coarse sand.
    const double depthFactor = std::log10(4 * h / d90);
    e.threshold_velocity = d50 <= 0.0005 ? 0.19 * std::pow(d50, 0.1) * depthFactor
                                         : 8.5 * std::pow(d50, 0.6) * depthFactor;
    // The current and the waves' orbital motion stirring the bed together.
    const double urms = flow.rms_orbital_velocity;
    e.stirring_velocity = std::sqrt(flow.mean_current * flow.mean_current + (0.018 / cd) * urms * urms);
    e.in_range = referenceInRange(h, flow.mean_current, d50);

    double bedload = 0;
    double suspended = 0;
    if (e.stirring_velocity > e.threshold_velocity) {
        const double mobility = std::pow((s - 1) * kGravity * d50, 1.2);
        const double aBed = 0.005 * h * std::pow(d50 / h, 1.2) / mobility;
        const double aSuspended = 0.012 * d50 * std::pow(dStar, -0.6) / mobility;
        const double excess = std::pow(e.stirring_velocity - e.threshold_velocity, 2.4);
        bedload = aBed * flow.mean_current * excess;
        suspended = aSuspended * flow.mean_current * excess;
    }
    e.volume_rate = bedload + suspended;
    e.mass_rate = flow.sediment_density * e.volume_rate;
    e.bedload_rate = flow.sediment_density * bedload;
    e.suspended_rate = flow.sediment_density * suspended;
    return e;
}

ReferenceEstimate referenceEstimate(const RunInput& input, double orbital_velocity) {
    if (!(input.current_speed > 0)) return {};
    const double mean = depthMeanCurrent(input.current_speed, input.current_height, input.depth,
                                         input.grain_size, input.roughness_height);
    if (!std::isfinite(mean)) return {};
    ReferenceFlow flow;
    flow.depth = input.depth;
    flow.mean_current = mean;
    flow.rms_orbital_velocity = orbital_velocity / std::sqrt(2.0);
    flow.grain_size = input.grain_size;
    flow.sediment_density = input.sediment_density;
    flow.water_density = input.water_density;
    ReferenceEstimate e = soulsbyVanRijn(flow);
    // The formula carries the sediment along the current.
    e.direction = input.current_direction;
    return e;
}

void fillReference(const RunInput& input, RunResult& result) {
    const ReferenceEstimate e = referenceEstimate(input, result.orbital_velocity);
    result.reference_rate = e.mass_rate;
    result.reference_volume_rate = e.volume_rate;
    result.reference_bedload_rate = e.bedload_rate;
    result.reference_suspended_rate = e.suspended_rate;
    result.reference_direction = e.direction;
    result.reference_mean_current = e.mean_current;
    result.reference_in_range = e.in_range;
    result.rate_to_reference = e.mass_rate != 0 && std::isfinite(e.mass_rate)
                                   ? result.mass_rate / e.mass_rate
                                   : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace shoalrun
