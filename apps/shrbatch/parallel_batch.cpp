#include "parallel_batch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform.h"
#include "shrbat.h"
#include "steps.h"
#include "channels.h"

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

// The fields READBCH sets: all a worker takes from the reader. (A run reads
// no other field of the record before it assigns it, except the cohesive
// parameters, which every worker's record holds from the start.)
struct RunValues {
    INT IRUN = 0;
    double D = 0, U = 0, Z = 0, DIR = 0, WHT = 0, PER = 0, WDIR = 0, D50 = 0, RH = 0, F = 0,
           RHOS = 0, RHOW = 0;
    INT IP1 = 0, IP2 = 0;

    explicit RunValues(const RunRecord& r = RunRecord())
        : IRUN(r.IRUN), D(r.D), U(r.U), Z(r.Z), DIR(r.DIR), WHT(r.WHT), PER(r.PER), WDIR(r.WDIR),
          D50(r.D50), RH(r.RH), F(r.F), RHOS(r.RHOS), RHOW(r.RHOW), IP1(r.IP1), IP2(r.IP2) {}
    void putInto(RunRecord& r) const {
        r.IRUN = IRUN;
        r.D = D;
        r.U = U;
        r.Z = Z;
        r.DIR = DIR;
        r.WHT = WHT;
        r.PER = PER;
        r.WDIR = WDIR;
        r.D50 = D50;
        r.RH = RH;
        r.F = F;
        r.RHOS = RHOS;
        r.RHOW = RHOW;
        r.IP1 = IP1;
        r.IP2 = IP2;
    }
};

// One run of the batch on its way from the reader to the writer.
struct alignas(64) Slot {  // (its own cache lines: neighbouring runs go to different workers)
    RunValues values;      // the run as READBCH accepted it
    Channels out;          // READBCH's lines for it, then the run's own lines
    bool isRun = true;     // false: the end of INDATA (out holds the closing lines)
    bool notComputed = false;  // the run met a case the model cannot compute
    IndataProgress read;   // the end of INDATA: what READBCH took from it
    std::atomic<bool> done{false};  // computed (the end of INDATA: when read)
};

// Lets a thread wait until another has made progress. The waiting thread
// looks again and again for up to a millisecond (a run takes some tens of
// microseconds, a wake-up by the system some microseconds, many more on a
// virtual machine, and it would fall on the reader, which sets the pace of a
// large batch), then sleeps; the thread that makes progress calls the
// system only when one sleeps.
class Wakeup {
public:
    template <class Ready>
    void wait(const Ready& ready) {
        for (unsigned i = 0; i < kPauses; ++i) {
            if (ready()) return;
            for (int k = 0; k < 8; ++k) pause();
        }
        // Then with the processor left to any other thread that wants it.
        const auto until = std::chrono::steady_clock::now() + kLooking;
        while (std::chrono::steady_clock::now() < until) {
            if (ready()) return;
            std::this_thread::yield();
        }
        std::unique_lock<std::mutex> lock(m_);
        sleepers_.fetch_add(1);
        while (!ready()) cv_.wait(lock);
        sleepers_.fetch_sub(1);
    }
    // Called after the progress is stored (sequentially consistent, as the
    // waiters' looks): a waiter either sees it or is asleep and is woken.
    void notify() {
        if (sleepers_.load() == 0) return;
        std::lock_guard<std::mutex> lock(m_);
        cv_.notify_all();
    }

private:
    static constexpr unsigned kPauses = 50;
    static constexpr std::chrono::microseconds kLooking{1000};
    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::atomic<int> sleepers_{0};
};

// Runs the reader reads before it makes them visible to the workers.
constexpr std::size_t kPublished = 8;

// How often the writer looks for finished runs while there are none.
constexpr std::chrono::microseconds kWriterLooks{20};

// A roughness height no INDATA line is expected to hold. The reader offers it
// as the value carried into the next run; when READBCH hands it back, the run
// may have left the roughness height null and needs the true carried value.
constexpr double kRoughnessProbe = std::numeric_limits<double>::max();

// Characters of output a written slot keeps room for (a report section is
// 3 to 8 thousand).
constexpr std::size_t kKeptRoom = 16384;

// INDATA in large blocks from the driver's stream, with the position of every
// character known without asking the system for it: the reader notes where
// each run begins.
class BlockReader : public std::streambuf {
public:
    BlockReader(std::streambuf& source, std::streampos start) : source_(source), start_(start) {
        setg(buffer_, buffer_, buffer_);
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        start_ += egptr() - eback();
        const std::streamsize n = source_.sgetn(buffer_, sizeof buffer_);
        setg(buffer_, buffer_, buffer_ + (n > 0 ? n : 0));
        return n > 0 ? traits_type::to_int_type(*gptr()) : traits_type::eof();
    }
    pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode) override {
        if (off != 0 || dir != std::ios::cur) return pos_type(off_type(-1));
        return start_ + std::streamoff(gptr() - eback());
    }
    pos_type seekpos(pos_type pos, std::ios::openmode) override {
        const off_type into = off_type(pos) - off_type(start_);
        if (into >= 0 && into <= egptr() - eback()) {
            setg(eback(), eback() + into, egptr());
            return pos;
        }
        if (source_.pubseekpos(pos, std::ios::in) != pos) return pos_type(off_type(-1));
        start_ = pos;
        setg(buffer_, buffer_, buffer_);
        return pos;
    }

