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
// (0 for a scalar broadcast to every row), put into the run's member at
// the field's offset (whole numbers for integers).
struct InputColumn {
    const FieldInfo* field = nullptr;
    bool integer = false;         // the member is a std::int32_t (else a double)
    const char* data = nullptr;   // nullptr: the column is absent, its default applies
    std::ptrdiff_t stride = 0;    // bytes from one row to the next
    double at(std::size_t row) const {
        return *reinterpret_cast<const double*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    }
};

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

// The values of one row as a run: every value that a run can hold. A code
// it cannot hold (an integer column's value that is not a whole number of 32
// bits) keeps its default, and the first such is returned as the fault
// (with `conversion` set); the values' own rules are not looked at (the
// library looks at them as it computes the run, rowFault() where its fault
// is wanted in the package's words).
RowFault readRow(const std::vector<InputColumn>& columns, std::size_t row, RunInput& input);

// The values of the rows [first, first + count) as the runs runs[0, count),
// column by column; suspect[i] is set where a value of an integer column of
// row first + i is not a whole number of 32 bits (readRow() then reads that
// row again, for its fault), else cleared.
void readRows(const std::vector<InputColumn>& columns, std::size_t first, std::size_t count, RunInput* runs,
              unsigned char* suspect);

// The first fault of a run read by readRow() (in the order of fields()) by
// the rules of the field table (checkInput()): values that are not finite
// numbers, codes that are not one of the methods, values for which the
// model is undefined, the Smith method without waves; or else the fault
// of conversion that readRow() returned with it, where it comes first.
RowFault rowFault(const RunInput& input, const RowFault& conversion);

// The values of one row as a run, and its first fault: readRow(), then
// rowFault().
RowFault rowToInput(const std::vector<InputColumn>& columns, std::size_t row, RunInput& input);

}  // namespace shoalrun::python
