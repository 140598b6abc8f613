// The runs of INDATA as they are read, for every reader of the file (READBCH
// for the batch program, IndataReader for the library): blank lines, the
// free-form values of a run, null values carried over from the last accepted
// run, and a value that cannot be read as data, with the words both readers
// give it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "shoalrun/indata.h"
#include "shoalrun/run.h"

namespace shoalrun {

// What reading the next run of INDATA gave.
enum class ReadOutcome {
    Run,         // a run: its values over the carried ones
    Unreadable,  // a value could not be read: the run is dropped (see ReadFault)
    Incomplete,  // the file ends in the middle of a run (some of its values given)
    End,         // the end of the file: nothing but blanks after the last run
    ReadError,   // the file cannot be read on (the stream is bad)
};

// A run as read.
struct ReadRun {
    RunInput input;                 // the values given, over the carried ones
    bool roughnessCarried = false;  // the run left its roughness height null: it holds the carried one
    std::int64_t firstLine = 0;     // the INDATA line of its first value
    ReadFault fault;                // Unreadable and Incomplete: what could not be read
};

// Reads the next run of `in` (positioned at the start of a line after the
// header line or the last run): the values given over `carried` (the last
// accepted run's values, the roughness height as the caller carries it:
// what the friction step left for that run, or one that stands for it).
// `lines` counts the INDATA lines read so far and is advanced by the lines
// this run took. The cohesive parameters of `carried` are kept.
ReadOutcome readRun(std::istream& in, const RunInput& carried, std::int64_t& lines, ReadRun& run);

// The names of a run's fields in INDATA order: the record's and the columns'.
extern const char* const kRunFieldNames[15];
extern const char* const kRunColumnNames[15];

// The words of a value that cannot be read: the report's warning lines (the
// batch program's OUTDATA and console), and the sentence of the library's
// row ("line N: ... : the run is dropped").
std::vector<std::string> readFaultReportLines(const ReadFault& fault);
std::string readFaultSentence(const ReadFault& fault);
// The sentence of a run the file ends in.
std::string incompleteRunSentence(const ReadFault& fault);

}  // namespace shoalrun