private:
    std::streambuf& source_;
    std::streampos start_;  // position of eback() in the file
    char buffer_[1 << 16];
};

class Batch {
public:
    Batch(std::istream& in, const RunRecord& carried, unsigned workers)
        : in_(in), carried_(carried), workers_(workers), ring_(64 * workers + 64) {}

    BatchEnd run(const BatchOutput& out) {
        std::thread reader;
        std::vector<std::thread> pool;
        {
            // Only the writer takes a termination signal, between two writes.
            const platform::TerminationSignalsHeld hold;
            reader = std::thread([this] { readRuns(); });
            for (unsigned i = 0; i < workers_; ++i) pool.emplace_back([this] { computeRuns(); });
        }
        BatchEnd end = writeRuns(out);
        abort_.store(true);
        roomFree_.notify();
        runRead_.notify();
        reader.join();
        for (auto& t : pool) t.join();
        return end;
    }

private:
    Slot& slot(std::size_t seq) { return ring_[seq % ring_.size()]; }

    // The reader: READBCH on a record of its own that holds the values a
    // null value of INDATA keeps. The steps rewrite one of them, the
    // roughness height (the friction step may replace it), so a null
    // roughness height takes the previous run's value after its friction
    // step: the reader then computes that run once more on a copy to learn it.
    void readRuns() {
        BlockReader blocks(*in_.rdbuf(), in_.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
        std::istream blockStream(&blocks);
        blockStream.clear(in_.rdstate());
        readRuns(blockStream);
        // A read error of INDATA is the driver's to report.
        if (blockStream.bad()) in_.setstate(std::ios::badbit);
    }

    void readRuns(std::istream& in) {
        indataStream() = &in;
        indataProgress() = IndataProgress{};
        RunRecord r = carried_;
        RunRecord previous;
        bool havePrevious = false;
        std::size_t read = 0;  // runs read (filled_: runs the workers may see)
        for (;;) {
            if (abort_.load()) break;
            // Where this run's values begin, to read them once more if needed.
            std::streambuf* sb = in.rdbuf();
            const std::streampos start = sb->pubseekoff(0, std::ios::cur, std::ios::in);
            const std::ios::iostate startState = in.rdstate();
            const RunRecord before = r;
            const IndataProgress progressBefore = indataProgress();
            channels().clear();
            r.RH = kRoughnessProbe;
            bool got = callREADBCH(r);
            // Without console lines no run was rejected (READBCH writes every
            // rejection to the console), so the only run READBCH looked at
            // with the carried values is the accepted one; if its roughness
            // height is not the probe, it gave its own.
            const bool exact = channels().console.empty() && got && r.RH != kRoughnessProbe;
            if (!exact) {
                double carriedRH = carried_.RH;
                if (havePrevious) {
                    publish(read);  // the runs read so far wait for no computation here
                    // (A run that cannot be computed leaves the roughness
                    // height as it was when the run ended.)
                    RunRecord copy = previous;
                    Channels saved;
                    std::swap(saved, channels());
                    computeBatchRun(copy);
                    std::swap(saved, channels());
                    carriedRH = copy.RH;
                }
                r = before;
                r.RH = carriedRH;
                indataProgress() = progressBefore;
                in.clear(startState);
                if (start == std::streampos(std::streamoff(-1)) ||
                    sb->pubseekpos(start, std::ios::in) != start) {
                    // An input that cannot go back: give up on it here, as a
                    // read error would.
                    in.setstate(std::ios::badbit);
                }
                channels().clear();
                got = callREADBCH(r);
            }
            // Into the ring: the slot of this run once the writer is done
            // with the run it held before.
            const std::size_t seq = read;
            if (seq >= written_.load() + ring_.size()) publish(read);  // before a wait
            if (!waitForRoom(seq)) break;
            Slot& s = slot(seq);
            std::swap(s.out, channels());
            if (!got) {
                s.isRun = false;
                s.read = indataProgress();
                s.done.store(true);
                ++read;
                break;
            }
            s.values = RunValues(r);
            previous = r;
            havePrevious = true;
            // Runs are made visible a few at a time: each time costs the
            // reader a store that every waiting worker's look has to give up.
            if (++read - filled_.load() >= kPublished) publish(read);
        }
        publish(read);
        readerDone_.store(true);
        runRead_.notify();
    }

    static bool callREADBCH(RunRecord& r) {
        return READBCH(r.IRUN, r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR, r.D50, r.RH, r.F,
                       r.RHOS, r.RHOW, r.IP1, r.IP2);
    }

    // Waits for the ring slot of run `seq` to be free (written, or never
    // used); false when the batch is over.
    bool waitForRoom(std::size_t seq) {
        roomFree_.wait([&] { return abort_.load() || seq < written_.load() + ring_.size(); });
        return !abort_.load();
    }

    // Makes the first `read` runs (their slots filled) visible to the workers
    // and the writer.
    void publish(std::size_t read) {
        if (read == filled_.load()) return;
        filled_.store(read);
        runRead_.notify();
    }

    // A worker: takes the next run that nobody computes yet, computes it with
    // its own channels and boundary-layer state, and marks it done.
    void computeRuns() {
        RunRecord record = carried_;  // the worker's own, run after run
        for (;;) {
            const std::size_t seq = claimed_.fetch_add(1);
            runRead_.wait([&] { return abort_.load() || readerDone_.load() || seq < filled_.load(); });
            if (abort_.load() || seq >= filled_.load()) return;  // the batch is over
            Slot& s = slot(seq);
            // The end of INDATA is done when read: it may be written before
            // a worker has looked at it, but its slot is not used again.
            if (!s.isRun) return;
            std::swap(channels(), s.out);
            s.values.putInto(record);
            s.notComputed = !computeBatchRun(record);
            std::swap(channels(), s.out);
            s.done.store(true);
        }
    }

    // The writer: writes every run that is done, in input order (the runs
    // done by then in one piece), and the console lines of those it could
    // write.
    BatchEnd writeRuns(const BatchOutput& out) {
        BatchEnd end;
        BatchTally tally;
        Channels head;  // what was written before the first run
        std::swap(head, channels());
        bool first = true;
        std::vector<RunLines> lines;
        std::string console;
        for (std::size_t next = 0;;) {
            // The next run: done, or the reader ended before it.
            // The writer looks every little while rather than being woken:
            // a wake-up for every run done would cost the workers more than
            // the writing does.
            bool over = false;
            auto ready = [&] {
                if (next < filled_.load()) return slot(next).done.load();
                over = readerDone_.load() && next >= filled_.load();
                return over;
            };
            while (!ready()) std::this_thread::sleep_for(kWriterLooks);
            if (over) return end;
            // It and the runs done after it, up to the end of INDATA.
            lines.clear();
            console.clear();
            bool last = false;
            std::size_t n = 0;
            const std::size_t filled = filled_.load();
            while (next + n < filled && n < ring_.size() && slot(next + n).done.load()) {
                Slot& s = slot(next + n);
                if (first) {
                    s.out.console.insert(0, head.console);
                    s.out.outdata.insert(0, head.outdata);
                    s.out.sedout.insert(0, head.sedout);
                    first = false;
                }
                lines.push_back({&s.out.outdata, &s.out.sedout});
                ++n;
                if (!s.isRun) {
                    // The count line, if any, before the closing lines.
                    tally.read = s.read;
                    end.status = endOfBatch(tally, s.out.console);
                    last = true;
                    break;
                }
                ++tally.accepted;
                if (s.notComputed) ++tally.notComputed;
            }
            const std::size_t written = out.files(lines);
            const bool failed = written < lines.size();
            // The console lines of the runs written, and of the run whose
            // files could not be written.
            const std::size_t shown = failed ? written + 1 : n;
            for (std::size_t i = 0; i < shown; ++i) console += slot(next + i).out.console;
            out.console(console);
            if (failed) {
                end.writeFailed = true;
                return end;
            }
            if (last) return end;
            for (std::size_t i = 0; i < n; ++i) {
                Slot& s = slot(next + i);
                // A slot keeps the room of an ordinary run's lines, not that
                // of the longest it ever held.
                for (std::string* text : {&s.out.console, &s.out.outdata, &s.out.sedout}) {
                    if (text->capacity() > kKeptRoom) std::string().swap(*text);
                }
                s.out.clear();
                s.isRun = true;
                s.notComputed = false;
                s.done.store(false);
            }
            next += n;
            written_.store(next);
            roomFree_.notify();
        }
    }

    std::istream& in_;
    const RunRecord carried_;
    const unsigned workers_;
    // The runs read and not yet written, at most ring_.size(): run k in
    // slot k modulo the size.
    std::vector<Slot> ring_;

    // Each counter on a cache line of its own: the reader stores filled_
    // for every run while the workers look at it and take runs from
    // claimed_.
    alignas(64) std::atomic<std::size_t> filled_{0};   // runs read (their slots filled)
    alignas(64) std::atomic<std::size_t> claimed_{0};  // runs taken by a worker
    alignas(64) std::atomic<std::size_t> written_{0};  // runs written (their slots free)
    alignas(64) char pad_[1] = {};
    std::atomic<bool> readerDone_{false};  // the reader read its last run
    std::atomic<bool> abort_{false};       // the writer has ended the batch
    Wakeup runRead_;   // workers wait for a run to compute
    Wakeup roomFree_;  // the reader waits for a free slot
};

}  // namespace

BatchEnd computeRunsInParallel(std::istream& in, const RunRecord& carried, unsigned workers,
                               const BatchOutput& out) {
    Batch batch(in, carried, workers > 0 ? workers : 1);
    return batch.run(out);
}

}  // namespace shoalrun
