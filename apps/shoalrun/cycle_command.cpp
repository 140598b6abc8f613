// shoalrun cycle: for each run of an input file, the wave cycle sampled over
// one period, one CSV or JSON Lines row per sample.
#include "cycle_command.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "atomic_file.h"
#include "csv_input.h"
#include "options.h"
#include "row_output.h"
#include "run_source.h"

#include "shoalrun/compute.h"
#include "shoalrun/cycle.h"
#include "shoalrun/indata.h"

namespace shoalrun {

const char* const kCycleColumns[14] = {
    "line",           "run_number",        "sample",         "time",
    "period",         "velocity_along",    "velocity_across", "ustar_combined",
    "ustar_current_transport",  "ustar_wave",  "threshold_bedload",
    "threshold_suspension",                "phase",          "status"};

namespace {

constexpr int kDefaultSamples = 100;
// A cycle of a million samples is finer than any plot; the limit keeps a
// mistyped count from filling the memory.
constexpr int kMaxSamples = 1000000;

const char* const kUsage =
    "usage: shoalrun cycle INPUT [-o OUT] [--samples N] [--format csv|jsonl] [--carry NAME[,NAME]]\n";

enum class Format { Csv, Jsonl };

// A number as the run table writes it: the shortest text that reads back to
// the same double; in JSON null where it is not finite and a negative zero
// as -0.0.
void putNumber(std::string& line, double v, Format format) {
    if (format == Format::Jsonl) {
        if (!std::isfinite(v)) {
            line += "null";
            return;
        }
        if (v == 0 && std::signbit(v)) {
            line += "-0.0";
            return;
        }
    }
    appendNumber(line, v);
}

void putInteger(std::string& line, std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    line.append(buf, r.ptr);
}

// One row: the values of the fourteen columns, numbers as numbers, the phase
// and status as text; an absent value is empty in CSV and null in JSON.
struct Row {
    std::int64_t line = 0;
    bool hasRun = false;
    std::int32_t run_number = 0;
    bool hasSample = false;
    int sample = 0;
    const CycleSample* s = nullptr;  // null for a status row
    double period = 0, threshold_bedload = 0, threshold_suspension = 0;
    const char* status = "";
};

// The cells of a CSV input's columns that are no run value, carried
// through after the line as `run` carries them.
struct Carried {
    const std::vector<std::string>* names = nullptr;
    const std::vector<std::string>* cells = nullptr;
};

void writeRow(std::ostream& out, const Row& row, Format format, std::string& line, const Carried& carried) {
    line.clear();
    const bool json = format == Format::Jsonl;
    int column = 0;
    auto key = [&] {
        if (json) {
            line += column == 0 ? "{\"" : ",\"";
            line += kCycleColumns[column];
            line += "\":";
        } else if (column > 0) {
            line += ',';
        }
        ++column;
    };
    auto absent = [&] {
        key();
        if (json) line += "null";
    };
    auto integer = [&](bool present, std::int64_t v) {
        if (!present) return absent();
        key();
        putInteger(line, v);
    };
    auto number = [&](double v) {
        if (!row.s) return absent();
        key();
        putNumber(line, v, format);
    };
    auto text = [&](const char* v) {
        key();
        if (json) line += '"';
        line += v;
        if (json) line += '"';
    };
    const CycleSample none;
    const CycleSample& s = row.s ? *row.s : none;
    integer(true, row.line);
    if (!carried.names->empty()) {
        const auto& names = *carried.names;
        const auto& cells = *carried.cells;
        if (json) {
            line += ",\"extra\":{";
            for (std::size_t k = 0; k < names.size(); ++k) {
                if (k) line += ',';
                appendJsonString(line, names[k]);
                line += ':';
                appendJsonString(line, k < cells.size() ? cells[k] : std::string());
            }
            line += '}';
        } else {
            for (std::size_t k = 0; k < names.size(); ++k) {
                line += ',';
                appendCsvCell(line, k < cells.size() ? cells[k] : std::string());
            }
        }
    }
    integer(row.hasRun, row.run_number);
    integer(row.hasSample, row.sample);
    number(s.time);
    number(row.period);
    number(s.velocity_along);
    number(s.velocity_across);
    number(s.ustar_combined);
    number(s.ustar_current);
    number(s.ustar_wave);
    number(row.threshold_bedload);
    number(row.threshold_suspension);
    if (row.s) {
        text(phaseName(s.phase));
    } else {
        absent();
    }
    text(row.status);
    line += json ? "}\n" : "\n";
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

// A message of the report on one line: its lines joined, runs of blanks as one.
std::string oneLine(const std::string& text) {
    std::string s;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (!blank) {
            s += c;
        } else if (!s.empty() && s.back() != ' ') {
            s += ' ';
        }
    }
    if (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool parseSamples(std::string_view text, int& samples) {
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, samples);
    return r.ec == std::errc() && r.ptr == end && samples >= 1 && samples <= kMaxSamples;
}

}  // namespace

int cycleCommand(const std::vector<std::string>& args, std::ostream& stdOut, std::ostream& err) {
    std::string input, output;
    int samples = kDefaultSamples;
    Format format = Format::Csv;
    CsvReadOptions csvOptions;  // --carry
    bool haveInput = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const char* missing = nullptr;
        // An option's value is the next word (the command line has made
        // "--name=value" two words).
        auto value = [&](const char* name, std::string& v) {
            if (a != name) return false;
            if (i + 1 >= args.size()) {
                missing = name;
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "-h" || a == "--help") {
            stdOut << kUsage
                << "Writes, for each run of INPUT (an INDATA file or a CSV file of named run columns;\n"
                   "- for standard input), one row per sample of the\n"
                   "wave cycle: time after the crest, near-bed velocity along and across the\n"
                   "waves, the instantaneous skin-friction shear velocity and its current and\n"
                   "wave parts, the thresholds of bedload and suspension and the transport\n"
                   "phase (none, bedload, suspension). N samples per period (default 100).\n"
                   "The rows go to OUT, or to standard output without -o or for -o -.\n"
                   "See shoalrun(1).\n";
            return 0;
        } else if (value("--samples", v)) {
            if (!parseSamples(v, samples)) {
                err << "shoalrun cycle: --samples '" << v
                    << "': the number of samples must be a whole number from 1 to "
                    << kMaxSamples << "\n";
                return 1;
            }
        } else if (value("--format", v)) {
            if (v == "csv") {
                format = Format::Csv;
            } else if (v == "jsonl") {
                format = Format::Jsonl;
            } else {
                err << "shoalrun cycle: --format '" << v << "': the format is csv or jsonl\n";
                return 1;
            }
        } else if (value("--carry", v)) {
            const std::string problem = parseCarry(v, csvOptions.carry);
            if (!problem.empty()) {
                err << "shoalrun cycle: --carry: " << problem << "\n" << kUsage;
                return 1;
            }
        } else if (value("-o", v) || value("--output", v)) {
            if (v.empty()) {
                err << "shoalrun cycle: -o needs a file name (or - for standard output)\n" << kUsage;
                return 1;
            }
            output = v;
        } else if (missing) {
            err << "shoalrun cycle: " << missing << " needs a value\n" << kUsage;
            return 1;
        } else if (a.size() > 1 && a[0] == '-') {
            err << "shoalrun cycle: unknown option '" << a << "'\n" << kUsage;
            return 1;
        } else if (haveInput) {
            err << "shoalrun cycle: one input file only ('" << input << "' and '" << a << "')\n"
                << kUsage;
            return 1;
        } else {
            input = a;
            haveInput = true;
        }
    }
    if (!haveInput) {
        err << "shoalrun cycle: no input file\n" << kUsage;
        return 1;
    }

    // The runs one at a time, so that a long file needs no more memory than a
    // short one: a CSV file of named columns, or INDATA, opened once (a pipe
    // or standard input as well as a file).
    RunSource source(input, csvOptions);
    std::vector<std::string> extras;  // a CSV file's other columns, carried through
    if (!source.error().empty()) {
        err << "shoalrun cycle: " << source.error() << "\n";
        return 1;
    }
    if (!source.warning().empty()) err << "shoalrun cycle: " << source.warning() << "\n";
    const std::string inputName = input == "-" ? std::string("standard input") : input;

    // A named output is written whole beside its name and put in place at
    // the end: a batch interrupted or that fails leaves the earlier file.
    const bool toFile = !output.empty() && output != "-";
    std::optional<InterruptWatch> interrupts;
    WholeFile file;
    if (toFile) {
        std::error_code ec;
        if (std::filesystem::is_directory(output, ec)) {
            err << "shoalrun cycle: " << output << ": cannot be opened for writing: it is a folder\n";
            return 1;
        }
        if (input != "-" && std::filesystem::exists(output, ec) &&
            std::filesystem::equivalent(input, output, ec) && !ec) {
            err << "shoalrun cycle: " << output << ": is the input file; the rows go to another file\n";
            return 1;
        }
        interrupts.emplace();
        const std::string problem = file.open(output);
        if (!problem.empty()) {
            err << "shoalrun cycle: " << problem << "\n";
            return 1;
        }
    }
    std::ostream& out = toFile ? file.stream() : stdOut;
    auto interrupted = [&] { return interrupts && InterruptWatch::received() != 0; };
    const Carried carried{&source.extraNames(), &extras};

    std::string line;
    if (format == Format::Csv) {
        line = "line";
        for (const auto& n : source.extraNames()) {
            line += ',';
            appendCsvCell(line, n);
        }
        for (int c = 1; c < 14; ++c) {
            line += ',';
            line += kCycleColumns[c];
        }
        line += '\n';
        out << line;
    }
    bool everyRun = true;
    std::int64_t runs = 0;
    // The rows are computed in file order, so an INDATA row that leaves its
    // roughness height null takes the one the friction step left for the
    // last accepted row from that row's own computation here.
    RoughnessCarry carry;
    for (InputRow in; out && !interrupted() && source.next(in, extras); ++runs) {
        Row row;
        row.line = in.line;
        WaveCycle cycle;
        if (in.status == RunStatus::Unreadable) {
            cycle.status = RunStatus::Unreadable;
            cycle.message = in.message;
        } else {
            row.hasRun = true;
            row.run_number = in.input.run_number;
            carry.fill(in);
            cycle = waveCycle(in.input, samples);
            carry.note(in, source.lastRowAccepted(), cycle.result);
        }
        if (cycle.status != RunStatus::Computed) {
            everyRun = false;
            row.status = statusName(cycle.status);
            writeRow(out, row, format, line, carried);
            err << inputName << ":" << in.line << ": ";
            if (row.hasRun) err << "run " << row.run_number << ": ";
            err << statusName(cycle.status) << ": " << oneLine(cycle.message) << "\n";
            continue;
        }
        row.hasSample = true;
        row.period = cycle.period;
        row.threshold_bedload = cycle.threshold_bedload;
        row.threshold_suspension = cycle.threshold_suspension;
        row.status = statusName(RunStatus::Computed);
        for (std::size_t k = 0; k < cycle.samples.size() && !interrupted(); ++k) {
            row.sample = static_cast<int>(k);
            row.s = &cycle.samples[k];
            writeRow(out, row, format, line, carried);
        }
    }
    if (interrupted()) {
        const int signal = InterruptWatch::received();
        const std::string left = file.leftBehind(output);
        file.discard();
        err << "shoalrun cycle: stopped by " << InterruptWatch::name(signal) << " after " << runs << " runs" << left
            << "\n";
        return 128 + signal;
    }
    // An input that cannot be read to its end keeps the rows before the
    // fault, with the fault named below.
    if (toFile) {
        const std::string left = file.leftBehind(output);
        const std::string problem = out ? file.commit() : (file.error().empty() ? "input/output error" : file.error());
        if (!problem.empty()) {
            err << "shoalrun cycle: " << output << ": cannot be written: " << problem << left << "\n";
            return 1;
        }
    } else if (!out.flush()) {
        err << "shoalrun cycle: standard output: cannot be written (the rows after the last one written whole "
               "are missing)\n";
        return 1;
    }
    if (!source.error().empty()) {
        err << "shoalrun cycle: " << source.error() << "\n";
        return 1;  // not the whole batch
    }
    return everyRun ? 0 : 2;
}

}  // namespace shoalrun
