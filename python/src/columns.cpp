// Columns of numbers to runs: the checks a row's values must pass before the
// row is computed (the field table's rules), in the words of the Python
// package's errors.
#include "columns.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace shoalrun::python {

namespace {

RowFault faultOf(const InputFault& f) {
    RowFault fault;
    fault.found = true;
    fault.field = f.field;
    fault.value = f.value;
    // A NaN in a column is a value not given.
    fault.reason = std::isnan(f.value) ? std::string("is missing (NaN)") : f.reason();
    fault.sentence = f.sentence();
    return fault;
}

bool isWhole32(double v) { return v >= -2147483648.0 && v <= 2147483647.0 && v == std::floor(v); }

}  // namespace

RowFault readRow(const std::vector<InputColumn>& columns, std::size_t row, RunInput& input) {
    RowFault fault;
    input = RunInput{};
    char* base = reinterpret_cast<char*>(&input);
    for (const auto& c : columns) {
        if (!c.data) continue;
        const double v = c.at(row);
        char* member = base + c.field->input_offset;
        if (!c.integer) {
            std::memcpy(member, &v, sizeof v);
            continue;
        }
        if (!isWhole32(v)) {
            // The field's own words for it (its rule of whole numbers).
            const std::optional<InputFault> f = checkValue(*c.field, v);
            if (f && f->rule->test == ValueRule::Test::WholeNumber) {
                if (!fault.found) {
                    fault = faultOf(*f);
                    fault.conversion = true;
                }
                continue;
            }
        }
        const auto whole = static_cast<std::int32_t>(v);
        std::memcpy(member, &whole, sizeof whole);
    }
    return fault;
}

void readRows(const std::vector<InputColumn>& columns, std::size_t first, std::size_t count, RunInput* runs,
              unsigned char* suspect) {
    for (std::size_t i = 0; i < count; ++i) {
        runs[i] = RunInput{};
        suspect[i] = 0;
    }
    for (const auto& c : columns) {
        if (!c.data) continue;
        const std::ptrdiff_t offset = c.field->input_offset;
        const char* from = c.data + static_cast<std::ptrdiff_t>(first) * c.stride;
        for (std::size_t i = 0; i < count; ++i, from += c.stride) {
            double v;
            std::memcpy(&v, from, sizeof v);
            char* member = reinterpret_cast<char*>(&runs[i]) + offset;
            if (!c.integer) {
                std::memcpy(member, &v, sizeof v);
            } else if (isWhole32(v)) {
                const auto whole = static_cast<std::int32_t>(v);
                std::memcpy(member, &whole, sizeof whole);
            } else {
                suspect[i] = 1;
            }
        }
    }
}

RowFault rowFault(const RunInput& input, const RowFault& conversion) {
    // The first fault in the order of the fields, the run's own or one of
    // conversion.
    const std::vector<InputFault> faults = checkInput(input);
    if (!faults.empty() && (!conversion.found || faults.front().field < conversion.field))
        return faultOf(faults.front());
    return conversion;
}

RowFault rowToInput(const std::vector<InputColumn>& columns, std::size_t row, RunInput& input) {
    return rowFault(input, readRow(columns, row, input));
}

}  // namespace shoalrun::python
