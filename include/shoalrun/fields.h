// Shoalrun: the table of every input and result column, one name for each
// value across the C++ library, the command line's CSV and JSON Lines, and
// the Python package.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shoalrun/run.h"

namespace shoalrun {

// The other input field a rule looks at: the rule applies only where that
// field's value is above `value` (wave_period above 0 where wave_height is
// above 0) or equals it (wave_height above 0 where method is 6).
struct RuleCondition {
    enum class Test { Always, Above, Equals };
    Test test = Test::Always;
    const char* field = nullptr;  // column name of the field looked at
    double value = 0;
};

// A rule that the value of an Input field must meet for the run to be
// computed.
struct ValueRule {
    enum class Test {
        Finite,       // a finite number (not NaN, not infinite)
        WholeNumber,  // a whole number from -2147483648 to 2147483647
        Above,        // greater than the bound
        AtLeast,      // not below the bound
        OneOf,        // one of the whole numbers from `bound` to `upper`
    };
    Test test = Test::Finite;
    double bound = 0;                   // Above, AtLeast: the bound; OneOf: the lowest code
    double upper = 0;                   // OneOf: the highest code
    const char* bound_field = nullptr;  // Above, AtLeast: the bound is this input field's value
                                        // (sediment_density above water_density), not `bound`
    RuleCondition when = {};            // where the rule applies (Always: every run)
    // A requirement of the chosen method on the values (the Smith method
    // needs waves): looked at only once every value meets its own rules.
    bool method_requirement = false;
    // The batch file's own reading of a value that breaks this rule: INDATA
    // computes the run with this value instead (any IP1 outside 1 to 7 as
    // Engelund-Hansen, 1; any IP2 other than 2 as Grant and Madsen, 1) and
    // says so in a warning of the report. Every other door refuses the run.
    std::optional<std::int32_t> batch_computes_as = std::nullopt;
};

// A result that is one part of a transport along its direction: the rate
// times the east (sine) or north (cosine) part of the unit vector towards
// the direction (compassParts(), transportPart()).
struct DirectionPart {
    double RunResult::*rate = nullptr;       // the transport rate, nullptr: not such a result
    double RunResult::*direction = nullptr;  // its direction, degrees true
    bool north = false;                      // the north part (else the east)
};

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
    // The rules an Input field's value must meet, in the order they are
    // looked at (for each field the first broken is its fault); empty for
    // Result fields.
    std::span<const ValueRule> rules = {};
    // The member of RunResult that holds a Real result (result_real) or a
    // Boolean one (result_flag) as it stands, for a door that fills the
    // columns of many runs by reading the member itself rather than calling
    // `number` for every value (the same value, to the bit); nullptr for a
    // value that `number` puts together from others (a component of a
    // transport along its direction, a bedform dimension) and for the
    // fields of other kinds and types.
    double RunResult::*result_real = nullptr;
    bool RunResult::*result_flag = nullptr;
    // Where an Input field's member lies in RunInput, in bytes from its
    // start (a double for a Real field, a std::int32_t for an Integer one),
    // for a door that reads or writes the values of many runs; -1 for the
    // Result fields. inputValue() and setInput() read and write it.
    std::ptrdiff_t input_offset = -1;
    // A part of a transport along its direction, for a door that finds the
    // parts of a run's direction once for all its columns; `number` gives
    // the same value.
    DirectionPart direction_part = {};
};

// The east and north parts of the unit vector towards a compass direction
// in degrees (exact 0 across a compass axis); both NaN for a direction that
// is not a finite number.
void compassParts(double degrees, double& east, double& north);

// A transport rate times one part of its direction (compassParts()): the
// vector 0 (+0, not -0) for a rate of 0, whatever the direction.
inline double transportPart(double rate, double part) { return rate == 0 ? 0.0 : rate * part + 0.0; }

// A value of a run that breaks a rule of its field: the field, the value,
// the rule, and the bound as it stood for this run (another field's value
// where the rule names one).
struct InputFault {
    const FieldInfo* field = nullptr;
    double value = 0;
    const ValueRule* rule = nullptr;
    double bound = 0;
    // The broken rule in words, after the value: "is not above 0", "is not
    // one of 1 to 7", "is not above water_density (1025)", "is not above 0
    // where method is 6".
    std::string reason() const;
    // One plain sentence naming the field, the value and the rule:
    // "depth: -3 is not above 0", "method: 9 is not one of 1 to 7".
    std::string sentence() const;
};

// A number as the faults write it: the shortest text that reads back to the
// same double ("0.0003", "-3", "1e+30"), "NaN", "inf" or "-inf".
std::string shortestValueText(double value);

// Every column in output order: the run's values (as RunInput holds them,
// the cohesive parameters last), then the status, message, rejected fields
// and warnings, then the results (as RunResult holds them), then the
// bedform classification.
std::span<const FieldInfo> fields();

// The field of that name, or nullptr.
const FieldInfo* findField(const std::string& name);

// The names of a field's kind and type as the table of columns gives them
// (`shoalrun fields`, the Python package, the web page): "input" or
// "result"; "real", "integer", "boolean" or "text".
const char* fieldKindName(FieldInfo::Kind kind);
const char* fieldTypeName(FieldInfo::Type type);

// The value an Input field takes where a CSV file or a DataFrame has no
// column (or an empty cell) for it: RunInput's own (current_height 1,
// fraction 1, sediment_density 2650, water_density 1025, run_number,
// method and friction 1, 0 for the others).
double inputDefault(const FieldInfo& field);

// Sets the RunInput member of an Input field from a number (Integer fields
// must hold a whole number). Returns false for a field that is not an input.
bool setInput(RunInput& input, const FieldInfo& field, double value);

// The value of an Input field of a run (as RunInput holds it), by field.
double inputValue(const RunInput& input, const FieldInfo& field);

// The first rule of the field that the value breaks on its own (whether a
// finite number, a whole number of 32 bits, within an unconditional bound
// or set), for a door that checks a cell while it converts it; nullopt when
// it breaks none. Rules that look at another field are left to checkInput().
std::optional<InputFault> checkValue(const FieldInfo& field, double value);

// Every fault of a run's values, in the order of fields(), at most one per
// field (the first of its rules broken). First every value against its own
// rules; only when every value meets them, the requirements of the chosen
// method (the Smith method needs waves). Empty when the run can be computed.
std::vector<InputFault> checkInput(const RunInput& input);

// The run as the batch file (INDATA) computes it: each code that breaks a
// rule with ValueRule::batch_computes_as replaced by that code (a method
// outside 1 to 7 by 1, a friction other than 2 by 1); the other values as
// given. For a door that shows what SHRBATCH computed for a run of INDATA.
RunInput asBatchComputes(const RunInput& run);

}  // namespace shoalrun
