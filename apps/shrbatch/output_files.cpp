#include "output_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace shoalrun {

namespace {

// Writes the pieces one after the other; returns the number of characters
// written, and sets `failed` (errno kept) when a write failed before the end.
std::size_t writePieces(int fd, const std::vector<std::string_view>& pieces, bool& failed) {
    failed = false;
    std::size_t written = 0;
    std::size_t next = 0;    // first piece not completely written
    std::size_t offset = 0;  // characters of it already written
    constexpr int kAtOnce = IOV_MAX < 256 ? IOV_MAX : 256;  // pieces per call
    iovec iov[kAtOnce];
    while (next < pieces.size()) {
        int count = 0;
        for (std::size_t i = next; i < pieces.size() && count < kAtOnce; ++i) {
            const std::size_t skip = i == next ? offset : 0;
            if (pieces[i].size() > skip)
                iov[count++] = {const_cast<char*>(pieces[i].data() + skip), pieces[i].size() - skip};
        }
        if (count == 0) break;
        const ssize_t n = ::writev(fd, iov, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            failed = true;
            return written;
        }
        written += static_cast<std::size_t>(n);
        // Move past what the system took.
        std::size_t left = static_cast<std::size_t>(n);
        while (next < pieces.size() && left >= pieces[next].size() - offset) {
            left -= pieces[next].size() - offset;
            offset = 0;
            ++next;
        }
        offset += left;
    }
    return written;
}

// The first run whose piece does not lie wholly within the first `written`
// characters (`ends` holds each run's end within the pieces written).
std::size_t firstIncomplete(const std::vector<std::size_t>& ends, std::size_t written) {
    std::size_t k = 0;
    while (k < ends.size() && ends[k] <= written) ++k;
    return k;
}

}  // namespace

TerminationSignalsHeld::TerminationSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

TerminationSignalsHeld::~TerminationSignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

bool OutputFiles::open() {
    close();
    outdata_ = ::open("OUTDATA", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (outdata_ < 0) return false;
    sedout_ = ::open("SEDOUT", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (sedout_ < 0) {
        const int e = errno;
        close();
        errno = e;
        return false;
    }
    writeError_ = 0;
    return true;
}

void OutputFiles::close() {
    if (outdata_ >= 0) ::close(outdata_);
    if (sedout_ >= 0) ::close(sedout_);
    outdata_ = sedout_ = -1;
}

bool OutputFiles::put(const std::string& report, const std::string& table) {
    return putRuns({RunLines{&report, &table}}) == 1;
}

std::size_t OutputFiles::putRuns(const std::vector<RunLines>& runs) {
    if (writeError_ != 0 || !isOpen()) return 0;
    const TerminationSignalsHeld hold;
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
    const off_t start = runs.size() > 1 ? ::lseek(outdata_, 0, SEEK_CUR) : -1;

    bool failed = false;
    const std::size_t reportWritten = writePieces(outdata_, reports_, failed);
    std::size_t complete = runs.size();
    if (failed) {
        writeError_ = errno;
        // The failing run's table line is not written; those before it are.
        complete = firstIncomplete(reportEnds_, reportWritten);
        tables_.resize(complete);
    }
    const std::size_t tableWritten = writePieces(sedout_, tables_, failed);
    if (failed) {
        if (writeError_ == 0) writeError_ = errno;
        const std::size_t m = firstIncomplete(tableEnds_, tableWritten);
        // The report sections after the failing run's own go.
        if (m < complete && start >= 0) {
            if (::ftruncate(outdata_, start + static_cast<off_t>(reportEnds_[m])) == 0)
                ::lseek(outdata_, start + static_cast<off_t>(reportEnds_[m]), SEEK_SET);
        }
        complete = m;
    }
    return complete;
}

}  // namespace shoalrun
