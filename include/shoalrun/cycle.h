// Shoalrun: the wave cycle of a run as numbers, for a plot of the near-bed
// flow, the instantaneous skin-friction shear velocity against the two
// thresholds of motion, and the transport phases over one wave period.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "shoalrun/fields.h"
#include "shoalrun/run.h"

namespace shoalrun {

// What the sediment does at an instant of the wave cycle.
enum class CyclePhase {
    None,        // the shear velocity is below the threshold of motion
    Bedload,     // above the bedload threshold, below the suspension threshold
    Suspension,  // above the suspension threshold
};

// "none", "bedload" or "suspension", as the CSV and JSON outputs write it.
const char* phaseName(CyclePhase phase);

// One instant of the wave cycle. Along and across are taken with respect to
// the direction of wave travel; the current makes the angle PHIB with it.
struct CycleSample {
    double time = 0;             // seconds after the passage of the crest
    double velocity_along = 0;   // near-bed velocity along the waves: UA cos PHIB + UB cos(wt) (m/s)
    double velocity_across = 0;  // near-bed velocity across the waves: UA sin PHIB (m/s)
    double ustar_combined = 0;   // instantaneous combined skin-friction shear velocity (m/s)
    double ustar_current = 0;    // its current part (column ustar_current_transport): USTCSX (USTCS1 for a current alone) (m/s)
    double ustar_wave = 0;       // its wave part along the waves: USTWSX cos(wt) (m/s, signed)
    CyclePhase phase = CyclePhase::None;
};

// The wave cycle of one run.
struct WaveCycle {
    RunStatus status = RunStatus::Computed;  // not Computed: no samples (message says why)
    std::string message;
    double period = 0;                // PER (s); 0 without wave motion at the bed (UB = 0)
    double threshold_bedload = 0;     // USTCR (m/s)
    double threshold_suspension = 0;  // USTCRS (m/s)
    std::vector<CycleSample> samples; // at k period/N, k = 0 .. N-1; N copies of time 0 when period is 0
    RunResult result;                 // the run as compute() gives it (times of the phases, ...)
};

// The wave cycle of a run, sampled `samples` times over one period, from the
// quantities of the timing step: the current shear velocity USTCSX at the
// angle PHIB to the waves plus the wave shear velocity USTWSX cos(wt) along
// them, compared with USTCR and USTCRS as the timing step compares them, so
// that the phase changes between samples bracket the reported times TSUSOFF,
// TSUSON, TBEDOFF, TBEDON (and their mirror images in the second half of the
// period). A run that is rejected or cannot be computed, and a run of the
// cohesive method (7), which has neither thresholds of motion nor a timing
// step, give a cycle without samples whose status and message say so.
//   @param[in] input   the run's values
//   @param[in] samples number of samples N over the period, >= 1
//   @throws std::invalid_argument when samples < 1
WaveCycle waveCycle(const RunInput& input, int samples = 100);

// The same from a result that compute(input) already gave.
WaveCycle waveCycle(const RunInput& input, const RunResult& result, int samples = 100);

// One column of a wave-cycle table: the values of a sample, in the order
// of the command line's cycle rows and of the Python package's cycle frame.
struct CycleColumnInfo {
    const char* name;     // column name, e.g. "ustar_current_transport"
    const char* unit;     // SI unit as the table of fields writes it ("m/s", "s", "-")
    const char* meaning;  // one line for a user of the table
    FieldInfo::Type type; // Real, Integer or Text
};

// The columns of a sample: sample, time, period, velocity_along,
// velocity_across, ustar_combined, ustar_current_transport, ustar_wave,
// threshold_bedload, threshold_suspension, phase.
std::span<const CycleColumnInfo> waveCycleColumns();

}  // namespace shoalrun
