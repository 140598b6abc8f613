// The wave cycle in the compiled module: shoalrun.cycle()'s columns.
#pragma once

#include <pybind11/pybind11.h>

namespace shoalrun::python {

// Adds cycle_columns() and cycle_fields() to the module.
void registerCycle(pybind11::module_& m);

}  // namespace shoalrun::python
