// The free-form (list-directed) values of INDATA and of the model's small
// parameter files: lines with any of the usual line ends, and the values of
// a run. The same value reader serves every one of them, so all follow one
// set of number rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace shoalrun {

// Reads one line of text into `line`, without its line end. A line ends with
// LF, CR LF or a lone CR; the last line of a file needs no line end. Returns
// false only when nothing at all was left to read, or when the file cannot be
// read on (then the stream is set bad). Any byte (NUL, bytes that are not
// UTF-8) is kept as it stands.
bool readLine(std::istream& in, std::string& line);

// One value to be read in free form.
struct FreeValue {
    enum class Kind { Integer, Real };
    Kind kind = Kind::Real;
    bool assigned = false;   // false: null value, or none before a slash
    std::int32_t integer = 0;
    double real = 0;

    static FreeValue integerField() { return FreeValue{Kind::Integer}; }
    static FreeValue realField() { return FreeValue{Kind::Real}; }
};

enum class FreeStatus {
    Complete,    // every value taken, or a slash ended the list early
    EndOfFile,   // the file ended before the last value (possibly before the first)
    Unreadable,  // a value was not a number of its field's type
};

// Reads values.size() values in free form, starting on the next line of `in`:
// values are separated by blanks, or by one comma with optional blanks around
// it, and by line ends; blank lines hold no values. r*c stands for r copies of
// c, r* for r null values; a null value (nothing between two commas) leaves
// its field unassigned, and a slash ends the list, leaving the remaining fields
// unassigned. Integer fields take an optional sign and digits (32-bit range);
// real fields also take a decimal point and an exponent with E or D (either
// case), or INF, INFINITY or NAN. Whatever follows the last value or the slash
// on its line is ignored, so the next call starts on the following line. On
// Unreadable the rest of the offending line has been skipped too; on both
// EndOfFile and Unreadable the `assigned` flags tell what was taken.
// `linesRead` (if given) receives the number of lines consumed.
// Where an Unreadable list stopped, when `fault` is given: the value's
// index, its text as it stands (the whole r*c item; at most kTextKept
// characters of it, `length` giving all), the line of the call on which it
// stands (counted from 1; the last line consumed) and the line of the list's
// first item.
struct FreeFault {
    static constexpr std::size_t kTextKept = 256;
    std::size_t field = 0;
    std::string text;
    std::size_t length = 0;
    int line = 0;
    int firstLine = 0;
};
FreeStatus readFreeForm(std::istream& in, std::vector<FreeValue>& values,
                        int* linesRead = nullptr, FreeFault* fault = nullptr);

// A text of INDATA as a message shows it: between double quotes, with every
// byte that is not a printable ASCII character written as \xHH (a double
// quote as \" and a backslash doubled), the first kShownBytes bytes only; a
// longer text is followed by ... and its length in characters.
std::string shownText(std::string_view text, std::size_t length);
constexpr std::size_t kShownBytes = 40;

// The number forms of one free-form value (no repeat count, no blanks).
bool parseFreeInteger(std::string_view text, std::int32_t& value);
bool parseFreeReal(std::string_view text, double& value);

}  // namespace shoalrun
