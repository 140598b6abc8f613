// The report of a computed run, written from its record.
#include "report.h"

#include <vector>

#include "channels.h"
#include "record_format.h"
#include "steps.h"

namespace shoalrun {

void writeInputSection(const RunRecord& r, double enteredRH) {
    INOUT(r, enteredRH);
}

void writeResultsSection(const RunRecord& r) {
    OUTOUT(r);
    BEDFORM(r);
}

void writeStopLines(INT IRUN, const std::string& message) {
    std::vector<std::string> lines = {"", ""};
    // Splits the message at its newlines: "A\nB" gives the lines A and B. On the last piece `end`
    // is npos, and substr cuts the oversized count to what is left. An empty message or a trailing
    // newline still adds one empty line.
    for (std::size_t from = 0;;) {
        const std::size_t end = message.find('\n', from);
        lines.push_back(message.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    lines.push_back(Rec(" FOR BT#").I(3, IRUN).str());
    for (const auto& l : lines) toConsole(l);
    for (const auto& l : lines) toOutdata(l);
    noteWarning("run_not_computed", lines);
}

}  // namespace shoalrun
