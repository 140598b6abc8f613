// The compiled part of the Python package shoalrun: the library interface
// (the table of fields, computing a batch of runs on threads, reading INDATA)
// with the conversion between columns of numbers and runs done here, a block
// of runs at a time, so that Python never loops over the rows.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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
#include <thread>
#include <vector>

#if __has_include(<pthread.h>)
#include <pthread.h>
#endif

#include "columns.h"
#include "cycle.h"
#include "input_arrays.h"
#include "result_columns.h"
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
// Many blocks for each thread, so that a thread slowed by another program
// or by costly runs leaves little for the others to wait for at the end, and
// blocks large enough that handing one over costs little beside its runs.
std::size_t blockRuns(std::size_t n, unsigned threads) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    constexpr std::size_t kBlocksPerThread = 32;
    return std::clamp<std::size_t>(n / (std::size_t{threads} * kBlocksPerThread), 64, 1024);
}

// Runs of a block computed before their results are written into the
// result columns: each column then gets a stretch of consecutive values
// (written faster than one value in each column row by row), and the runs'
// results still fit in the processor's cache.
constexpr std::size_t kRunsAtHand = 64;

// Filled blocks handed to the interpreter's thread at a time: it is woken
// once for several (each waking costs the thread that finishes a block and
// the interpreter's thread a call to the system), and the last few blocks
// still leave it little to finish after the others.
constexpr std::size_t kBlocksTakenTogether = 8;

// While runs are computed, the interpreter's small-object arenas are
// written in full when they are made, in one call to the system, rather
// than a page at a time as the str objects of the texts first touch them
// (each touch a fault of its own, on the thread that no other can help).
// The arenas still come from, and go back to, the allocator that was in
// place; it is put back when the last call that computes runs ends.
class PopulatedArenas {
public:
    // With the interpreter lock (which also guards the counts below).
    PopulatedArenas() {
        if (users_++ > 0) return;
        PyObject_GetArenaAllocator(&previous_);
        PyObjectArenaAllocator populated{nullptr, &alloc, &release};
        PyObject_SetArenaAllocator(&populated);
    }
    ~PopulatedArenas() {
        if (--users_ > 0) return;
        // Put back unless another allocator was put in place meanwhile.
        PyObjectArenaAllocator now{};
        PyObject_GetArenaAllocator(&now);
        if (now.alloc == &alloc) PyObject_SetArenaAllocator(&previous_);
    }
    PopulatedArenas(const PopulatedArenas&) = delete;
    PopulatedArenas& operator=(const PopulatedArenas&) = delete;

private:
    static void* alloc(void*, std::size_t size) {
        void* arena = previous_.alloc(previous_.ctx, size);
#if defined(MADV_POPULATE_WRITE)
        // A kernel without it leaves the pages to be touched one by one.
        if (arena) ::madvise(arena, size, MADV_POPULATE_WRITE);
#endif
        return arena;
    }
    static void release(void*, void* arena, std::size_t size) { previous_.free(previous_.ctx, arena, size); }
    static inline PyObjectArenaAllocator previous_{};
    static inline int users_ = 0;
};

