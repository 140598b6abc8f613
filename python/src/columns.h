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

// The first fault of a row's values, by the rules of the field table: the
// column, its value, why it cannot be computed (in the words of the
// package's errors, after the value: "is not above 0", "is missing (NaN)")
// and the library's sentence of it ("depth: -3 is not above 0").
struct RowFault {
    bool found = false;
    const FieldInfo* field = nullptr;
    double value = 0;
    std::string reason;
    std::string sentence;
    // The library cannot be left to refuse the row: a value the run cannot
    // hold (an integer column that is not a whole number of 32 bits).
    bool conversion = false;
};

// The values of one row as a run, and its first fault (in the order of
// fields()) by the rules of the field table (checkInput()): values that are
// not finite numbers, codes that are not whole numbers of 32 bits or not one
// of the methods, values for which the model is undefined, the Smith method
// without waves. `input` holds every value that a run can hold, refused or
// not (a code it cannot hold keeps its default).
RowFault rowToInput(const std::vector<InputColumn>& columns, std::size_t row, RunInput& input);

}  // namespace shoalrun::python
