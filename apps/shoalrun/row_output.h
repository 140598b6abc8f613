// One row per run as CSV or JSON Lines: the line in the input, the columns
// carried through from the input, then every column of the field table, the
// numbers as the shortest text that reads back to the same double.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shoalrun/fields.h"
#include "shoalrun/indata.h"
#include "shoalrun/run.h"

namespace shoalrun {

enum class RowFormat { Csv, JsonLines };

// The version of the JSON Lines schema (docs/schema/shoalrun-run-3.json).
constexpr const char* kRunSchema = "shoalrun-run-3";

// The shortest text that reads back to the same double ("nan", "inf" and
// "-inf" for values that are not finite).
void appendNumber(std::string& out, double value);

// A CSV cell, quoted where it holds a comma, a quote, a line end or blanks
// at either end.
void appendCsvCell(std::string& out, const std::string& text);

// A JSON string, strict UTF-8 whatever the bytes: each byte that begins no
// well-formed UTF-8 character (a stray continuation byte, an overlong
// form, a surrogate, a code point above U+10FFFF, a lead byte F5-FF) is
// taken as the Latin-1 character of that byte.
void appendJsonString(std::string& out, const std::string& text);

// The bit of InputRow::noValue that stands for an input field.
std::uint64_t noValueBit(const FieldInfo& field);

// The header row of the CSV output.
std::string csvHeader(const std::vector<std::string>& extraNames);

// Appends the row of one run. Result numbers of a run that was not computed,
// every number that is NaN (a quantity the run's path does not compute) and
// the run values the input row held no number for (InputRow::noValue) are
// empty cells (CSV) or null (JSON).
void appendRow(std::string& out, RowFormat format, const InputRow& row,
               const std::vector<std::string>& extraNames, const std::vector<std::string>& extras,
               const RunResult& result);

}  // namespace shoalrun
