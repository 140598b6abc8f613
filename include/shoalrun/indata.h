// Shoalrun: the runs of an INDATA file as data, read with the batch
// program's rules, so that computing each row gives the numbers the batch
// program computes for that file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "shoalrun/run.h"

namespace shoalrun {

// What could not be read of a run of INDATA, as data (InputRow::message and
// the batch program's report word it each in its own style).
struct ReadFault {
    enum class Kind {
        None,        // the run was read
        Unreadable,  // a value is not a number of its field's type: the run is dropped
        Incomplete,  // the file ends in the middle of the run
    };
    Kind kind = Kind::None;
    std::size_t field = 0;            // the field in INDATA order (0 IRUN ... 14 IP2); Incomplete: the first missing
    std::string text;                 // Unreadable: the value's text as it stands (its first 256 bytes)
    std::size_t length = 0;           // Unreadable: the length of the whole text
    std::int64_t line = 0;            // the line the value stands on (Incomplete: the run's first line)
    std::int64_t first_line = 0;      // the line of the run's first value
    bool run_number_given = false;    // the run's number was read before the fault
    std::int32_t run_number = 0;
};

// One run of an input file.
struct InputRow {
    RunInput input;            // the run's values as the batch reader takes them (null values carried over)
    std::int64_t line = 0;     // 1-based line of INDATA where the run's values start
    RunStatus status = RunStatus::Computed;  // Unreadable: the reader dropped this run (message says line, text, field); otherwise the run is to be computed (compute() itself rejects what the reader's checks reject)
    std::string message;
    // The run values a CSV row holds no number for (an empty cell, a cell
    // that cannot be read, a cell that a short row lacks): bit k stands for
    // the k-th field of fields(). The output leaves their cells empty.
    std::uint64_t noValue = 0;
    // The run left its roughness height null: it takes the roughness height
    // the friction step left for the last accepted run. readIndata fills it
    // in; IndataReader, which computes nothing, leaves the one the last
    // accepted run was given, for the caller to replace (see RoughnessCarry).
    bool roughness_carried = false;
    ReadFault fault;           // Unreadable rows of INDATA: what could not be read
};

struct InputFile {
    std::vector<InputRow> rows;
    std::string error;         // non-empty when the file could not be read (missing, no header, read error, a line longer than the longest taken); rows read before it are kept
    std::string warning;       // non-empty when the file COHESIVE beside it could not be read (its parameters are then zero)
};

// Reads an INDATA file with the batch reader's rules (header line, free-form
// values, r*c, nulls, slash; null values keep the last accepted run's values;
// the cohesive parameters from the file COHESIVE in the same folder, as
// SHRBATCH reads it from its folder). A null roughness height takes the
// roughness height the friction step left for the last accepted run
// (RunResult::roughness_height_used), as the run record carries it: that
// run is computed for it (only where a run that follows it leaves its
// roughness height null), so that each row can be computed on its own.
// A run that the file ends in the middle of (some of its values given, the
// rest missing) gets an Unreadable row; the batch program ends there without
// a word about it.
InputFile readIndata(const std::string& path);

class InputBuffer;

// The roughness height a run that leaves it null takes: the one the friction
// step left for the last accepted run (its roughness_height_used), 0 before
// any. A caller that computes the rows of an IndataReader in file order
// fills each row before computing it and notes each row's result:
//     RoughnessCarry carry;
//     while (reader.next(row)) {
//         carry.fill(row);
//         const RunResult r = compute(row.input);
//         carry.note(row, reader.lastRowAccepted(), r);
//     }
// Nothing is computed twice: the height comes from the caller's own
// computation of the last accepted row, but for a row whose method or
// friction code lies outside its set, which compute() refuses and the batch
// computes as 1: that row is computed once more here as the batch computes
// it (asBatchComputes), for the rows after it.
class RoughnessCarry {
public:
    // Puts the carried roughness height into a row that carries it
    // (InputRow::roughness_carried); leaves any other row as it is. An
    // unreadable row shows the height the last accepted row was given until
    // a readable row has taken the one its friction step left, as the run
    // record holds it.
    void fill(InputRow& row);
    // Notes a row computed in file order (after fill): `accepted` is
    // whether the reader accepted it (IndataReader::lastRowAccepted), its
    // result what compute() gave for it.
    void note(const InputRow& row, bool accepted, const RunResult& result);
    // Notes the result of the last accepted row alone (computed or not
    // computable; any other result is not one the carried height comes from).
    void note(const RunResult& result);
    double roughness() const { return roughness_; }

    // For a caller that computes each row on its own, or not at all (as
    // readIndata's callers do): fills a row that carries its roughness
    // height, computing the last accepted row for it where its result is
    // not known yet, and notes the row as the last accepted one when the
    // reader accepted it (IndataReader::lastRowAccepted). A dropped row
    // that carries it holds the one the reader held for it.
    void fillOnItsOwn(InputRow& row, bool accepted);

private:
    // The reader accepted `row` (filled): the height it was given, not yet taken.
    void noteAccepted(const InputRow& row);

    double roughness_ = 0;
    double given_ = 0;     // the height the last accepted row was given (filled)
    bool anyAccepted_ = false;
    bool taken_ = false;   // a readable row took roughness_ since that row
    RunInput lastAccepted_;
    bool pending_ = false;  // lastAccepted_'s result is not noted yet
};

// The same, one run at a time, for files too large to hold: rows come in
// file order and need nothing but the rows before them; a row that leaves
// its roughness height null is marked (roughness_carried) and holds the one
// the last accepted run was given, as the reader computes nothing. A line
// longer than InputBuffer::kMaxLineBytes (16 MiB) ends the reading with an
// error that names it.
class IndataReader {
public:
    // Opens the file and reads its header line; error() says why it could not.
    explicit IndataReader(const std::string& path);
    // The same from an input already open and not yet read from (a pipe or
    // standard input, whose first line may have been looked at): COHESIVE
    // is read from the input's folder, or for standard input from the
    // current folder.
    explicit IndataReader(std::unique_ptr<InputBuffer> input);
    ~IndataReader();
    IndataReader(const IndataReader&) = delete;
    IndataReader& operator=(const IndataReader&) = delete;

    // The next run; false at the end of the file or when it cannot be read
    // on (then error() is set).
    bool next(InputRow& row);
    // Whether the reader's checks passed for the row next() gave last: its
    // values are the ones the next rows' null values keep (false for a row
    // that compute() rejects and for one that could not be read).
    bool lastRowAccepted() const { return lastAccepted_; }
    // Why the file could not be opened or read to its end ("" while it could).
    const std::string& error() const { return error_; }
    // The lines read so far, the header included.
    std::int64_t linesRead() const { return lines_; }
    // Bytes of the file read so far (for a progress estimate), and its size.
    std::int64_t bytesRead();
    std::int64_t size() const { return size_; }
    // Why the file COHESIVE beside the input could not be read ("" when it
    // was read or is absent); its six parameters are then taken as zero, as
    // the batch program takes them.
    const std::string& cohesiveWarning() const { return cohesiveWarning_; }

private:
    void start();

    std::unique_ptr<InputBuffer> buffer_;
    std::istream in_{nullptr};
    std::string path_;
    std::string error_;
    std::int64_t lines_ = 0;
    std::int64_t size_ = 0;
    bool ended_ = false;
    RunInput last_;              // the values of the last accepted run (the roughness height as given)
    bool lastAccepted_ = false;
    CohesiveInput cohesive_;
    std::string cohesiveWarning_;
};

}  // namespace shoalrun
