// The table of the wave cycle's columns: names, units and meanings shared by
// the command line's cycle rows and the Python package's cycle frame.
#include "shoalrun/cycle.h"

namespace shoalrun {

namespace {

using T = FieldInfo::Type;

// Each row gives name, unit, meaning and value type in that order, with "-" for no unit. Period
// and the two thresholds belong to the whole cycle, not to one sample, and the phase texts must
// match what phaseName returns. With 12 samples of an 8 s period, sample 3 has time 3 * 8 / 12 = 2
// s.
const CycleColumnInfo kCycleColumnTable[] = {
    {"sample", "-", "number k of the sample, 0 to N-1, at time k period/N", T::Integer},
    {"time", "s", "time after the passage of the wave crest", T::Real},
    {"period", "s", "wave period (0 without wave motion at the bed)", T::Real},
    {"velocity_along", "m/s", "near-bed velocity along the direction of wave travel", T::Real},
    {"velocity_across", "m/s", "near-bed velocity across the direction of wave travel", T::Real},
    {"ustar_combined", "m/s", "instantaneous combined skin-friction shear velocity", T::Real},
    {"ustar_current_transport", "m/s",
     "current part of the instantaneous skin-friction shear velocity: the current shear velocity "
     "used for transport (USTCSX; the Sternberg value USTCS1 for a current alone)", T::Real},
    {"ustar_wave", "m/s",
     "wave part of the instantaneous skin-friction shear velocity along the waves (signed)", T::Real},
    {"threshold_bedload", "m/s", "critical shear velocity for bedload (USTCR)", T::Real},
    {"threshold_suspension", "m/s", "critical shear velocity for suspension (USTCRS)", T::Real},
    {"phase", "-", "what the sediment does at that instant: none, bedload or suspension", T::Text},
};

}  // namespace

// The span views the static table without copying it and takes its length from the array, so an
// added row reaches callers with no count to update.
std::span<const CycleColumnInfo> waveCycleColumns() { return kCycleColumnTable; }

}  // namespace shoalrun
