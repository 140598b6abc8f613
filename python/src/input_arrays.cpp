// The input columns a caller gives the binding as NumPy arrays.
#include "input_arrays.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "shoalrun/fields.h"

namespace py = pybind11;

namespace shoalrun::python {

// The result follows the order of fields(), not of the dict, so the first conversion fault
// readRow() meets is also the first in field order, as rowFault() expects.
std::vector<InputColumn> inputColumns(const py::dict& given, std::size_t n,
                                      std::vector<py::array_t<double>>& keep) {
    for (const auto& item : given) {
        const std::string name = py::str(item.first);
        const FieldInfo* f = findField(name);
        if (!f || f->kind != FieldInfo::Kind::Input)
            throw py::value_error("'" + name + "' is not an input column");
    }
    std::vector<InputColumn> columns;
    for (const auto& f : fields()) {
        if (f.kind != FieldInfo::Kind::Input) continue;
        InputColumn c;
        c.field = &f;
        c.integer = f.type == FieldInfo::Type::Integer;
        // The offset is added to a run's address when values are written, so a negative one would
        // write outside the run.
        if (f.input_offset < 0)
            throw std::logic_error(std::string("input field without a member: ") + f.name);
        if (given.contains(f.name)) {
            // ensure() may return a converted copy, and on failure returns an empty handle with
            // the Python error cleared, hence the test of a.
            auto a = py::array_t<double>::ensure(given[f.name]);
            if (!a || a.ndim() != 1 || static_cast<std::size_t>(a.shape(0)) != n)
                throw py::value_error(std::string("column '") + f.name +
                                      "': expected a 1-D array of floats of the batch's length");
            c.data = reinterpret_cast<const char*>(a.data());
            c.stride = a.strides(0);
            // c.data points into this array's buffer; moving the handle leaves the buffer in
            // place.
            keep.push_back(std::move(a));
        }
        columns.push_back(c);
    }
    return columns;
}

void prefetchRows(const std::vector<InputColumn>& columns, std::size_t first, std::size_t count) {
    constexpr std::ptrdiff_t kLine = 64;
    for (const auto& c : columns) {
        if (!c.data || count == 0) continue;
        // One address in each line the rows lie on (a broadcast scalar: one).
        const std::ptrdiff_t stride = c.stride < 0 ? -c.stride : c.stride;
        // Stride 8 gives a step of 8 rows; stride 128 gives 0, raised to 1 so the loop advances.
        const std::size_t step = stride == 0 ? count : std::max<std::size_t>(1, kLine / stride);
        auto at = [&](std::size_t row) { return c.data + static_cast<std::ptrdiff_t>(row) * c.stride; };
        for (std::size_t k = 0; k < count; k += step) __builtin_prefetch(at(first + k));
        // Rows starting mid-line can end on a line the steps miss: with stride 8, 64 rows from
        // byte 8 step to byte 456, but the last lies at 512.
        __builtin_prefetch(at(first + count - 1));
    }
}

}  // namespace shoalrun::python
