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
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <span>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "columns.h"
#include "input_arrays.h"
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

// Runs per block of the worker threads: each block's input rows are read,
// computed and written into the result columns by the thread that takes it.
constexpr std::size_t kBlockRuns = 1024;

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

// The input columns' rules of the field table: (name, required, default).
py::list inputRules() {
    py::list out;
    for (const auto& f : fields())
        if (f.kind == FieldInfo::Kind::Input) out.append(py::make_tuple(f.name, f.required, inputDefault(f)));
    return out;
}

py::list fieldTable() {
    py::list out;
    for (const auto& f : fields())
        out.append(py::make_tuple(f.name, f.unit, f.meaning, f.record_name, kindName(f.kind),
                                  typeName(f.type)));
    return out;
}

// The texts of one result column for the rows of one block, as the worker
// thread leaves them: each row's text as an index into the block's distinct
// texts (most texts of a series repeat: empty warnings, statuses, size
// classes), so that the interpreter's thread makes one str per distinct text
// of a block.
struct BlockTexts {
    std::vector<std::string> distinct;
    std::vector<std::uint16_t> index;  // per row of the block
    void clear(std::size_t rows) {
        distinct.clear();
        index.assign(rows, 0);
    }
    void set(std::size_t k, std::string_view text) {
        // Neighbouring rows share most texts, and most columns hold a few
        // texts only: the previous row's text is looked at first, then the
        // block's first few. A text found in neither is kept anew (a column
        // of texts that differ from row to row, such as warnings with the
        // run's numbers in them, is not searched through).
        if (k > 0 && distinct[index[k - 1]] == text) {
            index[k] = index[k - 1];
            return;
        }
        constexpr std::size_t kFew = 8;
        const std::size_t few = std::min(distinct.size(), kFew);
        for (std::size_t i = 0; i < few; ++i) {
            if (distinct[i] == text) {
                index[k] = static_cast<std::uint16_t>(i);
                return;
            }
        }
        index[k] = static_cast<std::uint16_t>(distinct.size());
        distinct.emplace_back(text);
    }
};
static_assert(kBlockRuns <= 65536, "a block's distinct texts are counted in 16 bits");

// The result columns asked for: numbers into arrays (written by the worker
// threads, without the interpreter lock), texts into object arrays of str
// (made on the interpreter's thread from each block's distinct texts).
struct ResultColumns {
    std::vector<const FieldInfo*> numberFields;
    std::vector<py::array> numberArrays;
    std::vector<void*> numberData;
    std::vector<const FieldInfo*> textFields;
    std::vector<py::array> textArrays;
    std::vector<PyObject**> textCells;
    std::vector<std::vector<BlockTexts>> texts;  // [text column][block]
    std::size_t rows = 0;

