// Shoalrun: the batch program's report of a series of runs, written from
// the runs read: what each adds to OUTDATA (the report), SEDOUT (the table)
// and the console, byte for byte as SHRBATCH writes them for the same runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shoalrun/indata.h"

namespace shoalrun {

// What one run (or the start or the end of a report) adds to each output.
struct ReportText {
    std::string outdata;  // to OUTDATA
    std::string sedout;   // to SEDOUT
    std::string console;  // to the console (standard output)
    void clear() {
        outdata.clear();
        sedout.clear();
        console.clear();
    }
};

// The runs of a report, counted as the console's count line counts them.
struct ReportTally {
    std::int64_t taken = 0;         // runs whose values were all read (computed or rejected)
    std::int64_t dropped = 0;       // runs dropped for a value that could not be read
    std::int64_t accepted = 0;      // runs that passed the checks
    std::int64_t notComputed = 0;   // of them, runs the model could not compute
    bool everyRunComputed() const { return taken == accepted && dropped == 0 && notComputed == 0; }
};

// The count line of the console (" RUNS READ n, COMPUTED n, ..."), which a
// report ends with when not every run was computed.
std::string reportCountLine(const ReportTally& tally);

// Writes the report of the rows of one input, in file order, a series of
// rows at a time:
//     ReportWriter report;
//     report.begin(text, cohesivePath);       // (write text out)
//     while (rows read) { report.write(rows, texts, 0); ... }
//     const int status = report.end(text);
// A row that could not be read gets the warning that drops it (a run the
// file ends in ends the report without a word, as the end of the file); a
// row the checks refuse gets the lines that say why; every other row is
// computed and gets its report section, table line and console lines, or
// its message when it meets a case the model cannot compute. A row that
// carries its roughness height (InputRow::roughness_carried) takes the one
// the friction step left for the last accepted row, from this report's
// own computation.
class ReportWriter {
public:
    // The first lines of the report: the table's header line and, when the
    // file COHESIVE at `cohesivePath` ("" for none) exists but cannot be
    // read, the warning that takes its parameters as zero.
    void begin(ReportText& text, const std::string& cohesivePath = "");
    // The text of the next rows, texts[i] that of rows[i] (texts has the
    // size of rows). The runs are computed side by side on `threads`
    // threads (0: one per processor, see forEachBlock); the text does not
    // depend on their number.
    void write(std::span<const InputRow> rows, std::span<ReportText> texts, unsigned threads);
    // The end of the input: the closing lines, after the count line when
    // some run was rejected, dropped or not computed. Returns the exit
    // status SHRBATCH gives: 0 when every run was computed, else 2.
    int end(ReportText& text);
    const ReportTally& tally() const { return tally_; }

private:
    ReportTally tally_;
    bool ended_ = false;           // a run the file ends in was met: nothing after it is read
    double roughness_ = 0;         // the roughness height the last accepted run's friction step left
                                   // (before any: the run record's, 0)
    // (Kept from call to call for their room.)
    std::vector<std::size_t> order_;
    std::vector<int> level_;
    std::vector<char> accepted_, notComputed_;
    std::vector<double> roughnessAfter_;
};

}  // namespace shoalrun
