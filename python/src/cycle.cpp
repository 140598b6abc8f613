// The wave cycle of runs given as columns of numbers: for the Python
// package's shoalrun.cycle(), the samples of every run as columns, with the
// run each sample belongs to.
#include "cycle.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "columns.h"
#include "input_arrays.h"
#include "shoalrun/cycle.h"
#include "shoalrun/fields.h"

namespace py = pybind11;

namespace shoalrun::python {

namespace {

// Computes the cycle of each of n runs with `samples` samples. Returns
// (None, columns) or, unless `flag`, the first (row, column, value, reason)
// that cannot be computed, with nothing computed. The columns: "run" (the
// row of the input), then those of waveCycleColumns() ("sample" -1 and NaN
// numbers in the one row of a run without a cycle), "status", "message".
py::tuple cycleColumnsOf(const py::dict& given, std::size_t n, int samples, bool flag) {
    if (samples < 1 || samples > 1000000)
        throw py::value_error("samples must be a whole number from 1 to 1000000, not " +
                              std::to_string(samples));
    std::vector<py::array_t<double>> keep;
    const std::vector<InputColumn> columns = inputColumns(given, n, keep);

    std::vector<WaveCycle> cycles(n);
    {
        py::gil_scoped_release nogil;
        RunInput in;
        for (std::size_t row = 0; row < n; ++row) {
            const RowFault fault = rowToInput(columns, row, in);
            if (fault.found && !flag) {
                py::gil_scoped_acquire gil;
                return py::make_tuple(row, fault.field->name, fault.value, fault.reason);
            }
            if (fault.found && fault.conversion) {
                cycles[row].status = RunStatus::Rejected;
                cycles[row].message = fault.sentence;
                continue;
            }
            cycles[row] = waveCycle(in, samples);
        }
    }
    std::size_t total = 0;
    for (const auto& c : cycles) total += c.status == RunStatus::Computed ? c.samples.size() : 1;

    const auto rows = static_cast<py::ssize_t>(total);
    py::array_t<std::int64_t> run(rows), sample(rows);
    std::vector<py::array_t<double>> numbers;
    const char* numberNames[] = {"time", "period", "velocity_along", "velocity_across",
                                 "ustar_combined", "ustar_current_transport", "ustar_wave",
                                 "threshold_bedload", "threshold_suspension"};
    for (std::size_t k = 0; k < std::size(numberNames); ++k) numbers.emplace_back(rows);
    py::list phase, status, message;
    auto* runData = run.mutable_data();
    auto* sampleData = sample.mutable_data();
    std::vector<double*> data;
    for (auto& a : numbers) data.push_back(a.mutable_data());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The str of each phase's name made once, for every sample of it.
    std::vector<std::pair<const char*, py::str>> phaseTexts;
    auto phaseText = [&](CyclePhase p) -> py::str {
        const char* name = phaseName(p);
        for (const auto& [n, text] : phaseTexts)
            if (n == name) return text;
        phaseTexts.emplace_back(name, py::str(name));
        return phaseTexts.back().second;
    };
    const py::str empty("");
    std::size_t at = 0;
    for (std::size_t row = 0; row < n; ++row) {
        const WaveCycle& c = cycles[row];
        const py::str statusText(statusName(c.status));
        if (c.status != RunStatus::Computed) {
            runData[at] = static_cast<std::int64_t>(row);
            sampleData[at] = -1;
            for (double* d : data) d[at] = nan;
            phase.append(py::none());
            status.append(statusText);
            message.append(py::str(c.message));
            ++at;
            continue;
        }
        for (std::size_t k = 0; k < c.samples.size(); ++k, ++at) {
            const CycleSample& s = c.samples[k];
            runData[at] = static_cast<std::int64_t>(row);
            sampleData[at] = static_cast<std::int64_t>(k);
            const double values[] = {s.time, c.period, s.velocity_along, s.velocity_across,
                                     s.ustar_combined, s.ustar_current, s.ustar_wave,
                                     c.threshold_bedload, c.threshold_suspension};
            for (std::size_t j = 0; j < data.size(); ++j) data[j][at] = values[j];
            phase.append(phaseText(s.phase));
            status.append(statusText);
            message.append(empty);
        }
    }
    py::dict out;
    out["run"] = run;
    out["sample"] = sample;
    for (std::size_t k = 0; k < numbers.size(); ++k) out[numberNames[k]] = numbers[k];
    out["phase"] = phase;
    out["status"] = status;
    out["message"] = message;
    return py::make_tuple(py::none(), out);
}

py::list cycleColumnTable() {
    py::list out;
    for (const auto& c : waveCycleColumns()) {
        out.append(py::make_tuple(c.name, c.unit, c.meaning, fieldTypeName(c.type)));
    }
    return out;
}

}  // namespace

void registerCycle(py::module_& m) {
    m.def("cycle_columns", &cycleColumnsOf, py::arg("columns"), py::arg("rows"),
          py::arg("samples") = 100, py::arg("flag") = false,
          "The wave cycle of runs given as 1-D float64 columns: (None, columns) or the first "
          "(row, column, value, reason) that cannot be computed");
    m.def("cycle_fields", &cycleColumnTable,
          "The columns of a wave-cycle sample: (name, unit, meaning, type)");
}

}  // namespace shoalrun::python
