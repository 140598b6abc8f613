// The progress line of a long batch on a terminal: runs done and the total,
// runs per second and the time left, on one line that is rewritten in place.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>

namespace shoalrun {

class ProgressLine {
public:
    // Shown only when `enabled` (standard error is a terminal and no
    // --quiet), and only once the batch has taken `delay` seconds.
    ProgressLine(std::ostream& err, bool enabled, double delay);
    // `total` is exact when `exact`, else an estimate.
    void update(std::int64_t done, std::int64_t total, bool exact);
    // Clears the line, if it was shown.
    void finish();
    bool shown() const { return shown_; }

private:
    std::ostream& err_;
    bool enabled_;
    double delay_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_, last_;
};

// The total number of runs estimated from the runs read so far, the bytes
// they took and the size of the file (0: unknown, as for a pipe; then the
// runs read so far). In floating point, so that no product of runs and
// bytes overflows, however large the file; never less than `read`.
std::int64_t estimatedTotal(std::int64_t read, std::int64_t bytesRead, std::int64_t fileSize);

// Whether standard error is a terminal.
bool stderrIsTerminal();

}  // namespace shoalrun
