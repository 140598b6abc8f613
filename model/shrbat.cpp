#include "shrbat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "batch.h"
#include "cohesive.h"
#include "edit.h"
#include "outfiles.h"
#include "readbch.h"
#include "steps.h"
#include "units.h"

namespace shr {

const char* const SEDOUT_HEADER =
    " BT  FCWS    USTCS1  USTCS    USTWS  USTCWS  USTCWSM"
    "  USTCW   SEDM    SEDIR";

namespace {

void callFRICFAC(RunRecord& r) {
    FRICFAC(r.IRUN, r.U, r.Z, r.DIR, r.UB, r.AB, r.PER, r.WDIR, r.D50, r.RH, r.RHOW, r.IP2, r.Z0C,
            r.FCW, r.UA, r.PHIB, r.U100, r.PHI100, r.USTCS, r.USTWS, r.USTCWS, r.USTC, r.USTW,
            r.USTCW);
}

// Whether a combined wave-current friction result describes a real flow: all
// values finite and a current that runs the way it was measured.
bool combinedFlowSolved(const RunRecord& r) {
    for (double v : {r.Z0C, r.FCW, r.UA, r.U100, r.USTCS, r.USTWS, r.USTCWS, r.USTC, r.USTW,
                     r.USTCW}) {
        if (!std::isfinite(v)) return false;
    }
    return r.UA > 0 && r.U100 > 0 && r.FCW > 0;
}

}  // namespace

void frictionStep(RunRecord& r) {
    const double enteredRH = r.RH;
    callFRICFAC(r);
    if (r.UB == 0 || r.U == 0 || combinedFlowSolved(r)) return;
    // The wave motion at the bed is so weak that the wave boundary layer lies
    // within the bed roughness, where the combined-flow profiles have no
    // solution. Such waves do not move the bed: the run goes on as a current
    // alone, with no wave orbital motion at the bed.
    toBoth({"", "", " ***WARNING***",
            Rec(" FOR BT#").I(3, r.IRUN).A(" WAVE MOTION AT THE BED TOO WEAK FOR THE COMBINED-FLOW METHOD"),
            " WAVES NEGLECTED: THE RUN IS COMPUTED AS A CURRENT ALONE"});
    r.RH = enteredRH;
    r.UB = 0;
    r.AB = 0;
    callFRICFAC(r);
}

void computeRun(RunRecord& r) {
    INOUT(r.IRUN, r.D, r.U, r.DIR, r.Z, r.WHT, r.PER, r.WDIR, r.D50, r.RH, r.RHOS, r.RHOW, r.F,
          r.CINIT, r.TAUCE, r.TAUCD, r.WSET, r.PROBR, r.ERCOEF, r.IP1);
    OSCIL(r.WHT, r.PER, r.D, r.UB, r.AB, r.WL, r.IBRK, r.IRUN);
    frictionStep(r);
    if (r.IP1 != 7) {
        THRESH(r.D, r.UB, r.D50, r.RHOS, r.RHOW, r.IP1, r.FCW, r.USTCR, r.USTCRS, r.UCR, r.UCRS,
               r.DGR, r.AGR, r.AWFAC);
        TIMING(r.UA, r.PHIB, r.UB, r.PER, r.U100, r.USTCR, r.USTCRS, r.USTCS, r.USTWS, r.USTCWS,
               r.TBEDOFF, r.TBEDON, r.TSUSOFF, r.TSUSON, r.PCTBED, r.PCTSUS, r.USTCS1, r.USTCSX,
               r.USTWSX, r.USTCWSX, r.USTCWSM);
    } else {
        // The cohesive method has no thresholds or phase timing: clear them so
        // that the table never shows an earlier run's shear velocities.
        r.USTCR = r.USTCRS = r.UCR = r.UCRS = 0;
        r.TBEDOFF = r.TBEDON = r.TSUSOFF = r.TSUSON = r.PCTBED = r.PCTSUS = 0;
        r.USTCS1 = r.USTCSX = r.USTWSX = r.USTCWSX = r.USTCWSM = 0;
    }
    TRANSPO(r.D, r.UA, r.UB, r.U100, r.PHIB, r.PHI100, r.FCW, r.PER, r.D50, r.RH, r.F, r.RHOS,
            r.RHOW, r.UCR, r.UCRS, r.USTCR, r.USTCSX, r.USTWSX, r.USTCWSX, r.USTCWSM, r.AGR, r.DGR,
            r.DIR, r.WDIR, r.TBEDOFF, r.TBEDON, r.TSUSOFF, r.TSUSON, r.PCTBED, r.PCTSUS, r.IP1,
            r.IP2, r.CINIT, r.TAUCD, r.TAUCE, r.WSET, r.PROBR, r.ERCOEF, r.SEDV, r.SEDM, r.SEDIR,
            r.SEDXC, r.SEDXT, r.SEDYM, r.CCALC, r.EFFK);
    OUTOUT(r.IRUN, r.UB, r.AB, r.WL, r.FCW, r.UA, r.U100, r.PHIB, r.USTCS1, r.USTCS, r.USTWSX,
           r.USTCWSX, r.USTCWSM, r.USTW, r.USTCW, r.USTCR, r.USTCRS, r.TSUSOFF, r.TBEDOFF,
           r.TSUSON, r.TBEDON, r.PCTBED, r.PCTSUS, r.IP1, r.IP2, r.EFFK, r.SEDXC, r.SEDXT,
           r.SEDYM, r.SEDM, r.SEDV, r.SEDIR, r.CCALC);
    BEDFORM(r.U100, r.UA, r.UB, r.D50, r.FCW, r.PHIB, r.RHOW, r.RHOS, r.AB, r.IP1);
}

namespace {

// The console and the two output files; what the routines wrote to the
// channels is handed over (and written) after every run, so a batch that is
// killed keeps every completed run. OUTDATA is written before SEDOUT, so a
// table line never reaches the disk ahead of its report section.
struct Outputs {
    OutputFiles files;

