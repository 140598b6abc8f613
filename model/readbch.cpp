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
        const RunValues r{integer(0, IRUN), real(1, D),   real(2, U),     real(3, Z),
                          real(4, DIR),     real(5, WHT), real(6, PER),   real(7, WDIR),
                          real(8, D50),     roughness,    real(10, F),    real(11, RHOS),
                          real(12, RHOW),   integer(13, IP1), integer(14, IP2)};

        if (acceptRun(r) != RunAcceptance::Accepted) continue;
        carried.carried = !v[9].assigned;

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
