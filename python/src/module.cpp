// The compiled part of the Python package shoalrun: the library interface
// (the table of fields, computing a batch of runs on threads, reading INDATA)
// with the conversion between columns of numbers and runs done here, a block
// of runs at a time, so that Python never loops over the rows.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "columns.h"
#include "cycle.h"
#include "shoalrun/compute.h"
#include "shoalrun/fields.h"
#include "shoalrun/run.h"
#if defined(SHOALRUN_HAVE_INDATA)
#include "shoalrun/indata.h"
#endif

namespace py = pybind11;

namespace shoalrun::python {

namespace {

// Runs converted, computed and taken into columns per block: the results of
// a block (with their texts) are held only while it is taken.
constexpr std::size_t kBlockRuns = 16384;

const char* kindName(FieldInfo::Kind k) { return k == FieldInfo::Kind::Input ? "input" : "result"; }

const char* typeName(FieldInfo::Type t) {
    switch (t) {
        case FieldInfo::Type::Real: return "real";
        case FieldInfo::Type::Integer: return "integer";
        case FieldInfo::Type::Boolean: return "boolean";
        case FieldInfo::Type::Text: return "text";
    }
    return "real";
}

py::list fieldTable() {
    py::list out;
    for (const auto& f : fields())
        out.append(py::make_tuple(f.name, f.unit, f.meaning, f.record_name, kindName(f.kind),
                                  typeName(f.type)));
    return out;
}

// A column of texts as a numpy array of str objects: equal texts of
// neighbouring rows share one str (most texts of a series repeat: empty
// warnings, size classes).
class TextColumn {
  public:
    explicit TextColumn(std::size_t n)
        : array_(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(n)}) {
        cells_ = static_cast<PyObject**>(array_.mutable_data());
        for (std::size_t i = 0; i < n; ++i) {
            Py_INCREF(Py_None);
            Py_XSETREF(cells_[i], Py_None);
        }
    }
    void set(std::size_t row, const std::string& text) {
        if (!last_ || text != lastText_) {
            PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()),
                                               "replace");
            if (!s) throw py::error_already_set();
            last_ = py::reinterpret_steal<py::object>(s);
            lastText_ = text;
        }
        PyObject* cell = last_.ptr();
        Py_INCREF(cell);
        Py_XSETREF(cells_[row], cell);
    }
    py::array take() { return std::move(array_); }

  private:
    py::array array_;
    PyObject** cells_ = nullptr;
    py::object last_;
    std::string lastText_;
};

// The result columns being filled: numbers into arrays (written without the
// interpreter lock), texts into lists.
struct ResultColumns {
    std::vector<const FieldInfo*> numberFields;
    std::vector<py::array> numberArrays;
    std::vector<void*> numberData;
    std::vector<const FieldInfo*> textFields;
    std::vector<TextColumn> textColumns;

    explicit ResultColumns(std::size_t n) {
        for (const auto& f : fields()) {
            if (f.kind != FieldInfo::Kind::Result) continue;
            if (f.type == FieldInfo::Type::Text) {
                textFields.push_back(&f);
                textColumns.emplace_back(n);
                continue;
            }
            py::array a;
            if (f.type == FieldInfo::Type::Boolean)
                a = py::array_t<bool>(static_cast<py::ssize_t>(n));
            else if (f.type == FieldInfo::Type::Integer)
                a = py::array_t<std::int64_t>(static_cast<py::ssize_t>(n));
            else
                a = py::array_t<double>(static_cast<py::ssize_t>(n));
            numberFields.push_back(&f);
            numberData.push_back(a.mutable_data());
            numberArrays.push_back(std::move(a));
        }
    }

    // The numbers of one row; a row that was not computed has NaN in its
    // real columns (the library leaves 0 where a step was not reached, which
    // a sum over a series would take for a transport of 0).
    void setNumbers(std::size_t row, const RunInput& in, const RunResult& r) {
        const bool computed = r.status == RunStatus::Computed;
        for (std::size_t k = 0; k < numberFields.size(); ++k) {
            const FieldInfo& f = *numberFields[k];
            const double v = f.number(in, r);
            switch (f.type) {
                case FieldInfo::Type::Boolean:
                    static_cast<bool*>(numberData[k])[row] = v != 0;
                    break;
                case FieldInfo::Type::Integer:
                    static_cast<std::int64_t*>(numberData[k])[row] = static_cast<std::int64_t>(v);
                    break;
                default:
                    static_cast<double*>(numberData[k])[row] =
                        computed ? v : std::numeric_limits<double>::quiet_NaN();
            }
        }
    }

    void setTexts(std::size_t row, const RunInput& in, const RunResult& r) {
        for (std::size_t k = 0; k < textFields.size(); ++k)
            textColumns[k].set(row, textFields[k]->text(in, r));
    }

