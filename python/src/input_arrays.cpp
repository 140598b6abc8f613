// The input columns a caller gives the binding as NumPy arrays.
#include "input_arrays.h"

#include <stdexcept>
#include <string>

#include "shoalrun/fields.h"

namespace py = pybind11;

namespace shoalrun::python {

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
        c.set = inputSetter(f);
        if (!c.set)
            throw std::logic_error(std::string("input field without a setter: ") + f.name);
        if (given.contains(f.name)) {
            auto a = py::array_t<double>::ensure(given[f.name]);
            if (!a || a.ndim() != 1 || static_cast<std::size_t>(a.shape(0)) != n)
                throw py::value_error(std::string("column '") + f.name +
                                      "': expected a 1-D array of floats of the batch's length");
            c.data = reinterpret_cast<const char*>(a.data());
            c.stride = a.strides(0);
            keep.push_back(std::move(a));
        }
        columns.push_back(c);
    }
    return columns;
}

}  // namespace shoalrun::python