    // Every result column, or those named in `wanted` (an iterable of names).
    ResultColumns(std::size_t n, const py::object& wanted) : rows(n) {
        std::vector<std::string> names;
        if (!wanted.is_none())
            for (const auto& w : wanted) names.push_back(py::str(w));
        for (const auto& name : names) {
            const FieldInfo* f = findField(name);
            if (!f || f->kind != FieldInfo::Kind::Result)
                throw py::value_error("'" + name + "' is not a result column");
        }
        const std::size_t blocks = (n + kBlockRuns - 1) / kBlockRuns;
        for (const auto& f : fields()) {
            if (f.kind != FieldInfo::Kind::Result) continue;
            if (!wanted.is_none() && std::find(names.begin(), names.end(), f.name) == names.end())
                continue;
            if (f.type == FieldInfo::Type::Text) {
                textFields.push_back(&f);
                textArrays.emplace_back(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(n)});
                textCells.push_back(static_cast<PyObject**>(textArrays.back().mutable_data()));
                texts.emplace_back(blocks);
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

    // The values of the rows [first, first + runs.size()) of one block (on
    // a worker thread), column by column. A row that was not computed has
    // NaN in its real columns (the library leaves 0 where a step was not
    // reached, which a sum over a series would take for a transport of 0).
    void setBlock(std::size_t first, std::span<const RunInput> ins, std::span<const RunResult> runs) {
        const std::size_t count = runs.size();
        for (std::size_t k = 0; k < numberFields.size(); ++k) {
            const FieldInfo& f = *numberFields[k];
            switch (f.type) {
                case FieldInfo::Type::Boolean: {
                    bool* to = static_cast<bool*>(numberData[k]) + first;
                    for (std::size_t i = 0; i < count; ++i) to[i] = f.number(ins[i], runs[i]) != 0;
                    break;
                }
                case FieldInfo::Type::Integer: {
                    auto* to = static_cast<std::int64_t*>(numberData[k]) + first;
                    for (std::size_t i = 0; i < count; ++i)
                        to[i] = static_cast<std::int64_t>(f.number(ins[i], runs[i]));
                    break;
                }
                default: {
                    double* to = static_cast<double*>(numberData[k]) + first;
                    for (std::size_t i = 0; i < count; ++i)
                        to[i] = runs[i].status == RunStatus::Computed
                                    ? f.number(ins[i], runs[i])
                                    : std::numeric_limits<double>::quiet_NaN();
                }
            }
        }
        const std::size_t block = first / kBlockRuns;
        for (std::size_t t = 0; t < textFields.size(); ++t) {
            BlockTexts& bt = texts[t][block];
            bt.clear(count);
            const FieldInfo& f = *textFields[t];
            if (f.view) {
                for (std::size_t i = 0; i < count; ++i) bt.set(i, f.view(ins[i], runs[i]));
            } else {
                for (std::size_t i = 0; i < count; ++i) bt.set(i, f.text(ins[i], runs[i]));
            }
        }
    }

    // The str objects of the text columns of a block that setBlock has
    // filled (on the interpreter's thread, with the lock); the block's texts
    // are let go.
    void takeBlock(std::size_t b) {
        std::vector<py::object> made;
        for (std::size_t t = 0; t < textFields.size(); ++t) {
            BlockTexts& bt = texts[t][b];
            made.clear();
            for (const auto& text : bt.distinct) {
                PyObject* o = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()),
                                                   "replace");
                if (!o) throw py::error_already_set();
                made.push_back(py::reinterpret_steal<py::object>(o));
            }
            PyObject** cells = textCells[t] + b * kBlockRuns;
            for (std::size_t k = 0; k < bt.index.size(); ++k) {
                PyObject* cell = made[bt.index[k]].ptr();
                Py_INCREF(cell);
                Py_XSETREF(cells[k], cell);
            }
            bt = BlockTexts{};
        }
    }

    // Every column by name (once every block is taken).
    py::dict take() {
        py::dict out;
        for (std::size_t k = 0; k < numberFields.size(); ++k) out[numberFields[k]->name] = numberArrays[k];
        for (std::size_t t = 0; t < textFields.size(); ++t) out[textFields[t]->name] = textArrays[t];
        return out;
    }
};

// A row that cannot be computed, with what the caller is told of it.
struct RowProblem {
    std::size_t row = std::numeric_limits<std::size_t>::max();
    std::string column;
    double value = 0;
    std::string reason;
};

