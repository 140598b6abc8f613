#include "parallel_batch.h"

#include <utility>
#include <vector>

#include "platform.h"
#include "shrbat.h"
#include "readbch.h"
#include "steps.h"
#include "channels.h"
#include "shoalrun/compute.h"

namespace shoalrun {

unsigned batchWorkers() {
    unsigned cpus = platform::usableProcessors();
    if (cpus == 0) cpus = 1;
    // From three processors on, the reader and the writer keep one processor
    // to themselves, from ten on two: a mixed run takes some 25 microseconds
    // to compute, 1.5 to read and 1.5 to write, so that beyond about nine
    // workers the two no longer fit on one processor.
    if (cpus >= 10) return cpus - 2;
    return cpus >= 3 ? cpus - 1 : cpus;
}

namespace {

// One run of the batch on its way from the reader to the writer.
struct BatchRun {
    RunInput values;           // the run as READBCH accepted it (all a block takes from the
                               // reader: a run reads no other field of the record before it
                               // assigns it, but the cohesive parameters, which every
                               // block's record holds from the start)
    Channels out;              // READBCH's lines for it, then the run's own lines
    bool notComputed = false;  // the run met a case the model cannot compute
    // Whether the run leaves its roughness height null after an accepted
    // run: it then takes the one its predecessor's friction step left.
    bool carriesRoughness = false;
};

// Consecutive runs computed one after the other by one thread, so that a
// run that carries its roughness height takes it from the run before in the
// block as that run's computation left it; the first run of a block takes
// it from the last run of the block before, through the board.
struct RunBlock {
    std::vector<BatchRun> runs;  // (kept from series to series, with the room of their texts)
    std::size_t count = 0;       // runs of this series
    std::size_t place = 0;       // its place on the board
};

// The runs read at once, computed side by side and written in one piece.
struct Series {
    std::vector<RunBlock> blocks;  // (kept, as the runs)
    std::size_t count = 0;         // blocks of this series
    bool end = false;              // the end of INDATA follows its runs
    Channels closing;              // the end of INDATA: READBCH's closing lines
    IndataProgress read;           // the end of INDATA: what READBCH took from it
};

// Runs of a block, and blocks of a series for each worker: a block keeps a
// worker busy for some tenths of a millisecond (some 25 microseconds a
// mixed run), long beside what it takes to hand it out. Series held at a
// time: one read, one computed, one written and one for the reader to run
// ahead. A run in flight holds some thousands of characters, so that the
// series together hold a few megabytes, well within a processor's cache,
// written soon after they are computed; more would cost the allocation of
// memory that the threads then contend for.
constexpr std::size_t kBlockRuns = 16;
constexpr std::size_t kBlocksPerWorker = 1;
constexpr std::size_t kSeriesHeld = 4;

// Characters of output a written run keeps room for (a report section is
// 3 to 8 thousand).
constexpr std::size_t kKeptRoom = 16384;

// INDATA in large blocks from the driver's stream.
class BlockReader : public std::streambuf {
public:
    explicit BlockReader(std::streambuf& source) : source_(source) { setg(buffer_, buffer_, buffer_); }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        const std::streamsize n = source_.sgetn(buffer_, sizeof buffer_);
        setg(buffer_, buffer_, buffer_ + (n > 0 ? n : 0));
        return n > 0 ? traits_type::to_int_type(*gptr()) : traits_type::eof();
    }

private:
    std::streambuf& source_;
    char buffer_[1 << 16];
};

// The batch on the library's stream: the runs read series by series, each
// series' blocks computed on the library's threads, the series written here
// in input order.
class Batch {
public:
    Batch(std::istream& in, const RunRecord& carried, unsigned workers, bool eachRunAtOnce)
        : in_(in),
          carried_(carried),
          reading_(carried),
          workers_(workers),
          blockRuns_(eachRunAtOnce ? 1 : kBlockRuns),
          seriesBlocks_(eachRunAtOnce ? 1 : kBlocksPerWorker * workers),
          blocks_(*in.rdbuf()),
          blockStream_(&blocks_),
          series_(kSeriesHeld) {
        blockStream_.clear(in_.rdstate());
    }

