// The model for a web page: a thin layer of embind functions over the
// library interface (the field table, compute, the wave cycle, the INDATA
// and CSV readers) and over the batch program's driver, which writes the
// report files into the module's own file system.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_source.h"
#include "shoalrun/shoalrun.h"
#include "shrbat.h"

namespace shoalrun::web {
namespace {

using emscripten::val;

// The field table with each input's default (the value a RunInput holds
// before it is given one).
val fieldTable() {
    const RunInput defaults;
    const RunResult none;
    val list = val::array();
    for (const auto& f : fields()) {
        val o = val::object();
        o.set("name", f.name);
        o.set("unit", f.unit);
        o.set("meaning", f.meaning);
        o.set("record_name", f.record_name);
        o.set("kind", fieldKindName(f.kind));
        o.set("type", fieldTypeName(f.type));
        if (f.kind == FieldInfo::Kind::Input && f.number) o.set("default", f.number(defaults, none));
        list.call<void>("push", o);
    }
    return list;
}

// A run's values from an object {field name: number}; fields it does not
// name keep their defaults.
RunInput inputFrom(const val& values) {
    RunInput in;
    for (const auto& f : fields()) {
        if (f.kind != FieldInfo::Kind::Input) continue;
        const val v = values[f.name];
        if (v.isNumber()) setInput(in, f, v.as<double>());
    }
    return in;
}

// Every field of a run as {name: number or text}, the result numbers of a
// run that was not computed left out.
val fieldValues(const RunInput& in, const RunResult& r) {
    val o = val::object();
    const bool computed = r.status == RunStatus::Computed;
    for (const auto& f : fields()) {
        if (f.type == FieldInfo::Type::Text) {
            o.set(f.name, f.text(in, r));
        } else if (computed || f.kind == FieldInfo::Kind::Input) {
            o.set(f.name, f.number(in, r));
        }
    }
    return o;
}

val warningList(const RunResult& r) {
    val list = val::array();
    for (const auto& w : r.warnings) {
        val o = val::object();
        o.set("code", w.code);
        o.set("text", w.text);
        list.call<void>("push", o);
    }
    return list;
}

// One run: its status, message, refused fields, warnings and every field.
val computeRun(const val& values) {
    const RunInput in = inputFrom(values);
    const RunResult r = compute(in);
    val o = val::object();
    o.set("status", statusName(r.status));
    o.set("message", r.message);
    val rejected = val::array();
    for (const auto& name : r.rejected_fields) rejected.call<void>("push", name);
    o.set("rejected", rejected);
    o.set("warnings", warningList(r));
    o.set("fields", fieldValues(in, r));
    return o;
}

// The wave cycle of a run as series for a chart.
val cycleOf(const val& values, int samples) {
    const RunInput in = inputFrom(values);
    const WaveCycle c = waveCycle(in, samples < 1 ? 1 : samples);
    val o = val::object();
    o.set("status", statusName(c.status));
    o.set("message", c.message);
    o.set("period", c.period);
    o.set("threshold_bedload", c.threshold_bedload);
    o.set("threshold_suspension", c.threshold_suspension);
    val time = val::array(), ustar = val::array(), phase = val::array();
    for (const auto& s : c.samples) {
        time.call<void>("push", s.time);
        ustar.call<void>("push", s.ustar_combined);
        phase.call<void>("push", std::string(phaseName(s.phase)));
    }
    o.set("time", time);
    o.set("ustar_combined", ustar);
    o.set("phase", phase);
    return o;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The batch program on an input file of the module's file system, one run
// after the other, writing OUTDATA and SEDOUT into `folder`; its console
// text goes to the module's standard output. Returns the exit status.
int runBatchProgram(const std::string& indataPath, const std::string& folder) {
    std::filesystem::create_directories(folder);
    std::fflush(stdout);
    const int status = SHRBAT(indataPath, folder, 1);
    std::fflush(stdout);
    return status;
}

// The report of one run as the batch program writes it: the run as one
// line of an INDATA (every value in the shortest-but-exact %.17g, which the
// reader takes back to the same double) and its cohesive parameters as a
// COHESIVE beside it, through the batch program.
val reportOf(const val& values) {
    const RunInput in = inputFrom(values);
    const std::string folder = "/run";
    std::filesystem::create_directories(folder);
    char line[512];
    std::snprintf(line, sizeof line,
                  "%d %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %d %d\n",
                  static_cast<int>(in.run_number), in.depth, in.current_speed, in.current_height,
                  in.current_direction, in.wave_height, in.wave_period, in.wave_direction,
                  in.grain_size, in.roughness_height, in.fraction, in.sediment_density,
                  in.water_density, static_cast<int>(in.method), static_cast<int>(in.friction));
    {
        std::ofstream f(folder + "/INDATA", std::ios::binary);
        f << "IRUN D U Z DIR WHT PER WDIR D50 RH F RHOS RHOW IP1 IP2\n" << line;
    }
    const CohesiveInput& c = in.cohesive;
    std::filesystem::remove(folder + "/COHESIVE");
    if (c.initial_concentration != 0 || c.erosion_stress != 0 || c.deposition_stress != 0 ||
        c.settling_velocity != 0 || c.resuspension_probability != 0 || c.erosion_coefficient != 0) {
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g %.17g %.17g\n",
                      c.initial_concentration, c.erosion_stress, c.deposition_stress,
                      c.settling_velocity, c.resuspension_probability, c.erosion_coefficient);
        std::ofstream f(folder + "/COHESIVE", std::ios::binary);
        f << line;
    }
    const int status = runBatchProgram(folder + "/INDATA", folder);
    val o = val::object();
    o.set("status", status);
    o.set("outdata", readWhole(folder + "/OUTDATA"));
    o.set("sedout", readWhole(folder + "/SEDOUT"));
    return o;
}

// A batch of runs from a file of the module's file system (INDATA or CSV,
// told apart as the command line tells them), computed a chunk at a time so
// that the caller can show progress and stop between chunks. Each chunk's
// rows come as numbers (one per numeric field, row after row) and texts
// (one per text field and carried column, row after row).
class Batch {
public:
    explicit Batch(const std::string& path) : source_(path) {
        error_ = source_.error();
        extraNames_ = source_.extraNames();
        for (const auto& f : fields()) (f.type == FieldInfo::Type::Text ? textFields_ : numberFields_).push_back(&f);
    }

