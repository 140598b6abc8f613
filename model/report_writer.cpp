// The batch program's report of a series of runs read: the reader's lines
// (a value that cannot be read, the checks), then each accepted run through
// the steps and the report writer (computeBatchRun), side by side on the
// library's threads, each run's lines in its own channels.
#include "shoalrun/report.h"

#include <algorithm>
#include <utility>

#include "channels.h"
#include "cohesive.h"
#include "indata_runs.h"
#include "record.h"
#include "run_checks.h"
#include "run_driver.h"
#include "shoalrun/compute.h"

namespace shoalrun {

namespace {

// The calling thread's channels, empty and taking text, for as long as it
// lives; the caller's own are given back as they were.
class OwnChannels {
public:
    OwnChannels() {
        std::swap(saved_, channels());
        Channels& c = channels();
        c.clear();
        c.text = true;
    }
    ~OwnChannels() { std::swap(saved_, channels()); }
    OwnChannels(const OwnChannels&) = delete;
    OwnChannels& operator=(const OwnChannels&) = delete;

    // What the channels took since the last call, added to `text`.
    static void moveInto(ReportText& text) {
        Channels& c = channels();
        auto move = [](std::string& from, std::string& to) {
            if (to.empty())
                std::swap(from, to);  // (the room of the text it held goes to the channels)
            else
                to += from;
            from.clear();
        };
        move(c.console, text.console);
        move(c.outdata, text.outdata);
        move(c.sedout, text.sedout);
        c.warnings.clear();
    }

private:
    Channels saved_;
};

// Runs computed in a block of the library's threads: a few, as a run takes
// tens of microseconds and its report some more.
constexpr std::size_t kRunsPerBlock = 8;

}  // namespace

std::string reportCountLine(const ReportTally& t) {
    const std::int64_t read = t.taken + t.dropped;
    return " RUNS READ " + std::to_string(read) + ", COMPUTED " +
           std::to_string(t.accepted - t.notComputed) + ", REJECTED " +
           std::to_string(t.taken - t.accepted) + ", DROPPED " + std::to_string(t.dropped) +
           ", NOT COMPUTED " + std::to_string(t.notComputed);
}

void ReportWriter::begin(ReportText& text, const std::string& cohesivePath) {
    OwnChannels own;
    toSedout(SEDOUT_HEADER);
    if (!cohesivePath.empty()) {
        // (Only its warning is wanted here: the rows hold the parameters.)
        RunRecord scratch;
        loadCohesiveParameters(scratch, cohesivePath);
    }
    OwnChannels::moveInto(text);
}

void ReportWriter::write(std::span<const InputRow> rows, std::span<ReportText> texts, unsigned threads) {
    std::size_t n = std::min(rows.size(), texts.size());
    for (std::size_t i = 0; i < n; ++i) texts[i].clear();
    if (ended_) return;
    // The batch ends at a run the file ends in, without a word.
    for (std::size_t i = 0; i < n; ++i)
        if (rows[i].status == RunStatus::Unreadable && rows[i].fault.kind == ReadFault::Kind::Incomplete) {
            n = i;
            ended_ = true;
            break;
        }
    // Each row on its own, side by side: the reader's lines (a value that
    // cannot be read, the checks) and, for an accepted run that gives its
    // roughness height, the run itself. A run that carries its roughness
    // height waits for the run it takes it from: those are computed in
    // rounds after these, each in the round after that run's (level).
    accepted_.assign(n, 0);
    notComputed_.assign(n, 0);
    roughnessAfter_.assign(n, 0);
    auto computeRun = [&](std::size_t i, double carried) {
        const InputRow& row = rows[i];
        RunRecord r;
        putInput(row.input, r);
        // The roughness height the last accepted run's friction step left.
        if (row.roughness_carried) r.RH = carried;
        notComputed_[i] = computeBatchRun(r) ? 0 : 1;
        // (A run that cannot be computed leaves the roughness height as it
        // was when the run ended.)
        roughnessAfter_[i] = r.RH;
        OwnChannels::moveInto(texts[i]);
    };
    forEachBlock(n, threads, kRunsPerBlock, [&](std::size_t begin, std::size_t end) {
        OwnChannels own;
        for (std::size_t i = begin; i < end; ++i) {
            const InputRow& row = rows[i];
            if (row.status == RunStatus::Unreadable) {
                const std::vector<std::string> lines =
                    row.fault.kind == ReadFault::Kind::Unreadable
                        ? readFaultReportLines(row.fault)
                        : std::vector<std::string>{"", "", " ***WARNING***", " " + row.message, ""};
                warning("unreadable_value", {lines[0], lines[1], lines[2], lines[3], lines[4]});
                OwnChannels::moveInto(texts[i]);
                continue;
            }
            accepted_[i] = acceptRun(row.input) == RunAcceptance::Accepted ? 1 : 0;
            OwnChannels::moveInto(texts[i]);
            if (accepted_[i] && !row.roughness_carried) computeRun(i, 0);
        }
    });
    // The count, and the runs each carried roughness height comes from.
    level_.assign(n, -1);
    std::vector<std::ptrdiff_t> from(n, -1);  // the run of this call a run takes its roughness height from
    std::ptrdiff_t last = -1;                 // the last accepted run of this call
    int levels = 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (rows[i].status == RunStatus::Unreadable) {
            ++tally_.dropped;
            continue;
        }
        ++tally_.taken;
        if (!accepted_[i]) continue;
        ++tally_.accepted;
        level_[i] = 0;
        if (rows[i].roughness_carried) {
            from[i] = last;
            level_[i] = last >= 0 ? level_[static_cast<std::size_t>(last)] + 1 : 1;
            levels = std::max(levels, level_[i] + 1);
        }
        last = static_cast<std::ptrdiff_t>(i);
    }
    // The runs that carry their roughness height, round after round.
    for (int round = 1; round < levels; ++round) {
        order_.clear();
        for (std::size_t i = 0; i < n; ++i)
            if (level_[i] == round) order_.push_back(i);
        forEachBlock(order_.size(), threads, kRunsPerBlock, [&](std::size_t begin, std::size_t end) {
            OwnChannels own;
            for (std::size_t k = begin; k < end; ++k) {
                const std::size_t i = order_[k];
                computeRun(i, from[i] >= 0 ? roughnessAfter_[static_cast<std::size_t>(from[i])] : roughness_);
            }
        });
    }
    for (std::size_t i = 0; i < n; ++i) tally_.notComputed += notComputed_[i];
    if (last >= 0) roughness_ = roughnessAfter_[static_cast<std::size_t>(last)];
}

int ReportWriter::end(ReportText& text) {
    if (!tally_.everyRunComputed()) text.console += reportCountLine(tally_) + "\n";
    text.console += "\nALL DONE, THANK YOU FOR USING SHOALRUN92.\n";
    return tally_.everyRunComputed() ? kExitNormal : kExitPartial;
}

}  // namespace shoalrun
