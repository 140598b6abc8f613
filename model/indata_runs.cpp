// The runs of INDATA as they are read: the free-form values of a run over
// the last accepted run's, and the words of a value that cannot be read.
#include "indata_runs.h"

#include <exception>
#include <string>

#include "free_form.h"
#include "record_format.h"

namespace shoalrun {

const char* const kRunFieldNames[15] = {"IRUN", "D",  "U",  "Z",    "DIR",  "WHT", "PER", "WDIR",
                                        "D50",  "RH", "F",  "RHOS", "RHOW", "IP1", "IP2"};
const char* const kRunColumnNames[15] = {
    "run_number",  "depth",       "current_speed",  "current_height", "current_direction",
    "wave_height", "wave_period", "wave_direction", "grain_size",     "roughness_height",
    "fraction",    "sediment_density", "water_density", "method",     "friction"};

namespace {

constexpr std::size_t kFields = 15;

// The run number and the two method codes are whole numbers, the rest reals.
bool isIntegerField(std::size_t k) { return k == 0 || k == 13 || k == 14; }

// Blanks and blank lines ahead of a run's first value (they separate values
// and nothing else): skipped so that the run's first line is known. Returns
// the number of whole lines skipped.
std::int64_t skipBlankLines(std::istream& in) {
    using traits = std::char_traits<char>;
    std::streambuf* sb = in.rdbuf();
    std::int64_t lines = 0;
    if (!in.good() || sb == nullptr) return 0;
    try {
        for (;;) {
            const auto c = sb->sgetc();
            if (traits::eq_int_type(c, traits::eof())) return lines;
            const char ch = traits::to_char_type(c);
            if (ch == ' ' || ch == '\t') {
                sb->sbumpc();
            } else if (ch == '\n') {
                sb->sbumpc();
                ++lines;
            } else if (ch == '\r') {
                sb->sbumpc();
                if (traits::eq_int_type(sb->sgetc(), traits::to_int_type('\n'))) sb->sbumpc();
                ++lines;
            } else {
                return lines;
            }
        }
    } catch (const std::exception&) {
        // The file cannot be read on: the stream is bad, not at its end.
        in.setstate(std::ios::badbit);
        return lines;
    }
}

// The values assigned, over the carried ones.
void takeValues(const std::vector<FreeValue>& v, RunInput& in) {
    auto real = [&](std::size_t k, double& field) {
        if (v[k].assigned) field = v[k].real;
    };
    auto integer = [&](std::size_t k, std::int32_t& field) {
        if (v[k].assigned) field = v[k].integer;
    };
    integer(0, in.run_number);
    real(1, in.depth);
    real(2, in.current_speed);
    real(3, in.current_height);
    real(4, in.current_direction);
    real(5, in.wave_height);
    real(6, in.wave_period);
    real(7, in.wave_direction);
    real(8, in.grain_size);
    real(9, in.roughness_height);
    real(10, in.fraction);
    real(11, in.sediment_density);
    real(12, in.water_density);
    integer(13, in.method);
    integer(14, in.friction);
}

}  // namespace

ReadOutcome readRun(std::istream& in, const RunInput& carried, std::int64_t& lines, ReadRun& run) {
    using V = FreeValue;
    // The fifteen fields of a run (readFreeForm marks each as not assigned
    // before it reads), kept from run to run for their room.
    thread_local std::vector<FreeValue> v = {
        V::integerField(), V::realField(), V::realField(), V::realField(),    V::realField(),
        V::realField(),    V::realField(), V::realField(), V::realField(),    V::realField(),
        V::realField(),    V::realField(), V::realField(), V::integerField(), V::integerField()};
    lines += skipBlankLines(in);
    run.firstLine = lines + 1;
    int taken = 0;
    FreeFault fault;
    const FreeStatus status = readFreeForm(in, v, &taken, &fault);
    const std::int64_t before = lines;
    lines += taken;
    run.input = carried;
    takeValues(v, run.input);
    run.roughnessCarried = !v[9].assigned;
    if (status == FreeStatus::EndOfFile) {
        if (in.bad()) return ReadOutcome::ReadError;
        std::size_t given = 0;
        while (given < kFields && !v[given].assigned) ++given;
        if (given == kFields) return ReadOutcome::End;  // nothing but blanks before the end
        std::size_t missing = kFields;
        while (missing > 0 && !v[missing - 1].assigned) --missing;
        run.fault = ReadFault{};
        run.fault.kind = ReadFault::Kind::Incomplete;
        run.fault.field = missing < kFields ? missing : kFields - 1;
        run.fault.line = run.firstLine;
        run.fault.first_line = run.firstLine;
        return ReadOutcome::Incomplete;
    }
    if (status == FreeStatus::Unreadable) {
        ReadFault& f = run.fault;
        f.kind = ReadFault::Kind::Unreadable;
        f.field = fault.field < kFields ? fault.field : 0;
        f.text = std::move(fault.text);
        f.length = fault.length;
        f.line = before + fault.line;
        f.first_line = before + fault.firstLine;
        f.run_number_given = f.field > 0 && v[0].assigned;
        f.run_number = v[0].integer;
        return ReadOutcome::Unreadable;
    }
    return ReadOutcome::Run;
}

std::vector<std::string> readFaultReportLines(const ReadFault& f) {
    Rec what(" INDATA LINE ");
    what.A(std::to_string(f.line)).A(": ").A(shownText(f.text, f.length))
        .A(" CANNOT BE READ AS ").A(kRunFieldNames[f.field])
        .A(isIntegerField(f.field) ? " (AN INTEGER)" : " (A REAL NUMBER)");
    Rec dropped(f.first_line == f.line ? " THE RUN OF LINE " + std::to_string(f.line)
                                       : " THE RUN OF LINES " + std::to_string(f.first_line) + " TO " +
                                             std::to_string(f.line));
    if (f.run_number_given) dropped.A(" (BT#").I(3, f.run_number).A(")");
    dropped.A(" IS DROPPED; READING GOES ON AT LINE ").A(std::to_string(f.line + 1));
    return {"", "", " ***WARNING***", what.str(), dropped.str()};
}

std::string readFaultSentence(const ReadFault& f) {
    return "line " + std::to_string(f.line) + ": " + shownText(f.text, f.length) +
           " cannot be read as " + kRunFieldNames[f.field] + " (" + kRunColumnNames[f.field] + ", " +
           (isIntegerField(f.field) ? "an integer" : "a real number") + "): the run is dropped";
}

std::string incompleteRunSentence(const ReadFault& f) {
    const std::size_t k = f.field < kFields ? f.field : kFields - 1;
    return "line " + std::to_string(f.first_line) + ": the file ends before the value of " +
           kRunFieldNames[k] + " (" + kRunColumnNames[k] + "): the run is incomplete";
}

}  // namespace shoalrun