// Computes the rows of the given columns, the result columns of `wanted`
// (None: all). Returns (None, results) when every row could be computed or
// `flag` is set (rows that cannot be are then rejected in their status), else
// (row, column, value, reason) of the first row that cannot be computed.
// Every block of rows is read, checked, computed and written into the result
// columns by one of the library's threads; the interpreter's thread only
// makes the str objects of the text columns at the end.
py::tuple computeColumns(const py::dict& given, std::size_t n, unsigned threads, bool flag,
                         const py::object& wanted) {
    std::vector<py::array_t<double>> keep;
    const std::vector<InputColumn> columns = inputColumns(given, n, keep);
    ResultColumns out(n, wanted);

    // Without `flag` the first row (lowest) that fails the checks is the
    // error and nothing is returned; should the library refuse a row that
    // passed them, the caller hears of the first such row as of any refused
    // row. Blocks after a fault already found are skipped.
    std::atomic<std::size_t> firstFault{std::numeric_limits<std::size_t>::max()};
    std::mutex problemLock;
    RowProblem checkFault, libraryRefusal;
    std::atomic<bool> cancelled{false};
    // The blocks whose columns are filled, for the interpreter's thread to
    // make their texts' str objects while the others are computed.
    std::mutex finishedLock;
    std::condition_variable finishedSignal;
    std::vector<std::size_t> finished;
    bool allDone = false;

    auto work = [&](std::size_t begin, std::size_t end) {
        if (cancelled.load(std::memory_order_relaxed)) throw std::runtime_error("interrupted");
        if (!flag && begin > firstFault.load(std::memory_order_relaxed)) return;
        // The block's runs, kept by the thread from block to block.
        thread_local std::vector<RunInput> ins;
        thread_local std::vector<RunResult> runs;
        ins.resize(end - begin);
        runs.resize(end - begin);
        for (std::size_t row = begin; row < end; ++row) {
            RunInput& in = ins[row - begin];
            RunResult& r = runs[row - begin];
            RowFault fault = rowToInput(columns, row, in);
            if (fault.found && !flag) {
                const std::lock_guard<std::mutex> hold(problemLock);
                if (row < checkFault.row) {
                    checkFault = {row, fault.field->name, fault.value, fault.reason};
                    firstFault.store(row, std::memory_order_relaxed);
                }
                return;
            }
            if (fault.found && fault.conversion) {
                // A value the run cannot hold: rejected here, with the column
                // and value named. (Values a run can hold go to the library,
                // which rejects them in its own words, as the command line's
                // outputs show them.)
                in = RunInput{};
                r = RunResult{};
                r.status = RunStatus::Rejected;
                r.message = fault.sentence;
                r.rejected_fields = {fault.field->record_name};
                continue;
            }
            r = compute(in);
            if (!flag && r.status == RunStatus::Rejected) {
                const std::lock_guard<std::mutex> hold(problemLock);
                if (row < libraryRefusal.row) {
                    std::string column = r.rejected_fields.empty() ? std::string() : r.rejected_fields[0];
                    for (const auto& f : fields())
                        if (f.kind == FieldInfo::Kind::Input && column == f.record_name) column = f.name;
                    libraryRefusal = {row, column, std::nan(""), "is refused by the model:" + r.message};
                }
            }
        }
        out.setBlock(begin, ins, runs);
        const std::lock_guard<std::mutex> hold(finishedLock);
        finished.push_back(begin / kBlockRuns);
        finishedSignal.notify_one();
    };

    // The blocks are computed away from the interpreter's thread, which
    // makes the str objects of each finished block meanwhile and looks for an
    // interrupt (Ctrl-C) now and then.
    {
        py::gil_scoped_release nogil;
        auto done = std::async(std::launch::async, [&] {
            try {
                forEachBlock(n, threads, kBlockRuns, work);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(finishedLock);
                allDone = true;
                finishedSignal.notify_one();
                throw;
            }
            const std::lock_guard<std::mutex> hold(finishedLock);
            allDone = true;
            finishedSignal.notify_one();
        });
        std::vector<std::size_t> taking;
        for (bool last = false; !last;) {
            {
                std::unique_lock<std::mutex> hold(finishedLock);
                finishedSignal.wait_for(hold, std::chrono::milliseconds(50),
                                        [&] { return allDone || !finished.empty(); });
                last = allDone;
                taking.swap(finished);
            }
            py::gil_scoped_acquire gil;
            try {
                for (std::size_t b : taking) out.takeBlock(b);
                taking.clear();
                if (PyErr_CheckSignals() != 0) throw py::error_already_set();
            } catch (...) {
                cancelled = true;
                {
                    py::gil_scoped_release again;
                    done.wait();
                }
                throw;
            }
        }
        done.get();
    }
    if (checkFault.row != std::numeric_limits<std::size_t>::max())
        return py::make_tuple(checkFault.row, checkFault.column, checkFault.value, checkFault.reason);
    if (libraryRefusal.row != std::numeric_limits<std::size_t>::max())
        return py::make_tuple(libraryRefusal.row, libraryRefusal.column, libraryRefusal.value,
                              libraryRefusal.reason);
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
    ResultColumns out(inputs.size(), py::none());
    for (std::size_t i = 0; i < inputs.size(); i += kBlockRuns) {
        const std::size_t count = std::min(kBlockRuns, inputs.size() - i);
        out.setBlock(i, std::span<const RunInput>(inputs).subspan(i, count),
                     std::span<const RunResult>(results).subspan(i, count));
        out.takeBlock(i / kBlockRuns);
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
    m.def("input_rules", &inputRules,
          "Every input column: (name, whether a frame must hold it, the default of its runs otherwise)");
    m.def("compute_columns", &computeColumns, py::arg("columns"), py::arg("rows"),
          py::arg("threads") = 0u, py::arg("flag") = false, py::arg("results") = py::none(),
          "Computes runs from 1-D float64 columns, the result columns named in `results` "
          "(None: all); returns (None, results) or the first (row, column, value, reason) "
          "that cannot be computed");
    registerCycle(m);
#if defined(SHOALRUN_HAVE_INDATA)
    m.attr("have_indata") = true;
    m.def("read_indata_columns", &readIndataColumns, py::arg("path"));
    m.def("compute_indata_direct", &computeIndataDirect, py::arg("path"), py::arg("threads") = 0u);
#else
    m.attr("have_indata") = false;
#endif
}
