#include "shrbat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "parallel_batch.h"
#include "cohesive.h"
#include "record_format.h"
#include "output_files.h"
#include "platform.h"
#include "readbch.h"
#include "shoalrun/report.h"
#include "steps.h"
#include "channels.h"

namespace shoalrun {

namespace {

// The console and the two output files. What the routines wrote to the
// channels is handed over after every run: a whole run is held with the runs
// before it and written with them in one call of the system per file, once
// they fill a block (or at once where the input may keep the batch waiting
// for its next run); other lines are written at once, after the runs held.
// OUTDATA is written before SEDOUT, so a table line never reaches the disk
// ahead of its report section; a termination signal writes the whole runs
// held and ends the program (see platform::TerminationWrites).
struct Outputs {
    OutputFiles files;
    std::optional<platform::TerminationWrites> termination;
    bool eachRunAtOnce = false;

    // Returns false when OUTDATA or SEDOUT could not be written (a full disk,
    // a vanished folder): the batch cannot keep its results and must stop.
    bool flush() {
        Channels& c = channels();
        files.hold(c.console, c.outdata, c.sedout);
        c.clear();
        files.flushHeld();
        return files.writeError() == 0;
    }
    // The same for one whole run, which may wait for the next ones.
    bool runDone() {
        Channels& c = channels();
        files.hold(c.console, c.outdata, c.sedout);
        c.clear();
        if (eachRunAtOnce) files.flushHeld();
        if (platform::terminationNoted()) {
            files.flushHeld();
            platform::endAsTerminated();
        }
        return files.writeError() == 0;
    }
    ~Outputs() {
        flush();
        termination.reset();
    }
};

}  // namespace

int SHRBAT() { return SHRBAT(batchWorkers()); }

std::string batchCountLine(const BatchTally& t) {
    ReportTally tally;
    tally.taken = t.read.runsTaken;
    tally.dropped = t.read.runsDropped;
    tally.accepted = t.accepted;
    tally.notComputed = t.notComputed;
    return reportCountLine(tally);
}

int endOfBatch(const BatchTally& tally, std::string& console) {
    if (tally.everyRunComputed()) return kExitNormal;
    // The closing lines, as READBCH writes them at the end of INDATA.
    static const std::string closing = "\nALL DONE, THANK YOU FOR USING SHOALRUN92.\n";
    if (console.size() >= closing.size() &&
        console.compare(console.size() - closing.size(), closing.size(), closing) == 0)
        console.insert(console.size() - closing.size(), batchCountLine(tally) + "\n");
    return kExitPartial;
}

int SHRBAT(unsigned workers) { return SHRBAT("INDATA", "", workers); }

int SHRBAT(const std::string& indataPath, const std::string& outputFolder, unsigned workers) {
    channels().clear();
    // The input's name and folder, and the folder of the output files, as
    // the messages name them (for SHRBATCH: INDATA and the current folder).
    const std::filesystem::path input(indataPath);
    const std::string name = input.filename().string();
    const std::string where = std::filesystem::absolute(input).parent_path().string();
    const std::string outWhere =
        outputFolder.empty() ? where : std::filesystem::absolute(outputFolder).string();
    Outputs outputs;  // (the console lines reach standard output when it goes)

    // INDATA is opened and its header line read before the output files are
    // touched: a batch that cannot start leaves the last results as they are.
    std::error_code ec;
    if (std::filesystem::is_directory(input, ec)) {
        toConsole(" INPUT FILE " + name + " IN " + where + " CANNOT BE OPENED FOR READING: IT IS A FOLDER");
        return kExitInputError;
    }
    std::ifstream indata(input, std::ios::binary);
    if (!indata.is_open()) {
        const int e = errno;
        toConsole(e == ENOENT ? " INPUT FILE " + name + " NOT FOUND IN " + where
                              : " INPUT FILE " + name + " IN " + where +
                                    " CANNOT BE OPENED FOR READING: " + std::strerror(e));
        return kExitInputError;
    }
    // The header line of INDATA (the column titles, up to 80 characters) is
    // read and discarded, whatever its length and line end.
    std::string header;
    if (!readLine(indata, header)) {
        toConsole(indata.bad() ? " INPUT FILE " + name + " IN " + where + " CANNOT BE READ"
                               : " INPUT FILE " + name + " IN " + where +
                                     " IS EMPTY: IT HAS NO HEADER LINE");
        return kExitInputError;
    }

    if (!outputs.files.open(outputFolder)) {
        toConsole(" CANNOT OPEN THE OUTPUT FILES OUTDATA AND SEDOUT IN " + outWhere + ": " +
                  std::strerror(errno));
        return kExitInputError;
    }
    outputs.termination.emplace(outputs.files.outdata(), outputs.files.sedout());
    // Input from a pipe or a device may keep the batch waiting for its next
    // run: each run is then written as soon as it is done, for whoever
    // follows the files meanwhile.
    outputs.eachRunAtOnce = !std::filesystem::is_regular_file(input, ec);
    toSedout(SEDOUT_HEADER);
    // A batch whose results cannot be written ends at once with a message,
    // never with the status of a complete run.
    auto writeFailed = [&]() {
        toConsole(" CANNOT WRITE THE OUTPUT FILES OUTDATA AND SEDOUT IN " + outWhere + ": " +
                  std::strerror(outputs.files.writeError()));
        outputs.flush();
        return kExitInputError;
    };
    if (!outputs.flush()) return writeFailed();

    indataStream() = &indata;
    indataProgress() = IndataProgress{};

    RunRecord r;
    // The cohesive method's parameters, from the optional file COHESIVE.
    loadCohesiveParameters(r, (input.parent_path() / "COHESIVE").string());
    int status = kExitNormal;
    // Several processors compute several runs at a time, with the same
    // output (INDATA read once, from any file).
    if (workers > 1) {
        const BatchOutput out{
            [&](const std::vector<RunLines>& runs) { return outputs.files.putRuns(runs); },
            // (The console lines of the runs written come last.)
            [](const std::string& console) {
                OutputFiles::toStdout(console);
                if (platform::terminationNoted()) platform::endAsTerminated();
            }};
        status = computeRunsInParallel(indata, r, workers, out, outputs.eachRunAtOnce).status;
    } else {
        // A run that cannot be computed ends with its message, and the batch
        // goes on with the next run from the record as that run left it.
        BatchTally tally;
        bool reachedEnd = true;
        while (READBCH(r.IRUN, r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR, r.D50, r.RH, r.F,
                       r.RHOS, r.RHOW, r.IP1, r.IP2)) {
            ++tally.accepted;
            if (!computeBatchRun(r)) ++tally.notComputed;
            if (!outputs.runDone()) {
                reachedEnd = false;
                break;
            }
        }
        if (reachedEnd && !indata.bad()) {
            tally.read = indataProgress();
            status = endOfBatch(tally, channels().console);
        }
    }
    indataStream() = nullptr;
    if (!outputs.flush()) return writeFailed();
    // INDATA that could not be read to its end: the runs after the failure
    // are missing, which is no normal end.
    if (indata.bad()) {
        toConsole(" INPUT FILE " + name + " IN " + where +
                  " COULD NOT BE READ TO ITS END: THE RUNS AFTER THE LAST ONE REPORTED ARE MISSING");
        outputs.flush();
        return kExitInputError;
    }
    return status;
}

}  // namespace shoalrun
