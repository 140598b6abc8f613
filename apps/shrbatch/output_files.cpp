#include "output_files.h"

#include "output_pair.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace shoalrun {

namespace {

// The first run whose piece does not lie wholly within the first `written`
// characters (`ends` holds each run's end within the pieces written).
std::size_t firstIncomplete(const std::vector<std::size_t>& ends, std::size_t written) {
    std::size_t k = 0;
    while (k < ends.size() && ends[k] <= written) ++k;
    return k;
}

}  // namespace

bool OutputFiles::open(const std::string& folder) {
    close();
    // Both files are first opened as they stand (a missing one created);
    // only when both can be written are they emptied, so that a file that
    // cannot be written leaves the other one as it was (one created here is
    // removed again).
    const std::string names[2] = {
        folder.empty() ? std::string("OUTDATA") : (std::filesystem::path(folder) / "OUTDATA").string(),
        folder.empty() ? std::string("SEDOUT") : (std::filesystem::path(folder) / "SEDOUT").string()};
    bool created[2] = {false, false};
    if (!tryOutputPair(names, created)) return false;
    if (!outdata_.open(names[0])) return false;
    if (!sedout_.open(names[1])) {
        const int e = errno;
        close();
        errno = e;
        return false;
    }
    writeError_ = 0;
    // Room for a block of runs (and more only when a run needs it).
    heldConsole_.reserve(4096);
    heldReport_.reserve(2 * kHeldRun);
    heldTable_.reserve(8192);
    return true;
}

void OutputFiles::close() {
    if (isOpen()) flushHeld();
    outdata_.close();
    sedout_.close();
}

void OutputFiles::toStdout(std::string_view text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

bool OutputFiles::put(const std::string& report, const std::string& table) {
    return putRuns({RunLines{&report, &table}}) == 1;
}

bool OutputFiles::hold(std::string_view console, std::string_view report, std::string_view table) {
    if (writeError_ != 0 || !isOpen()) {
        toStdout(console);
        return false;
    }
    const auto noRoom = [](const std::string& held, std::string_view more) {
        return held.size() + more.size() > held.capacity();
    };
    if (noRoom(heldConsole_, console) || noRoom(heldReport_, report) || noRoom(heldTable_, table)) {
        // The texts grow only once the runs they hold are written.
        if (!flushHeld()) {
            toStdout(console);
            return false;
        }
        heldConsole_.reserve(std::max<std::size_t>(console.size(), 4096));
        heldReport_.reserve(std::max(report.size(), 2 * kHeldRun));
        heldTable_.reserve(std::max<std::size_t>(table.size(), 8192));
    }
    heldConsoleEnds_.push_back(heldConsole_.append(console).size());
    heldReportEnds_.push_back(heldReport_.append(report).size());
    heldTableEnds_.push_back(heldTable_.append(table).size());
    platform::holdRuns({heldConsole_, heldReport_, heldTable_});
    if (heldReport_.size() + heldTable_.size() >= kHeldRun) return flushHeld();
    return true;
}

bool OutputFiles::flushHeld() {
    const std::size_t runs = heldReportEnds_.size();
    if (runs == 0) return writeError_ == 0;
    const platform::TerminationSignalsHeld signalsHeld;
    reports_.clear();
    tables_.clear();
    reportEnds_.clear();
    tableEnds_.clear();
    for (std::size_t k = 0; k < runs; ++k) {
        const std::size_t r = k == 0 ? 0 : heldReportEnds_[k - 1];
        const std::size_t t = k == 0 ? 0 : heldTableEnds_[k - 1];
        addPieces(std::string_view(heldReport_).substr(r, heldReportEnds_[k] - r),
                  std::string_view(heldTable_).substr(t, heldTableEnds_[k] - t));
    }
    const std::size_t complete = writeError_ == 0 && isOpen() ? writePieces() : 0;
    // The console lines of the runs written and of the one that failed.
    const std::size_t shown = complete < runs ? complete + 1 : runs;
    toStdout(std::string_view(heldConsole_).substr(0, heldConsoleEnds_[shown - 1]));
    platform::holdRuns({});
    heldConsole_.clear();
    heldReport_.clear();
    heldTable_.clear();
    heldConsoleEnds_.clear();
    heldReportEnds_.clear();
    heldTableEnds_.clear();
    return complete == runs;
}

void OutputFiles::addPieces(std::string_view report, std::string_view table) {
    reportEnds_.push_back((reportEnds_.empty() ? 0 : reportEnds_.back()) + report.size());
    tableEnds_.push_back((tableEnds_.empty() ? 0 : tableEnds_.back()) + table.size());
    reports_.push_back(report);
    tables_.push_back(table);
}

std::size_t OutputFiles::putRuns(const std::vector<RunLines>& runs) {
    if (!flushHeld() || !isOpen()) return 0;
    const platform::TerminationSignalsHeld hold;
    // (The lists keep their room from call to call: writing a run allocates
    // nothing.)
    reports_.clear();
    tables_.clear();
    reportEnds_.clear();
    tableEnds_.clear();
    for (const RunLines& run : runs) addPieces(*run.outdata, *run.sedout);
    return writePieces();
}

std::size_t OutputFiles::writePieces() {
    const std::size_t runs = reports_.size();
    // Where this call's report sections begin, to cut them back if a table
    // line cannot follow (not known for a pipe or a device; not needed for
    // one run, whose report section stays whole whatever its table line).
    const std::int64_t start = runs > 1 ? outdata_.position() : -1;

    bool failed = false;
    const std::size_t reportWritten = outdata_.write(reports_, failed);
    std::size_t complete = runs;
    if (failed) {
        writeError_ = errno;
        // The failing run's table line is not written; those before it are.
        complete = firstIncomplete(reportEnds_, reportWritten);
        tables_.resize(complete);
    }
    const std::size_t tableWritten = sedout_.write(tables_, failed);
    if (failed) {
        if (writeError_ == 0) writeError_ = errno;
        const std::size_t m = firstIncomplete(tableEnds_, tableWritten);
        // The report sections after the failing run's own go.
        if (m < complete && start >= 0)
            outdata_.cutBackTo(start + static_cast<std::int64_t>(reportEnds_[m]));
        complete = m;
    }
    return complete;
}

}  // namespace shoalrun
