// READBCH: reads the runs of INDATA one after another with the free-form
// reader, keeps the last accepted run's values where a run leaves one null,
// drops a run with a value that cannot be read, and hands on the runs that
// pass the checks.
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
#include "precision.h"
#include "record_format.h"
#include "steps.h"

namespace shoalrun {

IndataProgress& indataProgress() {
    thread_local IndataProgress progress;
    return progress;
}

namespace {

// The fields of a run in INDATA order, as the messages name them.
constexpr const char* kRunFields[] = {"IRUN", "D",   "U",  "Z", "DIR",  "WHT",  "PER", "WDIR",
                                      "D50",  "RH",  "F",  "RHOS", "RHOW", "IP1", "IP2"};

// The warning on a run dropped for a value that cannot be read: the INDATA
// line and text of the value and the field it was read for, the lines of the
// run, and where reading goes on (the line after the bad value's).
void unreadableValueWarning(const FreeFault& fault, const std::vector<FreeValue>& v,
                            long long linesBefore) {
    const long long line = linesBefore + fault.line;
    const long long first = linesBefore + fault.firstLine;
    const std::size_t k = fault.field < std::size(kRunFields) ? fault.field : 0;
    Rec what(" INDATA LINE ");
    what.A(std::to_string(line)).A(": ").A(shownText(fault.text, fault.length))
        .A(" CANNOT BE READ AS ").A(kRunFields[k])
        .A(v[k].kind == FreeValue::Kind::Integer ? " (AN INTEGER)" : " (A REAL NUMBER)");
    Rec dropped(first == line ? " THE RUN OF LINE " + std::to_string(line)
                              : " THE RUN OF LINES " + std::to_string(first) + " TO " +
                                    std::to_string(line));
    if (k > 0 && v[0].assigned) dropped.A(" (BT#").I(3, v[0].integer).A(")");
    dropped.A(" IS DROPPED; READING GOES ON AT LINE ").A(std::to_string(line + 1));
    warning("unreadable_value", {"", "", " ***WARNING***", what.str(), dropped.str()});
}

}  // namespace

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
    using V = FreeValue;
    // The fifteen fields of a run (readFreeForm marks each as not assigned
    // before it reads), kept from run to run.
    thread_local std::vector<FreeValue> v = {
        V::integerField(), V::realField(), V::realField(), V::realField(),    V::realField(),
        V::realField(),    V::realField(), V::realField(), V::realField(),    V::realField(),
        V::realField(),    V::realField(), V::realField(), V::integerField(), V::integerField()};
    IndataProgress& progress = indataProgress();
    FreeFault fault;
    for (;;) {
        int lines = 0;
        const FreeStatus status = indataStream()
                                      ? readFreeForm(*indataStream(), v, &lines, &fault)
                                      : FreeStatus::EndOfFile;
        const long long linesBefore = progress.lines;
        progress.lines += lines;
        if (status == FreeStatus::EndOfFile) {
            // A read error is no end of INDATA: the driver reports it.
            if (indataStream() && indataStream()->bad()) return false;
            toConsole("");
            toConsole("ALL DONE, THANK YOU FOR USING SHOALRUN92.");
            return false;
        }
        if (status == FreeStatus::Unreadable) {
            // Dropped with a warning; reading goes on on the next line.
            unreadableValueWarning(fault, v, linesBefore);
            ++progress.runsDropped;
            continue;
        }
        ++progress.runsTaken;

        // Null values keep what the record holds: the last accepted run's value
        // (the roughness height as its friction step left it).
        auto real = [&](std::size_t k, double old) { return v[k].assigned ? v[k].real : old; };
        auto integer = [&](std::size_t k, INT old) { return v[k].assigned ? v[k].integer : old; };
        CarriedRoughness& carried = carriedRoughness();
        const double roughness = v[9].assigned ? v[9].real
                                 : carried.get  ? carried.get(carried.context)
                                                : RH;
        RunInput r;
        r.run_number = integer(0, IRUN);
        r.depth = real(1, D);
        r.current_speed = real(2, U);
        r.current_height = real(3, Z);
        r.current_direction = real(4, DIR);
        r.wave_height = real(5, WHT);
        r.wave_period = real(6, PER);
        r.wave_direction = real(7, WDIR);
        r.grain_size = real(8, D50);
        r.roughness_height = roughness;
        r.fraction = real(10, F);
        r.sediment_density = real(11, RHOS);
        r.water_density = real(12, RHOW);
        r.method = integer(13, IP1);
        r.friction = integer(14, IP2);

        if (acceptRun(r) != RunAcceptance::Accepted) continue;
        carried.carried = !v[9].assigned;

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