    BatchEnd run(const BatchOutput& out) {
        {
            // Only the writer (this thread) takes a termination signal,
            // between two writes: the library's threads, which read and
            // compute, are started here, where the signals are held back,
            // and hold them back for good.
            const platform::TerminationSignalsHeld hold;
            startThreads(workers_ + 1);  // (the reader, and the computing ones)
        }
        std::swap(head_, channels());
        StreamStages stages;
        stages.read = [this](std::size_t slot) { return readSeries(series_[slot]); };
        stages.compute = [this](std::size_t slot, std::size_t block) {
            computeBlock(series_[slot].blocks[block]);
        };
        stages.write = [this, &out](std::size_t slot) { return writeSeries(series_[slot], out); };
        streamInOrder(stages, workers_, kSeriesHeld);
        // A read error of INDATA is the driver's to report.
        if (blockStream_.bad()) in_.setstate(std::ios::badbit);
        return end_;
    }

private:
    // The reader, on one of the library's threads: READBCH on a record of
    // its own that holds the values a null value of INDATA keeps. The steps
    // rewrite one of them, the roughness height (the friction step may
    // replace it), so a run that leaves its roughness height null takes the
    // one its predecessor's friction step left, which its block takes from
    // the run before it (see computeBlock). READBCH checks such a run with
    // the roughness height its predecessor was given, for which the checks
    // pass as for any the friction step leaves (see readbch.h).
    std::size_t readSeries(Series& s) {
        if (ended_) return 0;
        s.count = 0;
        s.end = false;
        // READBCH reads from the thread's stream, and counts on the thread.
        indataStream() = &blockStream_;
        indataProgress() = progress_;
        const CarriedRoughness& source = carriedRoughness();
        while (s.count < seriesBlocks_ && !s.end) {
            if (s.blocks.size() == s.count) s.blocks.emplace_back();
            RunBlock& b = s.blocks[s.count];
            b.count = 0;
            b.place = board_.add();
            while (b.count < blockRuns_) {
                channels().clear();
                const bool got = READBCH(reading_.IRUN, reading_.D, reading_.U, reading_.Z, reading_.DIR,
                                         reading_.WHT, reading_.PER, reading_.WDIR, reading_.D50, reading_.RH,
                                         reading_.F, reading_.RHOS, reading_.RHOW, reading_.IP1, reading_.IP2);
                if (!got) {
                    s.end = true;
                    std::swap(s.closing, channels());
                    s.read = indataProgress();
                    break;
                }
                if (b.runs.size() == b.count) b.runs.emplace_back();
                BatchRun& run = b.runs[b.count++];
                std::swap(run.out, channels());  // (the run's texts were emptied when it was written)
                run.values = runValuesOf(reading_);
                run.carriesRoughness = source.carried && anyAccepted_;
                anyAccepted_ = true;
            }
            // (A block of no run holds only the end of INDATA: nobody waits for it.)
            ++s.count;
        }
        progress_ = indataProgress();
        indataStream() = nullptr;
        ended_ = s.end;
        return s.count;
    }

    // Computes the runs of a block, in order, on whichever of the library's
    // threads takes it, with that thread's channels and boundary-layer state.
    void computeBlock(RunBlock& b) {
        // A block left unfinished (a failure) abandons its place, and the
        // block after it gives up.
        RoughnessBoard::Held held(board_, b.place);
        RunRecord record = carried_;
        double left = record.RH;  // the roughness height the run before left
        for (std::size_t i = 0; i < b.count; ++i) {
            BatchRun& run = b.runs[i];
            putRunValues(run.values, record);
            if (run.carriesRoughness) {
                // The run before is the last of the block before, which was
                // taken by a thread before this one (or computed with the
                // series before).
                double given = 0;
                if (i == 0 && !board_.wait(b.place - 1, given, left)) return;
                record.RH = left;
            }
            std::swap(channels(), run.out);
            run.notComputed = !computeBatchRun(record);
            std::swap(channels(), run.out);
            // (A run that cannot be computed leaves the roughness height as
            // it was when the run ended.)
            left = record.RH;
        }
        held.publish(0, left);
    }

    // The writer: the files get the runs of a series in one piece, then the
    // console their lines, up to the run whose files could not be written.
    bool writeSeries(Series& s, const BatchOutput& out) {
        texts_.clear();
        for (std::size_t k = 0; k < s.count; ++k) {
            RunBlock& b = s.blocks[k];
            for (std::size_t i = 0; i < b.count; ++i) {
                texts_.push_back(&b.runs[i].out);
                ++tally_.accepted;
                if (b.runs[i].notComputed) ++tally_.notComputed;
            }
        }
        if (s.end) {
            // The count line, if any, before the closing lines.
            tally_.read = s.read;
            end_.status = endOfBatch(tally_, s.closing.console);
            texts_.push_back(&s.closing);
        }
        if (first_ && !texts_.empty()) {
            // What was written before the first run comes first.
            Channels& c = *texts_.front();
            c.console.insert(0, head_.console);
            c.outdata.insert(0, head_.outdata);
            c.sedout.insert(0, head_.sedout);
            first_ = false;
        }
        lines_.clear();
        for (Channels* c : texts_) lines_.push_back({&c->outdata, &c->sedout});
        const std::size_t written = out.files(lines_);
        const bool failed = written < lines_.size();
        // The console lines of the runs written, and of the run whose files
        // could not be written.
        const std::size_t shown = failed ? written + 1 : texts_.size();
        console_.clear();
        for (std::size_t i = 0; i < shown; ++i) console_ += texts_[i]->console;
        out.console(console_);
        if (failed) {
            end_.writeFailed = true;
            return false;
        }
        for (Channels* c : texts_) {
            // A run keeps the room of an ordinary run's lines, not that of
            // the longest it ever held.
            for (std::string* text : {&c->console, &c->outdata, &c->sedout}) {
                if (text->capacity() > kKeptRoom) std::string().swap(*text);
            }
            c->clear();
        }
        return !s.end;
    }

    std::istream& in_;
    const RunRecord carried_;
    // The reader's.
    RunRecord reading_;
    const unsigned workers_;
    const std::size_t blockRuns_, seriesBlocks_;
    BlockReader blocks_;
    std::istream blockStream_;
    IndataProgress progress_;
    bool anyAccepted_ = false;  // a run was accepted (before: the record's roughness height)
    bool ended_ = false;        // READBCH came to the end of INDATA
    // The computing ones'.
    RoughnessBoard board_;
    std::vector<Series> series_;
    // The writer's.
    Channels head_;  // what was written before the first run
    bool first_ = true;
    BatchTally tally_;
    BatchEnd end_;
    std::vector<Channels*> texts_;
    std::vector<RunLines> lines_;
    std::string console_;
};

}  // namespace

BatchEnd computeRunsInParallel(std::istream& in, const RunRecord& carried, unsigned workers,
                               const BatchOutput& out, bool eachRunAtOnce) {
    Batch batch(in, carried, workers > 0 ? workers : 1, eachRunAtOnce);
    return batch.run(out);
}

}  // namespace shoalrun
