// The warnings of a run as plain sentences, for the library's result: one
// line naming the value concerned and what it means for the run, without
// the report's layout (the report keeps its own words).
#pragma once

#include <string>
#include <string_view>

#include "record.h"
#include "shoalrun/run.h"

namespace shoalrun {

// The sentence of a warning of the run, from its code and the run's values
// as computed.
std::string warningSentence(std::string_view code, const RunInput& input, const RunRecord& record);
// The same sentence written into `out` (emptied first, keeping its room).
void writeWarningSentence(std::string& out, std::string_view code, const RunInput& input, const RunRecord& record);

// The sentence of a stop the model met (a case it cannot compute), from the
// report's words of it.
std::string stopSentence(const std::string& reportText, const RunInput& input, const RunRecord& record);

}  // namespace shoalrun
