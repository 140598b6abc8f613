// The input columns a caller gives the binding as NumPy arrays.
#pragma once

#include <pybind11/numpy.h>

#include <cstddef>
#include <vector>

#include "columns.h"

namespace shoalrun::python {

// The given columns (1-D arrays of doubles of n rows, any stride, 0 for a
// scalar), by input column name, as one input column per input field of the
// table; a field not given stays at its default. A name that is not an input
// column, or an array of another shape, is a ValueError naming it. The
// arrays are kept alive in `keep` as long as the columns are read.
std::vector<InputColumn> inputColumns(const pybind11::dict& given, std::size_t n,
                                      std::vector<pybind11::array_t<double>>& keep);

// Asks the processor for the values of the rows [first, first + count) of
// the given columns, to be read soon (while other runs are computed).
void prefetchRows(const std::vector<InputColumn>& columns, std::size_t first, std::size_t count);

}  // namespace shoalrun::python
