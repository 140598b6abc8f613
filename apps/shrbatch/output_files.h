// OUTDATA and SEDOUT as the batch writes them: runs' report sections, then
// their table lines, each file with one call of the system for many runs, so
// that the number of characters that reached each file is always known; and
// the console lines of those runs with them.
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
    // Writes the runs held, then closes both files.
    void close();
    const platform::OutputFile& outdata() const { return outdata_; }
    const platform::OutputFile& sedout() const { return sedout_; }

    // Writes one run (after the runs held): its report section to OUTDATA,
    // then its table line to SEDOUT, with the termination signals held. False
    // once the files could not be written (then nothing more is written to
    // them).
    bool put(const std::string& report, const std::string& table);

    // Holds one whole run (its console lines, report section and table line)
    // to be written with the runs held before and after it: all of them once
    // they come to kHeldRun characters for the files, else at flushHeld()
    // (close() and put() call it first). A termination signal meanwhile
    // writes the runs held before it ends the program (see
    // platform::TerminationWrites). False once the files could not be
    // written; the console lines of a run that cannot be written are
    // written at once.
    bool hold(std::string_view console, std::string_view report, std::string_view table);

    // Writes the runs held: their report sections to OUTDATA, then their
    // table lines to SEDOUT, then their console lines to standard output,
    // with the termination signals held; as putRuns when the files cannot be
    // written, and then the console lines of the runs written and of the one
    // that failed. False once the files could not be written.
    bool flushHeld();

    // Report and table characters of the held runs at which they are written.
    static constexpr std::size_t kHeldRun = 64 * 1024;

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

    // Console text as the batch writes it to standard output, at once.
    static void toStdout(std::string_view text);

    // errno of the first write that failed, 0 while all went well.
    int writeError() const { return writeError_; }

private:
    // The pieces of runs (one report and one table piece each) to the two files.
    void addPieces(std::string_view report, std::string_view table);
    // Writes the pieces added, as putRuns; the number of runs complete.
    std::size_t writePieces();

    platform::OutputFile outdata_, sedout_;
    int writeError_ = 0;
    // The pieces of a call and where each run's ends, room kept for the next.
    std::vector<std::string_view> reports_, tables_;
    std::vector<std::size_t> reportEnds_, tableEnds_;
    // The runs held: their texts one after the other, and where each run's
    // ends in them. The texts never move while they hold a run (their room
    // grows only when they are empty): a termination signal may write them.
    std::string heldConsole_, heldReport_, heldTable_;
    std::vector<std::size_t> heldConsoleEnds_, heldReportEnds_, heldTableEnds_;
};

}  // namespace shoalrun
