// The wave cycle of a run as numbers: the near-bed velocity, the
// instantaneous skin-friction shear velocity and the transport phase at equal
// steps of one wave period, from the quantities of the timing step.
#include <cmath>
#include <stdexcept>
#include <string>

#include "shoalrun/compute.h"
#include "shoalrun/cycle.h"

namespace shoalrun {

const char* phaseName(CyclePhase phase) {
    switch (phase) {
        case CyclePhase::None: return "none";
        case CyclePhase::Bedload: return "bedload";
        case CyclePhase::Suspension: return "suspension";
    }
    return "";
}

namespace {

// The phase of a shear velocity: suspended above USTCRS, bedload alone
// between USTCR and USTCRS. Where USTCRS is not above USTCR there is no
// bedload-only phase: grains that move are suspended at once.
CyclePhase phaseOf(double ustar, double USTCR, double USTCRS) {
    if (ustar > USTCRS) return CyclePhase::Suspension;
    if (ustar > USTCR) return CyclePhase::Bedload;
    return CyclePhase::None;
}

}  // namespace

WaveCycle waveCycle(const RunInput& input, int samples) {
    if (samples < 1)
        throw std::invalid_argument("waveCycle: samples is " + std::to_string(samples) +
                                    ", it must be at least 1");
    return waveCycle(input, compute(input), samples);
}

namespace {

WaveCycle sampledCycle(const RunInput& input, const RunResult& result, int samples) {
    if (samples < 1)
        throw std::invalid_argument("waveCycle: samples is " + std::to_string(samples) +
                                    ", it must be at least 1");
    WaveCycle cycle;
    cycle.result = result;
    cycle.status = result.status;
    cycle.message = result.message;
    if (result.status != RunStatus::Computed) return cycle;
    if (input.method == 7) {
        cycle.status = RunStatus::NotComputable;
        cycle.message =
            "the cohesive method (7) has no thresholds of motion and no transport phases";
        return cycle;
    }

    // The result gives NaN for what the run's path does not compute: no
    // current, no wave motion at the bed, no angle between them. The cycle
    // takes those as 0, as the timing step does.
    auto orZero = [](double v) { return std::isnan(v) ? 0.0 : v; };
    const double UA = orZero(result.current_speed_bl);
    const double PHIB = orZero(result.angle_bl);
    const double UB = orZero(result.orbital_velocity);
    const double USTCR = result.ustar_critical_bedload;
    const double USTCRS = result.ustar_critical_suspension;
    cycle.threshold_bedload = USTCR;
    cycle.threshold_suspension = USTCRS;
    const double alongCurrent = UA * std::cos(PHIB);
    const double acrossCurrent = UA * std::sin(PHIB);
    cycle.samples.reserve(static_cast<std::size_t>(samples));

    if (UB == 0) {
        // A steady current: the drag-law shear velocity all the time, and
        // transport all the time or not at all (a threshold reached counts).
        const double USTCS1 = orZero(result.ustar_current_sternberg);
        CycleSample s;
        s.velocity_along = alongCurrent;
        s.velocity_across = acrossCurrent;
        s.ustar_combined = USTCS1;
        s.ustar_current = USTCS1;
        s.ustar_wave = 0;
        s.phase = USTCRS <= USTCS1 ? CyclePhase::Suspension
                  : USTCR <= USTCS1 ? CyclePhase::Bedload
                                    : CyclePhase::None;
        cycle.samples.assign(static_cast<std::size_t>(samples), s);
        return cycle;
    }

    const double PER = input.wave_period;
    cycle.period = PER;
    const double pi = 2 * std::asin(1.0);
    const double omega = 2 * pi / PER;
    const double USTWSX = result.ustar_wave_transport;
    // Waves alone: the timing step takes the wave shear velocity alone.
    const double USTCSX = UA == 0 ? 0 : result.ustar_current_transport;
    const double ustAlong = USTCSX * std::cos(PHIB);
    const double ustAcross = USTCSX * std::sin(PHIB);
    for (int k = 0; k < samples; ++k) {
        CycleSample s;
        s.time = k * PER / samples;
        const double c = std::cos(omega * s.time);
        s.velocity_along = alongCurrent + UB * c;
        s.velocity_across = acrossCurrent;
        s.ustar_current = USTCSX;
        s.ustar_wave = USTWSX * c;
        const double along = ustAlong + s.ustar_wave;
        s.ustar_combined = std::sqrt(ustAcross * ustAcross + along * along);
        s.phase = phaseOf(s.ustar_combined, USTCR, USTCRS);
        cycle.samples.push_back(s);
    }
    return cycle;
}

// A cycle with a sample that is not a finite number (a shear velocity
// squared past the range of a double) has no samples: not computable, the
// first such quantity named.
void dropNotFinite(WaveCycle& cycle) {
    auto bad = [&](const char* name, double v, std::size_t k) {
        if (std::isfinite(v)) return false;
        cycle.status = RunStatus::NotComputable;
        cycle.message = std::string("the cycle's ") + name + " is " +
                        (std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf") + " at sample " + std::to_string(k) +
                        ", not a finite number: the run's values lie outside the range the formulas can compute";
        cycle.samples.clear();
        return true;
    };
    if (bad("period", cycle.period, 0) || bad("threshold_bedload", cycle.threshold_bedload, 0) ||
        bad("threshold_suspension", cycle.threshold_suspension, 0))
        return;
    for (std::size_t k = 0; k < cycle.samples.size(); ++k) {
        const CycleSample& s = cycle.samples[k];
        if (bad("time", s.time, k) || bad("velocity_along", s.velocity_along, k) ||
            bad("velocity_across", s.velocity_across, k) || bad("ustar_combined", s.ustar_combined, k) ||
            bad("ustar_current", s.ustar_current, k) || bad("ustar_wave", s.ustar_wave, k))
            return;
    }
}

}  // namespace

WaveCycle waveCycle(const RunInput& input, const RunResult& result, int samples) {
    WaveCycle cycle = sampledCycle(input, result, samples);
    if (cycle.status == RunStatus::Computed) dropNotFinite(cycle);
    return cycle;
}

}  // namespace shoalrun
