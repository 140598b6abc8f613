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

RunInput runValuesOf(const RunRecord& r) {
    RunInput v;
    v.run_number = r.IRUN;
    v.depth = r.D;
    v.current_speed = r.U;
    v.current_height = r.Z;
    v.current_direction = r.DIR;
    v.wave_height = r.WHT;
    v.wave_period = r.PER;
    v.wave_direction = r.WDIR;
    v.grain_size = r.D50;
    v.roughness_height = r.RH;
    v.fraction = r.F;
    v.sediment_density = r.RHOS;
    v.water_density = r.RHOW;
    v.method = r.IP1;
    v.friction = r.IP2;
    return v;
}

void putRunValues(const RunInput& v, RunRecord& r) {
    r.IRUN = v.run_number;
    r.D = v.depth;
    r.U = v.current_speed;
    r.Z = v.current_height;
    r.DIR = v.current_direction;
    r.WHT = v.wave_height;
    r.PER = v.wave_period;
    r.WDIR = v.wave_direction;
    r.D50 = v.grain_size;
    r.RH = v.roughness_height;
    r.F = v.fraction;
    r.RHOS = v.sediment_density;
    r.RHOW = v.water_density;
    r.IP1 = v.method;
    r.IP2 = v.friction;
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
        const RunInput& r = run.input;

        if (acceptRun(r) != RunAcceptance::Accepted) continue;
        carriedRoughness().carried = run.roughnessCarried;

        IRUN = r.run_number;
        D = r.depth;
        U = r.current_speed;
        Z = r.current_height;
        DIR = r.current_direction;
        WHT = r.wave_height;
        PER = r.wave_period;
        WDIR = r.wave_direction;
        D50 = r.grain_size;
        RH = r.roughness_height;
        F = r.fraction;
        RHOS = r.sediment_density;
        RHOW = r.water_density;
        IP1 = r.method;
        IP2 = r.friction;

        return true;
    }
}

}  // namespace shoalrun
