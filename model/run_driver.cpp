#include "run_driver.h"

#include <cmath>
#include <string>
#include <vector>

#include "channels.h"
#include "record_format.h"
#include "bedform.h"
#include "steps.h"
#include "transpo.h"
#include "finite_results.h"

namespace shoalrun {

const char* const SEDOUT_HEADER =
    " BT  FCWS    USTCS1  USTCS    USTWS  USTCWS  USTCWSM"
    "  USTCW   SEDM    SEDIR";

namespace {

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
    FRICFAC(r);
    if (r.UB == 0 || r.U == 0 || combinedFlowSolved(r)) return;
    // The wave motion at the bed is so weak that the wave boundary layer lies
    // within the bed roughness, where the combined-flow profiles have no
    // solution. Such waves do not move the bed: the run goes on as a current
    // alone, with no wave orbital motion at the bed.
    warning("weak_waves_neglected", {"", "", " ***WARNING***",
            Rec(" FOR BT#").I(3, r.IRUN).A(" WAVE MOTION AT THE BED TOO WEAK FOR THE COMBINED-FLOW METHOD"),
            " WAVES NEGLECTED: THE RUN IS COMPUTED AS A CURRENT ALONE"});
    r.RH = enteredRH;
    r.UB = 0;
    r.AB = 0;
    FRICFAC(r);
}

void computeRun(RunRecord& r, BedformClassification* bedforms) {
    OSCIL(r.WHT, r.PER, r.D, r.UB, r.AB, r.WL, r.IBRK, r.IRUN);
    frictionStep(r);
    if (r.IP1 != 7) {
        THRESH(r);
        TIMING(r);
    } else {
        // The cohesive method has no thresholds or phase timing: clear them so
        // that the table never shows an earlier run's shear velocities.
        r.USTCR = r.USTCRS = r.UCR = r.UCRS = 0;
        r.TBEDOFF = r.TBEDON = r.TSUSOFF = r.TSUSON = r.PCTBED = r.PCTSUS = 0;
        r.USTCS1 = r.USTCSX = r.USTWSX = r.USTCWSX = r.USTCWSM = 0;
    }
    TRANSPO(r);
    // Whatever the method, a rate beyond what the flow can carry is flagged
    // with the results.
    transportCapacityCheck(r.IRUN, r.SEDV, r.U100, r.D);
    // A result past the range of the arithmetic is flagged ahead of the report.
    warnNotFiniteResult(r);
    if (bedforms)
        *bedforms = classifyBedforms(r.U100, r.UA, r.UB, r.D50, r.FCW, r.PHIB, r.RHOW, r.RHOS, r.AB, r.IP1);
}

bool computeBatchRun(RunRecord& r) {
    // The steps' own lines (warnings, the progress of an integration) stand
    // in the report between the run's input section and its results; the
    // input section shows the values as the run was entered (the friction
    // step may replace the roughness height, the one value of the run's
    // input that a step rewrites).
    Channels& c = channels();
    const std::size_t consoleBefore = c.console.size();
    const std::size_t outdataBefore = c.outdata.size();
    const double enteredRH = r.RH;
    bool computed = true;
    std::string stopMessage;
    try {
        computeRun(r);
    } catch (const ProgramStop& stop) {
        computed = false;
        stopMessage = stop.message;
    }
    if (c.console.size() == consoleBefore && c.outdata.size() == outdataBefore) {
        writeInputSection(r, enteredRH);
    } else {
        thread_local std::string stepConsole, stepOutdata;  // (their room kept from run to run)
        stepConsole.assign(c.console, consoleBefore);
        stepOutdata.assign(c.outdata, outdataBefore);
        c.console.resize(consoleBefore);
        c.outdata.resize(outdataBefore);
        writeInputSection(r, enteredRH);
        c.console += stepConsole;
        c.outdata += stepOutdata;
    }
    if (computed) {
        writeResultsSection(r);
    } else {
        writeStopLines(r.IRUN, stopMessage);
    }
    return computed;
}

}  // namespace shoalrun