    py::dict take() {
        py::dict out;
        std::size_t ni = 0, ti = 0;
        for (const auto& f : fields()) {
            if (f.kind != FieldInfo::Kind::Result) continue;
            if (f.type == FieldInfo::Type::Text)
                out[f.name] = textColumns[ti++].take();
            else
                out[f.name] = numberArrays[ni++];
        }
        return out;
    }
};

// The input columns given by the caller: 1-D arrays of doubles of n rows
// (any stride, 0 for a scalar), by column name.
std::vector<InputColumn> inputColumns(const py::dict& given, std::size_t n,
                                      std::vector<py::array_t<double>>& keep) {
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
    for (const auto& item : given) {
        const std::string name = py::str(item.first);
        const FieldInfo* f = findField(name);
        if (!f || f->kind != FieldInfo::Kind::Input)
            throw py::value_error("'" + name + "' is not an input column");
    }
    return columns;
}

std::string faultMessage(const RowFault& fault) {
    std::string v;
    if (std::isnan(fault.value)) {
        v = "NaN";
    } else {
        // The shortest text that reads back to the same double.
        char buf[40];
        const auto end = std::to_chars(buf, buf + sizeof buf, fault.value).ptr;
        v.assign(buf, end);
    }
    return std::string("column '") + fault.field->name + "' = " + v + " " + fault.reason;
}

// Computes the rows of the given columns. Returns (None, results) when every
// row could be computed or `flag` is set (rows that cannot be are then
// rejected in their status), else (row, column, value, reason) of the first
// row that cannot be computed, with nothing computed.
py::tuple computeColumns(const py::dict& given, std::size_t n, unsigned threads, bool flag) {
    std::vector<py::array_t<double>> keep;
    const std::vector<InputColumn> columns = inputColumns(given, n, keep);

    // All rows checked before any is computed.
    std::vector<RowFault> faults;
    RowFault first;
    std::size_t firstRow = 0;
    {
        py::gil_scoped_release nogil;
        RunInput scratch;
        for (std::size_t row = 0; row < n; ++row) {
            RowFault fault = rowToInput(columns, row, scratch);
            if (!fault.found) continue;
            if (!flag) {
                first = std::move(fault);
                firstRow = row;
                break;
            }
            // Values a run can hold go to the library, which rejects them
            // in its own words, as the command line's outputs show them.
            if (!fault.conversion) continue;
            if (faults.empty()) faults.resize(n);
            faults[row] = std::move(fault);
        }
    }
    if (first.found) return py::make_tuple(firstRow, first.field->name, first.value, first.reason);

    // Blocks of runs: while the interpreter's thread takes the texts of one
    // block into lists, the next block is converted, computed on the
    // library's threads and its numbers written, without the lock.
    ResultColumns out(n);
    struct Block {
        std::size_t start = 0, end = 0;
        std::vector<RunInput> inputs;
        std::vector<RunResult> results;
        std::vector<std::size_t> rows;  // row of each input
    };
    auto run = [&](Block& b) {
        b.inputs.clear();
        b.rows.clear();
        for (std::size_t row = b.start; row < b.end; ++row) {
            if (!faults.empty() && faults[row].found) continue;
            RunInput in;
            rowToInput(columns, row, in);
            b.inputs.push_back(in);
            b.rows.push_back(row);
        }
        b.results.assign(b.inputs.size(), RunResult{});
        compute(std::span<const RunInput>(b.inputs), std::span<RunResult>(b.results), threads);
        for (std::size_t k = 0; k < b.inputs.size(); ++k)
            out.setNumbers(b.rows[k], b.inputs[k], b.results[k]);
    };
    Block blocks[2];
    const std::size_t blockCount = (n + kBlockRuns - 1) / kBlockRuns;
    auto launch = [&](std::size_t index) {
        Block& b = blocks[index % 2];
        b.start = index * kBlockRuns;
        b.end = std::min(n, b.start + kBlockRuns);
        return std::async(std::launch::async, run, std::ref(b));
    };
    std::future<void> pending;
    if (blockCount > 0) pending = launch(0);
    py::object libraryRejected = py::none();
    for (std::size_t index = 0; index < blockCount; ++index) {
        {
            py::gil_scoped_release nogil;
            pending.get();
        }
        if (index + 1 < blockCount) pending = launch(index + 1);
        Block& b = blocks[index % 2];
        for (std::size_t k = 0; k < b.inputs.size(); ++k) {
            out.setTexts(b.rows[k], b.inputs[k], b.results[k]);
            // The checks above are the reader's; should the library refuse a
            // row they passed, the caller hears of it as of any refused row.
            if (!flag && b.results[k].status == RunStatus::Rejected && libraryRejected.is_none()) {
                const auto& refused = b.results[k].rejected_fields;
                std::string column = refused.empty() ? std::string("") : refused[0];
                for (const auto& f : fields())
                    if (f.kind == FieldInfo::Kind::Input && column == f.record_name) column = f.name;
                libraryRejected = py::make_tuple(b.rows[k], column, std::nan(""),
                                                 "is refused by the model:" + b.results[k].message);
            }
        }
        // The rows refused here: rejected, with the column and value named.
        if (!faults.empty()) {
            RunResult rejected;
            rejected.status = RunStatus::Rejected;
            RunInput none;
            for (std::size_t row = b.start; row < b.end; ++row) {
                if (!faults[row].found) continue;
                rejected.message = faultMessage(faults[row]);
                rejected.rejected_fields = {faults[row].field->record_name};
                out.setNumbers(row, none, rejected);
                out.setTexts(row, none, rejected);
            }
        }
        if (PyErr_CheckSignals() != 0) {
            if (pending.valid()) {
                py::gil_scoped_release nogil;
                pending.wait();
            }
            throw py::error_already_set();
        }
    }
    if (!libraryRejected.is_none()) return libraryRejected;
    return py::make_tuple(py::none(), out.take());
}

