// The report of a computed run: its section of OUTDATA, its line of the
// SEDOUT table and its console lines, written from the run's values alone.
// Computing writes none of it; the batch program (and whoever else wants
// the report) calls these after the steps.
#pragma once

#include <string>

#include "record.h"

namespace shoalrun {

// The banner (before run number 1) and the input section of the run, from its
// values as they were entered: those of the record but for the roughness
// height, which the friction step may have replaced (`enteredRH`).
void writeInputSection(const RunRecord& r, double enteredRH);

// The results section, the run's table line and the bedform section, from
// the record the steps filled.
void writeResultsSection(const RunRecord& r);

// The lines of a run that stopped at a case the model cannot compute: two
// empty lines, the message and " FOR BT#" with the run number, on the
// console and then in OUTDATA, noted as the warning "run_not_computed".
void writeStopLines(INT IRUN, const std::string& message);

}  // namespace shoalrun
