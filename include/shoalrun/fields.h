// Shoalrun: the table of every input and result column, one name for each
// value across the C++ library, the command line's CSV and JSON Lines, and
// the Python package.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shoalrun/run.h"

namespace shoalrun {

struct FieldInfo {
    enum class Kind { Input, Result };
    enum class Type { Real, Integer, Boolean, Text };

    const char* name;         // column name (snake_case), e.g. "mass_rate"
    const char* unit;         // SI unit ("m/s", "kg/s/m", "degrees true", "-" for none)
    const char* meaning;      // one line for a user of the report
    const char* record_name;  // name in the report and run record ("SEDM"), "" where none
    Kind kind;
    Type type;
    // The value of a Real, Integer or Boolean field (Integer and Boolean as
    // exact doubles; Boolean 0 or 1).
    double (*number)(const RunInput&, const RunResult&);
    // The value of a Text field.
    std::string (*text)(const RunInput&, const RunResult&);
    // The value of a Text field that the run holds as it stands (a name, a
    // message), without a copy; nullptr for a Text field that is put
    // together from several values (and for the others).
    std::string_view (*view)(const RunInput&, const RunResult&) = nullptr;
    // An Input field that a CSV file and a DataFrame must hold as a column:
    // no value could stand for it by default (the water depth, the grain
    // size). Every other input column may be left out; its runs then take
    // the field's default (inputDefault()).
    bool required = false;
};

// Every column in output order: the run's values (as RunInput holds them,
// the cohesive parameters last), then the status, message, rejected fields
// and warnings, then the results (as RunResult holds them), then the
// bedform classification.
std::span<const FieldInfo> fields();

// The field of that name, or nullptr.
const FieldInfo* findField(const std::string& name);

// The value an Input field takes where a CSV file or a DataFrame has no
// column (or an empty cell) for it: RunInput's own (current_height 1,
// fraction 1, sediment_density 2650, water_density 1025, run_number,
// method and friction 1, 0 for the others).
double inputDefault(const FieldInfo& field);

// Sets the RunInput member of an Input field from a number (Integer fields
// must hold a whole number). Returns false for a field that is not an input.
bool setInput(RunInput& input, const FieldInfo& field, double value);

}  // namespace shoalrun