// The columns of a list of runs' inputs (the input fields of fields()).
py::dict inputsToColumns(const std::vector<RunInput>& inputs) {
    py::dict out;
    const RunResult none;
    for (const auto& f : fields()) {
        if (f.kind != FieldInfo::Kind::Input) continue;
        if (f.type == FieldInfo::Type::Integer) {
            py::array_t<std::int64_t> a(static_cast<py::ssize_t>(inputs.size()));
            auto* d = a.mutable_data();
            for (std::size_t i = 0; i < inputs.size(); ++i)
                d[i] = static_cast<std::int64_t>(f.number(inputs[i], none));
            out[f.name] = a;
        } else {
            py::array_t<double> a(static_cast<py::ssize_t>(inputs.size()));
            auto* d = a.mutable_data();
            for (std::size_t i = 0; i < inputs.size(); ++i) d[i] = f.number(inputs[i], none);
            out[f.name] = a;
        }
    }
    return out;
}

#if defined(SHOALRUN_HAVE_INDATA)
// INDATA read with the batch reader's rules: the runs to be computed as
// columns (with the line each starts on), the runs the reader dropped as
// (line, message), the file's error ("" when it was read to its end) and
// the warning of a COHESIVE beside it that could not be read ("" when none).
py::tuple readIndataColumns(const std::string& path) {
    InputFile file;
    {
        py::gil_scoped_release nogil;
        file = readIndata(path);
    }
    std::vector<RunInput> inputs;
    std::vector<std::int64_t> lines;
    py::list dropped;
    for (const auto& row : file.rows) {
        if (row.status == RunStatus::Unreadable) {
            dropped.append(py::make_tuple(row.line, row.message));
            continue;
        }
        inputs.push_back(row.input);
        lines.push_back(row.line);
    }
    py::dict columns = inputsToColumns(inputs);
    py::array_t<std::int64_t> line(static_cast<py::ssize_t>(lines.size()));
    std::copy(lines.begin(), lines.end(), line.mutable_data());
    return py::make_tuple(line, columns, dropped, file.error, file.warning);
}

// The reader and the library with nothing of Python between them: the
// reference the package's own path is tested against.
py::tuple computeIndataDirect(const std::string& path, unsigned threads) {
    InputFile file = readIndata(path);
    std::vector<RunInput> inputs;
    for (const auto& row : file.rows)
        if (row.status != RunStatus::Unreadable) inputs.push_back(row.input);
    std::vector<RunResult> results(inputs.size());
    {
        py::gil_scoped_release nogil;
        compute(std::span<const RunInput>(inputs), std::span<RunResult>(results), threads);
    }
    ResultColumns out(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        out.setNumbers(i, inputs[i], results[i]);
        out.setTexts(i, inputs[i], results[i]);
    }
    return py::make_tuple(inputsToColumns(inputs), out.take());
}
#endif

}  // namespace

}  // namespace shoalrun::python

PYBIND11_MODULE(_shoalrun, m) {
    using namespace shoalrun::python;
    m.doc() = "Shoalrun's library interface: the table of fields, computing runs, reading INDATA";
    m.def("version", [] { return std::string(shoalrun::version()); });
    m.def("fields", &fieldTable,
          "Every input and result column: (name, unit, meaning, record name, kind, type)");
    m.def("compute_columns", &computeColumns, py::arg("columns"), py::arg("rows"),
          py::arg("threads") = 0u, py::arg("flag") = false,
          "Computes runs from 1-D float64 columns; returns (None, results) or the first "
          "(row, column, value, reason) that cannot be computed");
    registerCycle(m);
#if defined(SHOALRUN_HAVE_INDATA)
    m.attr("have_indata") = true;
    m.def("read_indata_columns", &readIndataColumns, py::arg("path"));
    m.def("compute_indata_direct", &computeIndataDirect, py::arg("path"), py::arg("threads") = 0u);
#else
    m.attr("have_indata") = false;
#endif
}
