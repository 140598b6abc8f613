// OUTDATA and SEDOUT as the batch writes them: a run's report section, then
// its table line, each written at once, so that the number of characters
// that reached each file is always known.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace shoalrun {

// The lines of one run for the two files.
struct RunLines {
    const std::string* outdata;
    const std::string* sedout;
};

class OutputFiles {
public:
    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    ~OutputFiles() { close(); }

    // Creates both files in `folder` ("": the current folder), or empties
    // them, once both can be opened for writing; false (with errno) when
    // either cannot, and then neither file is changed.
    bool open(const std::string& folder = std::string());
    bool isOpen() const { return outdata_.isOpen() && sedout_.isOpen(); }
    void close();

    // Writes one run: its report section to OUTDATA, then its table line to
    // SEDOUT, with the termination signals held. False once the files could
    // not be written (then nothing more is written to them).
    bool put(const std::string& report, const std::string& table);

    // Writes consecutive runs with one call of the system per file (one per
    // piece where the system takes no several pieces at once): their report
    // sections to OUTDATA, then their table lines to SEDOUT, with the
    // termination signals held. Returns the number of runs that are complete in both files; fewer than given
    // when the files could not be written, and then the files hold what
    // writing the runs one after the other would have left: the runs before
    // the one that failed, and of that one its report section as far as it
    // went, or its whole report section and its table line as far as it
    // went (a report section whose table line failed is cut back to the end
    // of the failing run).
    std::size_t putRuns(const std::vector<RunLines>& runs);

    // errno of the first write that failed, 0 while all went well.
    int writeError() const { return writeError_; }

private:
    platform::OutputFile outdata_, sedout_;
    int writeError_ = 0;
    // The pieces of a call and where each run's ends, room kept for the next.
    std::vector<std::string_view> reports_, tables_;
    std::vector<std::size_t> reportEnds_, tableEnds_;
};

}  // namespace shoalrun
