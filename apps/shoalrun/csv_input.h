// Runs from a CSV file: a header row of column names (the names of the
// field table), one run per row; columns that are no run value are carried
// through to the output as they stand.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shoalrun/fields.h"
#include "shoalrun/indata.h"

namespace shoalrun {

class InputBuffer;

// How a CSV file's columns and cells are taken beyond the field table.
struct CsvReadOptions {
    // Columns carried through as they stand although their names look like
    // a run value's (a misspelling, another case, a unit suffix).
    std::vector<std::string> carry;
    // A row whose only fault is a gap (an empty cell, or NaN, in a run value
    // column) is Missing, passed over without a word, instead of Unreadable.
    bool gapsAreMissing = false;
};

// The input field that a column name which names none seems meant for, or
// nullptr: a name that differs from an input's only in case, in spaces,
// underscores or hyphens, or by a unit after it ("depth_m", "depth (m)",
// "wave_height[m]"), or that is within two edits (a letter added, dropped,
// changed, or two neighbours swapped) of one ("wave_heigth"); or an input's
// name in the report ("D50", "WHT"). Names of the output's columns (line,
// the results) are none of these.
const FieldInfo* inputMeantBy(const std::string& name);

// The sentence that asks about such a column: "wave_heigth: is this
// wave_height?", then what to do: name the column `field`'s name (in its
// unit), or keep it as it stands in the way `keep` says.
std::string misspeltColumnMessage(const std::string& name, const FieldInfo& field, const std::string& keep);

class CsvRunReader {
public:
    // The most columns a header may have.
    static constexpr std::size_t kMaxColumns = 100000;

    // Opens the file and reads its header row; error() says why it could not.
    explicit CsvRunReader(const std::string& path, CsvReadOptions options = {});
    // The same from an input already open and not yet read from (a pipe or
    // standard input, whose first line may have been looked at). A line
    // longer than InputBuffer::kMaxLineBytes, or a row of quoted cells
    // longer than that, ends the reading with an error naming its line.
    explicit CsvRunReader(std::unique_ptr<InputBuffer> input, CsvReadOptions options = {});
    ~CsvRunReader();

    // The next run and the cells of its extra columns; false at the end of
    // the file or when it cannot be read on (then error() is set). A row
    // whose cells cannot all be taken (an empty cell, a text in a number, a
    // whole number field with a fraction, too many or too few cells) is
    // Unreadable with a message naming the file, line, column and text;
    // the cells of run values it holds no number for are marked in
    // InputRow::noValue (all of them where the cells do not match the
    // header). A column that is absent gives every row its default; an
    // empty cell never does. With gapsAreMissing a row whose only fault is
    // empty (or NaN) cells is Missing, its message naming their columns.
    bool next(InputRow& row, std::vector<std::string>& extras);

    const std::string& error() const { return error_; }
    // The name of the input in messages (its path, or "standard input").
    const std::string& name() const { return path_; }
    // Names of the columns carried through, in file order.
    const std::vector<std::string>& extraNames() const { return extraNames_; }
    // Bytes of the file read so far, and its size (0 when unknown).
    std::int64_t bytesRead() const { return bytes_; }
    std::int64_t size() const { return size_; }

private:
    void start();
    // Reads one record (RFC 4180: quoted cells may hold commas, quotes
    // doubled, and line ends). False at the end of the file.
    bool readRecord(std::vector<std::string>& cells, std::string& problem);

    std::unique_ptr<InputBuffer> buffer_;
    CsvReadOptions options_;
    std::istream in_{nullptr};
    std::string path_;
    std::string error_;
    std::int64_t line_ = 0;        // lines read so far
    std::int64_t recordLine_ = 0;  // line where the last record began
    std::int64_t bytes_ = 0, size_ = 0;
    struct Column {
        const FieldInfo* field = nullptr;  // a run value, or nullptr: carried through
        std::size_t extra = 0;             // index among the extra columns
    };
    std::vector<Column> columns_;
    std::vector<std::string> names_;
    std::vector<std::string> extraNames_;
    std::vector<std::string> cells_;
};

// Whether a file is to be read as CSV: its name ends in .csv, or its first
// line (looked at in the open input, InputBuffer::firstLine, so that a pipe
// is not opened twice) is a comma-separated list that names a run value
// column.
bool looksLikeCsv(const std::string& path, std::string_view firstLine);

}  // namespace shoalrun
