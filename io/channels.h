// The model's output channels and its one way of stopping early.
//
// Every routine writes whole lines to the console, to OUTDATA (the report) or to
// SEDOUT (the table) through these calls. The lines are collected per run in the
// current thread's Channels and taken by the batch driver after each run (and
// at a stop), which writes them to the real console and files, whole runs a
// block at a time; so a test can run any routine and read exactly what it
// wrote.
#pragma once

#include <initializer_list>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace shoalrun {

// A warning of the run, as data: a short code that names its kind (for
// filtering a series of runs) and its text as the report writes it (the
// lines joined by line feeds, without the blank lines that set it apart;
// empty in channels that take no text). The code is one of the model's fixed
// names (a string literal), so noting it forms no text.
struct WarningNote {
    std::string_view code;
    std::string text;
};

struct Channels {
    std::string console;  // standard output
    std::string outdata;  // the report
    std::string sedout;   // the table
    std::vector<WarningNote> warnings;  // the warnings written, in order
    // Whether the steps format their lines. A caller that wants the run's
    // values only (the library) turns it off: the warnings are then only
    // noted, as data, and the steps leave out the lines they would format
    // with numbers (writingText()); the few fixed lines they still hand on
    // land in the caller's channels, which it drops.
    bool text = true;
    void clear() {
        console.clear();
        outdata.clear();
        sedout.clear();
        warnings.clear();
    }
};

// The channels of the calling thread.
Channels& channels();

// Whether the calling thread's channels take lines (see Channels::text): a
// step that would format a line for them only does so when they do.
bool writingText();

void toConsole(const std::string& line);
void toOutdata(const std::string& line);
void toSedout(const std::string& line);
// The same lines first to the console, then to OUTDATA.
void toBoth(std::initializer_list<std::string> lines);
// A warning of the run: its lines first to the console, then to OUTDATA (as
// toBoth), and noted with its code.
void warning(std::string_view code, std::initializer_list<std::string> lines);
// A warning that only the report shows: its lines to OUTDATA, noted with its code.
void reportWarning(std::string_view code, std::initializer_list<std::string> lines);
// Notes a warning with its code and lines without writing it anywhere.
void noteWarning(std::string_view code, const std::vector<std::string>& lines);
// Notes a warning by its code alone, for channels that take no text (a step
// whose lines the caller would drop notes it so, without forming them).
void noteWarningCode(std::string_view code);

// The INDATA stream READBCH reads from (set by the driver or a test).
std::istream*& indataStream();

// Exit statuses of SHRBATCH.
enum ExitStatus : int {
    kExitNormal = 0,      // end of INDATA reached, every run computed
    kExitInputError = 1,  // no batch: INDATA or the output files unusable
    kExitPartial = 2,     // end of INDATA reached, but some run was rejected,
                          // dropped or could not be computed
};

// Thrown when a run meets a case the model cannot compute (a grain too fine
// for Ackers-White, a Kelvin argument of zero): the run ends there. Whoever
// computes the run catches it and reports the message for the run; the
// batch goes on with the next run.
struct ProgramStop {
    std::string message;  // the message lines, joined by line feeds
};

// Ends the run with these message lines (nothing is written here).
[[noreturn]] void fatalStop(std::initializer_list<std::string> messageLines);

}  // namespace shoalrun