    bool isCsv() const { return source_.isCsv(); }
    std::string error() const { return error_; }
    val extraNames() const {
        val list = val::array();
        for (const auto& n : extraNames_) list.call<void>("push", n);
        return list;
    }
    // Why the COHESIVE file beside an INDATA could not be read ("" when it
    // was read or is absent); its parameters are then zero.
    std::string cohesiveWarning() const { return source_.warning(); }
    double bytesRead() { return static_cast<double>(source_.bytesRead()); }
    double size() const { return static_cast<double>(source_.size()); }

    // Reads and computes up to `count` runs; returns how many it took (0 at
    // the end of the file, or when it could not be read on: error()).
    int next(int count) {
        numbers_.clear();
        texts_.clear();
        lines_.clear();
        computed_.clear();
        int n = 0;
        InputRow row;
        std::vector<std::string> extras;
        while (n < count) {
            if (!source_.next(row, extras)) {
                error_ = source_.error();
                break;
            }
            // The rows are computed in file order: a run that leaves its
            // roughness height null takes the one the friction step left for
            // the last accepted run from this computation of it.
            carry_.fill(row);
            RunResult r;
            if (row.status == RunStatus::Unreadable) {
                r.status = RunStatus::Unreadable;
                r.message = row.message;
            } else {
                r = compute(row.input);
            }
            carry_.note(row, source_.lastRowAccepted(), r);
            lines_.push_back(static_cast<double>(row.line));
            computed_.push_back(r.status == RunStatus::Computed ? 1 : 0);
            for (const FieldInfo* f : numberFields_) numbers_.push_back(f->number(row.input, r));
            for (std::size_t k = 0; k < extraNames_.size(); ++k) texts_.push_back(k < extras.size() ? extras[k] : std::string());
            for (const FieldInfo* f : textFields_) texts_.push_back(f->text(row.input, r));
            ++n;
        }
        return n;
    }

    // The last chunk: line of each row, whether it was computed, the
    // numbers and the texts.
    val lines() const { return val(emscripten::typed_memory_view(lines_.size(), lines_.data())); }
    val computed() const { return val(emscripten::typed_memory_view(computed_.size(), computed_.data())); }
    val numbers() const { return val(emscripten::typed_memory_view(numbers_.size(), numbers_.data())); }
    val texts() const {
        val list = val::array();
        for (const auto& t : texts_) list.call<void>("push", t);
        return list;
    }
    // Names of the numeric and the text fields in the order of a chunk's rows.
    val numberFieldNames() const {
        val list = val::array();
        for (const FieldInfo* f : numberFields_) list.call<void>("push", std::string(f->name));
        return list;
    }
    val textFieldNames() const {
        val list = val::array();
        for (const FieldInfo* f : textFields_) list.call<void>("push", std::string(f->name));
        return list;
    }

private:
    RunSource source_;
    RoughnessCarry carry_;
    std::string error_;
    std::vector<std::string> extraNames_;
    std::vector<const FieldInfo*> numberFields_, textFields_;
    std::vector<double> numbers_, lines_;
    std::vector<unsigned char> computed_;
    std::vector<std::string> texts_;
};

std::string libraryVersion() { return version(); }

// The seconds compute() takes for the runs of an INDATA file on one thread
// (the reading not counted), for a comparison with the native library.
double timeCompute(const std::string& path) {
    const InputFile file = readIndata(path);
    std::vector<RunInput> inputs;
    for (const auto& row : file.rows)
        if (row.status == RunStatus::Computed) inputs.push_back(row.input);
    std::vector<RunResult> results(inputs.size());
    const auto t0 = std::chrono::steady_clock::now();
    compute(inputs, results, 1);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace
}  // namespace shoalrun::web

EMSCRIPTEN_BINDINGS(shoalrun) {
    using namespace shoalrun::web;
    emscripten::function("fields", &fieldTable);
    emscripten::function("compute", &computeRun);
    emscripten::function("cycle", &cycleOf);
    emscripten::function("report", &reportOf);
    emscripten::function("runBatchProgram", &runBatchProgram);
    emscripten::function("version", &libraryVersion);
    emscripten::function("timeCompute", &timeCompute);
    emscripten::class_<Batch>("Batch")
        .constructor<std::string>()
        .function("isCsv", &Batch::isCsv)
        .function("error", &Batch::error)
        .function("extraNames", &Batch::extraNames)
        .function("cohesiveWarning", &Batch::cohesiveWarning)
        .function("bytesRead", &Batch::bytesRead)
        .function("size", &Batch::size)
        .function("next", &Batch::next)
        .function("lines", &Batch::lines)
        .function("computed", &Batch::computed)
        .function("numbers", &Batch::numbers)
        .function("texts", &Batch::texts)
        .function("numberFieldNames", &Batch::numberFieldNames)
        .function("textFieldNames", &Batch::textFieldNames);
}