    // Returns false when OUTDATA or SEDOUT could not be written (a full disk,
    // a vanished folder): the batch cannot keep its results and must stop.
    bool flush() {
        Channels& c = channels();
        toStdout(c.console);
        files.put(c.outdata, c.sedout);
        c.clear();
        return files.writeError() == 0;
    }
    static void toStdout(const std::string& text) {
        if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    ~Outputs() { flush(); }
};

}  // namespace

int SHRBAT() { return SHRBAT(batchWorkers()); }

int SHRBAT(unsigned workers) {
    channels().clear();
    const std::filesystem::path here = std::filesystem::current_path();

    // INDATA must exist: it is read, never created.
    std::ifstream indata("INDATA", std::ios::binary);
    const bool haveInput = indata.is_open();

    Outputs outputs;
    if (!outputs.files.open()) {
        toConsole(" CANNOT OPEN THE OUTPUT FILES OUTDATA AND SEDOUT IN " + here.string() + ": " +
                  std::strerror(errno));
        return kExitInputError;
    }
    toSedout(SEDOUT_HEADER);

    if (!haveInput) {
        toConsole(" INPUT FILE INDATA NOT FOUND IN " + here.string());
        return kExitInputError;
    }

    // The header line of INDATA (the column titles, up to 80 characters) is
    // read and discarded, whatever its length and line end.
    std::string header;
    if (!readLine(indata, header)) {
        toConsole(indata.bad() ? " INPUT FILE INDATA IN " + here.string() + " CANNOT BE READ"
                               : " INPUT FILE INDATA IN " + here.string() +
                                     " IS EMPTY: IT HAS NO HEADER LINE");
        return kExitInputError;
    }
    // A batch whose results cannot be written ends at once with a message,
    // never with the status of a complete run.
    auto writeFailed = [&]() {
        toConsole(" CANNOT WRITE THE OUTPUT FILES OUTDATA AND SEDOUT IN " + here.string() + ": " +
                  std::strerror(outputs.files.writeError()));
        outputs.flush();
        return kExitInputError;
    };
    if (!outputs.flush()) return writeFailed();

    unit3() = &indata;

    RunRecord r;
    // The cohesive method's parameters, from the optional file COHESIVE.
    loadCohesiveParameters(r);
    int status = kExitNormal;
    // Several processors compute several runs at a time, with the same
    // output; that needs an INDATA that can be read again from a given place.
    const bool rereadable =
        indata.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in) != std::streampos(-1);
    if (workers > 1 && rereadable) {
        const BatchOutput out{
            [&](const std::vector<RunLines>& runs) { return outputs.files.putRuns(runs); },
            Outputs::toStdout};
        status = computeRunsInParallel(indata, r, workers, out).status;
    } else {
        try {
            while (READBCH(r.IRUN, r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR, r.D50, r.RH, r.F,
                           r.RHOS, r.RHOW, r.IP1, r.IP2)) {
                computeRun(r);
                if (!outputs.flush()) break;
            }
        } catch (const ProgramStop& stop) {
            status = stop.status;
        }
    }
    unit3() = nullptr;
    if (!outputs.flush()) return writeFailed();
    // INDATA that could not be read to its end: the runs after the failure
    // are missing, which is no normal end.
    if (status == kExitNormal && indata.bad()) {
        toConsole(" INPUT FILE INDATA IN " + here.string() +
                  " COULD NOT BE READ TO ITS END: THE RUNS AFTER THE LAST ONE REPORTED ARE MISSING");
        outputs.flush();
        return kExitInputError;
    }
    return status;
}

}  // namespace shr
