// Columns of numbers to runs and results to columns: the conversion between
// the Python package's arrays and the library's RunInput and RunResult.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shoalrun/fields.h"
#include "shoalrun/run.h"

namespace shoalrun::python {

// One input column: every row's value as a double, read through a stride
// (0 for a scalar broadcast to every row).
struct InputColumn {
    const FieldInfo* field = nullptr;
    void (*set)(RunInput&, double) = nullptr;  // puts a value into the run (whole numbers for integers)
    const char* data = nullptr;   // nullptr: the column is absent, its default applies
    std::ptrdiff_t stride = 0;    // bytes from one row to the next
    double at(std::size_t row) const {
        return *reinterpret_cast<const double*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    }
};

// The setter of an input field's member of RunInput (found once per column,
// not per value), or nullptr for a field that is not an input.
void (*inputSetter(const FieldInfo& field))(RunInput&, double);

// The first fault of a row's values: the column, its value and why it cannot
// be computed.
struct RowFault {
    bool found = false;
    const FieldInfo* field = nullptr;
    double value = 0;
    std::string reason;
    // The library cannot be left to refuse the row: a value the run cannot
    // hold (an integer column that is not a whole number of 32 bits), or a
    // cohesive parameter that is not a finite number (the library takes
    // those as given).
    bool conversion = false;
};

// The values of one row as a run, and whether they can be computed: values
// that are not finite numbers, integer columns that do not hold a whole
// number of 32 bits, and the values the batch reader refuses (a depth of 0
// or less, a sediment lighter than the water, the Smith method without
// waves, ...). Checks the columns in the order of fields(); `input` holds
// every value that a run can hold, refused or not.
RowFault rowToInput(const std::vector<InputColumn>& columns, std::size_t row, RunInput& input);

}  // namespace shoalrun::python
