#include "shrbat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "parallel_batch.h"
#include "cohesive.h"
#include "record_format.h"
#include "output_files.h"
#include "readbch.h"
#include "steps.h"
#include "channels.h"

namespace shoalrun {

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

    indataStream() = &indata;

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
    indataStream() = nullptr;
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

}  // namespace shoalrun
