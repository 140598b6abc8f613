// The runs of an INDATA file as data: the batch reader's runs (readRun) and
// its acceptance checks (acceptRun), with the run record's carrying of null
// values kept in a RunInput.
#include "shoalrun/indata.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

#include "channels.h"
#include "cohesive.h"
#include "indata_runs.h"
#include "shoalrun/input_buffer.h"
#include "readbch.h"
#include "run_checks.h"
#include "shoalrun/compute.h"
#include "shoalrun/fields.h"

namespace shoalrun {

namespace {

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

// Whether the batch reader would hand the run on to be computed: the
// verdict of its checks, without the lines they write.
bool accepted(const RunInput& in) { return judgeRun(in).acceptance == RunAcceptance::Accepted; }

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
    lastAccepted_ = false;
    if (ended_) return false;
    thread_local ReadRun run;
    const std::int64_t before = lines_;
    const ReadOutcome outcome = readRun(in_, last_, lines_, run);
    row = InputRow{};
    row.line = run.firstLine;
    switch (outcome) {
        case ReadOutcome::End:
            ended_ = true;
            return false;
        case ReadOutcome::ReadError:
            ended_ = true;
            error_ = buffer_->lineTooLong()
                         ? buffer_->error() + " (the runs after line " + std::to_string(before) +
                               " are missing)"
                         : path_ + ": could not be read to its end: the runs after line " +
                               std::to_string(before) + " are missing";
            return false;
        case ReadOutcome::Incomplete:
            ended_ = true;
            row.input = std::move(run.input);
            row.roughness_carried = run.roughnessCarried;
            row.status = RunStatus::Unreadable;
            row.message = incompleteRunSentence(run.fault);
            row.fault = std::move(run.fault);
            return true;
        case ReadOutcome::Unreadable:
            row.input = std::move(run.input);
            row.roughness_carried = run.roughnessCarried;
            row.status = RunStatus::Unreadable;
            row.message = readFaultSentence(run.fault);
            row.fault = std::move(run.fault);
            return true;
        case ReadOutcome::Run:
            break;
    }
    row.input = std::move(run.input);
    row.roughness_carried = run.roughnessCarried;
    // The checks take the carried roughness height as it stands (the one
    // the last accepted run was given): they pass for it as for any the
    // friction step leaves (see RoughnessCarry).
    if (accepted(row.input)) {
        last_ = row.input;
        lastAccepted_ = true;
    }
    return true;
}

void RoughnessCarry::fill(InputRow& row) {
    if (!row.roughness_carried) return;
    if (row.status != RunStatus::Unreadable) {
        row.input.roughness_height = roughness_;
        taken_ = true;
    } else {
        row.input.roughness_height = anyAccepted_ && !taken_ ? given_ : roughness_;
    }
}

void RoughnessCarry::noteAccepted(const InputRow& row) {
    anyAccepted_ = true;
    given_ = row.input.roughness_height;
    taken_ = false;
}

void RoughnessCarry::note(const InputRow& row, bool accepted, const RunResult& result) {
    if (!accepted) return;
    noteAccepted(row);
    note(result.status == RunStatus::Rejected ? compute(asBatchComputes(row.input)) : result);
}

void RoughnessCarry::note(const RunResult& result) {
    if (result.status == RunStatus::Computed || result.status == RunStatus::NotComputable)
        roughness_ = result.roughness_height_used;
}

void RoughnessCarry::fillOnItsOwn(InputRow& row, bool accepted) {
    // The last accepted row is computed only for a readable row that carries
    // its roughness height, once: until then no readable row has taken it,
    // and fill() shows a dropped row the height that row was given.
    if (row.roughness_carried && row.status != RunStatus::Unreadable && pending_) {
        note(compute(asBatchComputes(lastAccepted_)));
        pending_ = false;
    }
    fill(row);
    if (accepted) {
        noteAccepted(row);
        lastAccepted_ = row.input;
        pending_ = true;
    }
}

InputFile readIndata(const std::string& path) {
    InputFile file;
    IndataReader reader(path);
    InputRow row;
    // The rows are handed out to be computed each on its own.
    RoughnessCarry carry;
    while (reader.next(row)) {
        carry.fillOnItsOwn(row, reader.lastRowAccepted());
        file.rows.push_back(std::move(row));
    }
    file.error = reader.error();
    file.warning = reader.cohesiveWarning();
    return file;
}

}  // namespace shoalrun
