// The runs of an INDATA file as data: the batch reader's line and value
// rules (readLine, readFreeForm) and its acceptance checks (acceptRun), with
// the run record's carrying of null values kept in a RunInput.
#include "shoalrun/indata.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

#include "channels.h"
#include "cohesive.h"
#include "input_buffer.h"
#include "readbch.h"
#include "shoalrun/compute.h"

namespace shoalrun {

namespace {

// The fields of a run in INDATA order: record name and column name.
constexpr const char* kRecordNames[15] = {"IRUN", "D",  "U",  "Z",    "DIR",  "WHT", "PER", "WDIR",
                                          "D50",  "RH", "F",  "RHOS", "RHOW", "IP1", "IP2"};
constexpr const char* kColumnNames[15] = {
    "run_number", "depth",     "current_speed",    "current_height", "current_direction",
    "wave_height", "wave_period", "wave_direction", "grain_size",   "roughness_height",
    "fraction",   "sediment_density", "water_density", "method",     "friction"};

// The run record before the first run: every field zero.
RunInput zeroRecord() {
    RunInput in;
    in.run_number = 0;
    in.depth = in.current_speed = in.current_height = in.current_direction = 0;
    in.wave_height = in.wave_period = in.wave_direction = 0;
    in.grain_size = in.roughness_height = in.fraction = 0;
    in.sediment_density = in.water_density = 0;
    in.method = in.friction = 0;
    return in;
}

// The assigned values over the carried ones.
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

// Whether the batch reader would hand the run on to be computed. Its checks
// write their messages to the channels: these are set aside and the caller's
// channels left as they were.
bool accepted(const RunInput& in) {
    thread_local Channels scratch;
    Channels& c = channels();
    std::swap(c, scratch);
    c.clear();
    const bool ok = acceptRun(in) == RunAcceptance::Accepted;
    std::swap(c, scratch);
    return ok;
}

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
        in.setstate(std::ios::badbit);
        return lines;
    }
}

}  // namespace

IndataReader::IndataReader(const std::string& path)
    : IndataReader(std::make_unique<InputBuffer>(path)) {}

IndataReader::IndataReader(std::unique_ptr<InputBuffer> input)
    : buffer_(std::move(input)), in_(buffer_.get()), path_(buffer_->name()), last_(zeroRecord()) {
    start();
}

void IndataReader::start() {
    if (!buffer_->error().empty()) {
        error_ = buffer_->error();
        ended_ = true;
        return;
    }
    std::string header;
    if (!readLine(in_, header)) {
        error_ = buffer_->lineTooLong() ? buffer_->error()
                 : in_.bad()            ? path_ + ": cannot be read"
                                        : path_ + ": is empty: it has no header line";
        ended_ = true;
        return;
    }
    lines_ = 1;
    size_ = buffer_->size();
    // The cohesive parameters, from COHESIVE in the same folder (zeros
    // without it, and when it cannot be read); standard input has the
    // current folder.
    std::error_code ec;
    const std::filesystem::path cohesivePath =
        buffer_->isStandardInput() ? std::filesystem::path("COHESIVE")
                                   : std::filesystem::path(path_).parent_path() / "COHESIVE";
    std::ifstream cohesive(cohesivePath, std::ios::binary);
    if (cohesive.is_open() && !std::filesystem::is_directory(cohesivePath, ec)) {
        std::ostringstream content;
        content << cohesive.rdbuf();
        CohesiveInput p;
        std::string why;
        if (parseCohesiveParameters(content.str(), p, why)) {
            cohesive_ = p;
        } else {
            cohesiveWarning_ = cohesivePath.string() + ": cannot be read (" + why +
                               "): the six cohesive sediment parameters are taken as zero";
        }
    }
    last_.cohesive = cohesive_;
}

IndataReader::~IndataReader() = default;

std::int64_t IndataReader::bytesRead() {
    if (ended_ && size_ > 0) return size_;
    return buffer_->bytesRead();
}

bool IndataReader::next(InputRow& row) {
    using V = FreeValue;
    thread_local std::vector<FreeValue> v = {
        V::integerField(), V::realField(), V::realField(), V::realField(),    V::realField(),
        V::realField(),    V::realField(), V::realField(), V::realField(),    V::realField(),
        V::realField(),    V::realField(), V::realField(), V::integerField(), V::integerField()};
    while (!ended_) {
        lines_ += skipBlankLines(in_);
        const std::int64_t first = lines_ + 1;
        int lines = 0;
        FreeFault fault;
        const FreeStatus status = readFreeForm(in_, v, &lines, &fault);
        const std::int64_t before = lines_;
        lines_ += lines;
        row = InputRow{};
        row.line = first;
        if (status == FreeStatus::EndOfFile) {
            ended_ = true;
            if (in_.bad()) {
                error_ = buffer_->lineTooLong()
                             ? buffer_->error() + " (the runs after line " + std::to_string(before) +
                                   " are missing)"
                             : path_ + ": could not be read to its end: the runs after line " +
                                   std::to_string(before) + " are missing";
                return false;
            }
            std::size_t given = 0;
            while (given < v.size() && !v[given].assigned) ++given;
            if (given == v.size()) return false;  // nothing but blanks before the end
            std::size_t missing = v.size();
            while (missing > 0 && !v[missing - 1].assigned) --missing;
            row.input = last_;
            takeValues(v, row.input);
            row.status = RunStatus::Unreadable;
            row.message = "line " + std::to_string(first) + ": the file ends before the value of " +
                          kRecordNames[missing] + " (" + kColumnNames[missing] +
                          "): the run is incomplete";
            return true;
        }
        if (status == FreeStatus::Unreadable) {
            const std::size_t k = fault.field < 15 ? fault.field : 0;
            row.input = last_;
            takeValues(v, row.input);
            row.status = RunStatus::Unreadable;
            row.message = "line " + std::to_string(before + fault.line) + ": " +
                          shownText(fault.text, fault.length) + " cannot be read as " +
                          kRecordNames[k] + " (" + kColumnNames[k] + ", " +
                          (v[k].kind == FreeValue::Kind::Integer ? "an integer" : "a real number") +
                          "): the run is dropped";
            return true;
        }
        // A null roughness height takes the one the friction step left for
        // the last accepted run.
        if (!v[9].assigned && roughnessPending_) {
            last_.roughness_height = compute(asBatchComputes(last_)).roughness_height_used;
            roughnessPending_ = false;
        }
        row.input = last_;
        takeValues(v, row.input);
        if (accepted(row.input)) {
            last_ = row.input;
            roughnessPending_ = true;
        }
        return true;
    }
    return false;
}

InputFile readIndata(const std::string& path) {
    InputFile file;
    IndataReader reader(path);
    InputRow row;
    while (reader.next(row)) file.rows.push_back(std::move(row));
    file.error = reader.error();
    file.warning = reader.cohesiveWarning();
    return file;
}

}  // namespace shoalrun
