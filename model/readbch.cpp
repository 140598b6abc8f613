// READBCH: reads the runs of INDATA one after another with the reader of
// every INDATA (indata_runs.h), keeps the last accepted run's values where a
// run leaves one null, drops a run with a value that cannot be read, and
// hands on the runs that pass the checks.
#include "readbch.h"

#include "record.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "channels.h"
#include "indata_runs.h"
#include "precision.h"
#include "record_format.h"
#include "steps.h"

namespace shoalrun {

IndataProgress& indataProgress() {
    thread_local IndataProgress progress;
    return progress;
}

RunValues valuesOf(const RunRecord& r) {
    return RunValues{r.IRUN, r.D,  r.U, r.Z,    r.DIR,  r.WHT, r.PER, r.WDIR,
                     r.D50,  r.RH, r.F, r.RHOS, r.RHOW, r.IP1, r.IP2};
}

void putValues(const RunValues& v, RunRecord& r) {
    r.IRUN = v.IRUN;
    r.D = v.D;
    r.U = v.U;
    r.Z = v.Z;
    r.DIR = v.DIR;
    r.WHT = v.WHT;
    r.PER = v.PER;
    r.WDIR = v.WDIR;
    r.D50 = v.D50;
    r.RH = v.RH;
    r.F = v.F;
    r.RHOS = v.RHOS;
    r.RHOW = v.RHOW;
    r.IP1 = v.IP1;
    r.IP2 = v.IP2;
}

CarriedRoughness& carriedRoughness() {
    thread_local CarriedRoughness source;
    return source;
}

bool READBCH(INT& IRUN, double& D, double& U, double& Z, double& DIR, double& WHT, double& PER,
             double& WDIR, double& D50, double& RH, double& F, double& RHOS, double& RHOW, INT& IP1,
             INT& IP2) {
    IndataProgress& progress = indataProgress();
    // The values a null value keeps: the record's, those of the last
    // accepted run (the roughness height as its friction step left it).
    RunInput carried;
    carried.run_number = IRUN;
    carried.depth = D;
    carried.current_speed = U;
    carried.current_height = Z;
    carried.current_direction = DIR;
    carried.wave_height = WHT;
    carried.wave_period = PER;
    carried.wave_direction = WDIR;
    carried.grain_size = D50;
    carried.roughness_height = RH;
    carried.fraction = F;
    carried.sediment_density = RHOS;
    carried.water_density = RHOW;
    carried.method = IP1;
    carried.friction = IP2;
    thread_local ReadRun run;
    for (;;) {
        std::int64_t lines = progress.lines;
        const ReadOutcome outcome =
            indataStream() ? readRun(*indataStream(), carried, lines, run) : ReadOutcome::End;
        progress.lines = lines;
        // A read error is no end of INDATA: the driver reports it.
        if (outcome == ReadOutcome::ReadError) return false;
        if (outcome == ReadOutcome::End || outcome == ReadOutcome::Incomplete) {
            // (A run the file ends in the middle of ends the batch as the end does.)
            toConsole("");
            toConsole("ALL DONE, THANK YOU FOR USING SHOALRUN92.");
            return false;
        }
        if (outcome == ReadOutcome::Unreadable) {
            // Dropped with a warning; reading goes on on the next line.
            const std::vector<std::string> lines = readFaultReportLines(run.fault);
            warning("unreadable_value", {lines[0], lines[1], lines[2], lines[3], lines[4]});
            ++progress.runsDropped;
            continue;
        }
        ++progress.runsTaken;
        const RunInput& in = run.input;
        const RunValues r{in.run_number,    in.depth,          in.current_speed, in.current_height,
                          in.current_direction, in.wave_height, in.wave_period, in.wave_direction,
                          in.grain_size,    in.roughness_height, in.fraction, in.sediment_density,
                          in.water_density, in.method,         in.friction};

        if (acceptRun(r) != RunAcceptance::Accepted) continue;
        carriedRoughness().carried = run.roughnessCarried;

        IRUN = r.IRUN;
        D = r.D;
        U = r.U;
        Z = r.Z;
        DIR = r.DIR;
        WHT = r.WHT;
        PER = r.PER;
        WDIR = r.WDIR;
        D50 = r.D50;
        RH = r.RH;
        F = r.F;
        RHOS = r.RHOS;
        RHOW = r.RHOW;
        IP1 = r.IP1;
        IP2 = r.IP2;

        return true;
    }
}

}  // namespace shoalrun
