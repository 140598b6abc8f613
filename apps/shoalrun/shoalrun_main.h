// The command line `shoalrun`: runs of an INDATA or CSV file to a report, CSV
// or JSON Lines; the wave cycle of each run; the table of the columns.
#pragma once

#include <ostream>

namespace shoalrun {

// The whole program: argv[1] names the command. Returns the exit status:
// 0 every run computed, 1 no batch (bad arguments, an input that cannot be
// read, an output that cannot be written), 2 some run rejected, unreadable
// or not computed.
int shoalrunMain(int argc, char** argv, std::ostream& out, std::ostream& err);

// The manual page (docs/shoalrun.1) as plain text, as --help prints it.
const char* manualText();

}  // namespace shoalrun
