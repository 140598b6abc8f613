#include "output_files.h"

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
    std::FILE* probes[2] = {nullptr, nullptr};
    bool created[2] = {false, false};
    const std::string names[2] = {
        folder.empty() ? std::string("OUTDATA") : (std::filesystem::path(folder) / "OUTDATA").string(),
        folder.empty() ? std::string("SEDOUT") : (std::filesystem::path(folder) / "SEDOUT").string()};
    for (int k = 0; k < 2; ++k) {
        std::error_code ec;
        created[k] = !std::filesystem::exists(std::filesystem::symlink_status(names[k], ec));
        probes[k] = std::fopen(names[k].c_str(), "ab");
        if (probes[k] == nullptr) {
            const int e = errno;
            for (int j = 0; j < k; ++j) {
                std::fclose(probes[j]);
                if (created[j]) std::filesystem::remove(names[j], ec);
            }
            errno = e;
            return false;
        }
    }
    for (std::FILE* f : probes) std::fclose(f);
    if (!outdata_.open(names[0])) return false;
    if (!sedout_.open(names[1])) {
        const int e = errno;
        close();
        errno = e;
        return false;
    }
    writeError_ = 0;
    return true;
}

void OutputFiles::close() {
    outdata_.close();
    sedout_.close();
}

bool OutputFiles::put(const std::string& report, const std::string& table) {
    return putRuns({RunLines{&report, &table}}) == 1;
}

std::size_t OutputFiles::putRuns(const std::vector<RunLines>& runs) {
    if (writeError_ != 0 || !isOpen()) return 0;
    const platform::TerminationSignalsHeld hold;
    // (The lists keep their room from call to call: writing a run allocates
    // nothing.)
    reports_.clear();
    tables_.clear();
    reportEnds_.clear();
    tableEnds_.clear();
    std::size_t r = 0, t = 0;
    for (const RunLines& run : runs) {
        reports_.emplace_back(*run.outdata);
        tables_.emplace_back(*run.sedout);
        reportEnds_.push_back(r += run.outdata->size());
        tableEnds_.push_back(t += run.sedout->size());
    }
    // Where this call's report sections begin, to cut them back if a table
    // line cannot follow (not known for a pipe or a device; not needed for
    // one run, whose report section stays whole whatever its table line).
    const std::int64_t start = runs.size() > 1 ? outdata_.position() : -1;

    bool failed = false;
    const std::size_t reportWritten = outdata_.write(reports_, failed);
    std::size_t complete = runs.size();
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