// The runs a worker thread has at hand: their inputs, their results and
// which rows must be read again for their fault.
struct RunsAtHand {
    std::vector<RunInput> ins;
    std::vector<RunResult> runs;
    std::vector<unsigned char> suspect;
};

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
        out.append(py::make_tuple(f.name, f.unit, f.meaning, f.record_name, fieldKindName(f.kind),
                                  fieldTypeName(f.type)));
    return out;
}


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
// columns by one of the library's threads; the interpreter's
// thread only makes the str objects of texts not met before and counts the
// references to those that were.
py::tuple computeColumns(const py::dict& given, std::size_t n, unsigned threads, bool flag,
                         const py::object& wanted) {
    const PopulatedArenas populated;
    std::vector<py::array_t<double>> keep;
    const std::vector<InputColumn> columns = inputColumns(given, n, keep);
    const std::size_t block = blockRuns(n, threads);
    ResultColumns out(n, block, wanted);

    // Without `flag` the first row (lowest) that fails the checks is the
    // error and nothing is returned; should the library refuse a row that
    // passed them, the caller hears of the first such row as of any refused
    // row. Blocks after a fault already found are skipped.
    std::atomic<std::size_t> firstFault{std::numeric_limits<std::size_t>::max()};
    std::mutex problemLock;
    RowProblem checkFault, libraryRefusal;
    std::atomic<bool> cancelled{false};
    // The blocks whose columns are filled, for the interpreter's thread to
    // finish their texts while the others are computed.
    std::mutex finishedLock;
    std::condition_variable finishedSignal;
    std::vector<std::unique_ptr<ResultColumns::Block>> finished;
    bool allDone = false;

    auto work = [&](std::size_t begin, std::size_t end) {
        if (cancelled.load(std::memory_order_relaxed)) throw std::runtime_error("interrupted");
        if (!flag && begin > firstFault.load(std::memory_order_relaxed)) return;
        auto filled = out.beginBlock(begin / block);
        // The block's runs a few at a time, whose results are written into
        // the result columns while they are at hand (in the processor's
        // cache); their room is kept from one to the next, and from block to
        // block of the thread (the texts and lists of the results too).
        thread_local RunsAtHand hand;
        const std::size_t chunk = std::min(kRunsAtHand, end - begin);
        if (hand.ins.size() < chunk) {
            hand.ins.resize(chunk);
            hand.runs.resize(chunk);
            hand.suspect.resize(chunk);
        }
        const std::span<RunInput> ins = std::span<RunInput>(hand.ins).first(chunk);
        const std::span<RunResult> runs = std::span<RunResult>(hand.runs).first(chunk);
        unsigned char* const suspect = hand.suspect.data();
        for (std::size_t first = begin; first < end; first += ins.size()) {
            const std::size_t count = std::min(ins.size(), end - first);
            // The next runs' values and result cells, fetched from memory
            // while these runs are computed.
            const std::size_t next = first + count;
            if (next < end) {
                const std::size_t nextCount = std::min(ins.size(), end - next);
                prefetchRows(columns, next, nextCount);
                out.prefetchRows(next, nextCount);
            }
            // The rows' values as runs; the library looks at their rules as
            // it computes them, and the package's words for a fault are
            // found only for a row it refuses.
            readRows(columns, first, count, ins.data(), suspect);
            for (std::size_t row = first; row < first + count; ++row) {
                RunInput& in = ins[row - first];
                RunResult& r = runs[row - first];
                const RowFault conversion = suspect[row - first] ? readRow(columns, row, in) : RowFault{};
                if (conversion.found) {
                    const RowFault fault = rowFault(in, conversion);
                    if (!flag) {
                        const std::lock_guard<std::mutex> hold(problemLock);
                        if (row < checkFault.row) {
                            checkFault = {row, fault.field->name, fault.value, fault.reason};
                            firstFault.store(row, std::memory_order_relaxed);
                        }
                        return;
                    }
                    if (fault.conversion) {
                        // A value the run cannot hold: rejected here, with the
                        // column and value named. (Values a run can hold go to
                        // the library, which rejects them in its own words, as
                        // the command line's outputs show them.)
                        in = RunInput{};
                        r = RunResult{};
                        r.status = RunStatus::Rejected;
                        r.message = fault.sentence;
                        r.rejected_fields = {fault.field->record_name};
                        continue;
                    }
                }
                // Computed into the room of the result before it (its texts and
                // lists keep their room from run to run).
                compute(in, r);
                if (!flag && r.status == RunStatus::Rejected) {
                    const RowFault fault = rowFault(in, RowFault{});
                    const std::lock_guard<std::mutex> hold(problemLock);
                    if (fault.found) {
                        if (row < checkFault.row) {
                            checkFault = {row, fault.field->name, fault.value, fault.reason};
                            firstFault.store(row, std::memory_order_relaxed);
                        }
                        return;
                    }
                    if (row < libraryRefusal.row) {
                        std::string column = r.rejected_fields.empty() ? std::string() : r.rejected_fields[0];
                        for (const auto& f : fields())
                            if (f.kind == FieldInfo::Kind::Input && column == f.record_name) column = f.name;
                        libraryRefusal = {row, column, std::nan(""), "is refused by the model:" + r.message};
                    }
                }
            }
            out.setRows(*filled, first, ins.first(count), runs.first(count));
        }
        const std::lock_guard<std::mutex> hold(finishedLock);
        finished.push_back(std::move(filled));
        if (finished.size() == kBlocksTakenTogether) finishedSignal.notify_one();
    };

    // The blocks are computed away from the interpreter's thread, which
    // finishes the texts of each filled block meanwhile and looks for an
    // interrupt (Ctrl-C) now and then.
    {
        py::gil_scoped_release nogil;
        auto done = std::async(std::launch::async, [&] {
            try {
                forEachBlock(n, threads, block, work);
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
        std::vector<std::unique_ptr<ResultColumns::Block>> taking;
        for (bool last = false; !last;) {
            {
                std::unique_lock<std::mutex> hold(finishedLock);
                finishedSignal.wait_for(hold, std::chrono::milliseconds(50),
                                        [&] { return allDone || finished.size() >= kBlocksTakenTogether; });
                last = allDone;
                taking.swap(finished);
            }
            py::gil_scoped_acquire gil;
            try {
                for (auto& b : taking) out.takeBlock(std::move(b));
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

// The reader and the library with nothing of the package's conversion
// between them: each run computed alone by compute(), each cell taken from
// the field table's value or text of the run as it stands. The reference
// the package's own path is tested against.
py::tuple computeIndataDirect(const std::string& path) {
    std::vector<RunInput> inputs;
    std::vector<RunResult> results;
    {
        py::gil_scoped_release nogil;
        const InputFile file = readIndata(path);
        for (const auto& row : file.rows)
            if (row.status != RunStatus::Unreadable) inputs.push_back(row.input);
        results.reserve(inputs.size());
        for (const auto& in : inputs) results.push_back(compute(in));
    }
    const auto n = static_cast<py::ssize_t>(inputs.size());
    py::dict out;
    for (const auto& f : fields()) {
        if (f.kind != FieldInfo::Kind::Result) continue;
        if (f.type == FieldInfo::Type::Text) {
            py::list cells;
            for (py::ssize_t i = 0; i < n; ++i) {
                const std::string text = f.text(inputs[i], results[i]);
                PyObject* o = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()),
                                                   "replace");
                if (!o) throw py::error_already_set();
                cells.append(py::reinterpret_steal<py::object>(o));
            }
            py::array a(py::dtype("O"), std::vector<py::ssize_t>{n});
            auto** data = static_cast<PyObject**>(a.mutable_data());
            for (py::ssize_t i = 0; i < n; ++i) {
                PyObject* o = cells[i].ptr();
                Py_INCREF(o);
                Py_XSETREF(data[i], o);
            }
            out[f.name] = a;
        } else if (f.type == FieldInfo::Type::Boolean) {
            py::array_t<bool> a(n);
            for (py::ssize_t i = 0; i < n; ++i) a.mutable_at(i) = f.number(inputs[i], results[i]) != 0;
            out[f.name] = a;
        } else if (f.type == FieldInfo::Type::Integer) {
            py::array_t<std::int64_t> a(n);
            for (py::ssize_t i = 0; i < n; ++i)
                a.mutable_at(i) = static_cast<std::int64_t>(f.number(inputs[i], results[i]));
            out[f.name] = a;
        } else {
            // The package's rule: the real columns of a run not computed are NaN.
            py::array_t<double> a(n);
            for (py::ssize_t i = 0; i < n; ++i)
                a.mutable_at(i) = results[i].status == RunStatus::Computed
                                      ? f.number(inputs[i], results[i])
                                      : std::numeric_limits<double>::quiet_NaN();
            out[f.name] = a;
        }
    }
    return py::make_tuple(inputsToColumns(inputs), out);
}
#endif

}  // namespace

}  // namespace shoalrun::python

PYBIND11_MODULE(_shoalrun, m) {
#if __has_include(<pthread.h>)
    // A child of a fork (multiprocessing's) has none of the library's
    // threads: the library starts its own there.
    static const int forkHandled = pthread_atfork(nullptr, nullptr, [] { shoalrun::forgetThreadsAfterFork(); });
    (void)forkHandled;
#endif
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
    m.def("compute_indata_direct", &computeIndataDirect, py::arg("path"));
#else
    m.attr("have_indata") = false;
#endif
}
