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
#include "readbch.h"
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

// One run of the batch on its way from the reader to the writer.
struct alignas(64) Slot {  // (its own cache lines: neighbouring runs go to different workers)
    RunInput values;       // the run as READBCH accepted it (all a worker takes from the
                           // reader: a run reads no other field of the record before it
                           // assigns it, but the cohesive parameters, which every
                           // worker's record holds from the start)
    Channels out;          // READBCH's lines for it, then the run's own lines
    bool isRun = true;     // false: the end of INDATA (out holds the closing lines)
    bool notComputed = false;  // the run met a case the model cannot compute
    IndataProgress read;   // the end of INDATA: what READBCH took from it
    std::atomic<bool> done{false};  // computed (the end of INDATA: when read)
    // The roughness height the run's friction step left in its record, which
    // the next run of INDATA keeps where it leaves its own null: set by the
    // worker once the run is computed (the writer does not clear it).
    double roughnessAfter = 0;
    std::atomic<bool> roughnessKnown{false};
    // The run (its place in the batch) whose roughness height this run
    // takes, -1 when the reader gave it (its own, or the record's before
    // the first accepted run).
    std::ptrdiff_t roughnessOf = -1;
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

// Characters of output a written slot keeps room for (a report section is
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
        // Every waiter is woken to see the end: a worker may be asleep
        // waiting for the roughness height of a run that no worker will
        // compute now, the reader for room in the ring.
        abort_.store(true);
        roomFree_.notify();
        runRead_.notify();
        computed_.notify();
        reader.join();
        for (auto& t : pool) t.join();
        return end;
    }

private:
    Slot& slot(std::size_t seq) { return ring_[seq % ring_.size()]; }
    // Runs read and not yet written at most: one slot fewer than the ring
    // has, so that the slot of the run before the oldest one not written
    // (whose roughness height that run may still take) is not used again
    // before that run is done.
    std::size_t inFlight() const { return ring_.size() - 1; }

    // The reader: READBCH on a record of its own that holds the values a
    // null value of INDATA keeps. The steps rewrite one of them, the
    // roughness height (the friction step may replace it), so a run that
    // leaves its roughness height null takes the one its predecessor's
    // friction step left, which the worker of the run takes from the
    // predecessor's slot once that run is computed. READBCH checks such a
    // run with the roughness height its predecessor was given, for which
    // the checks pass as for any the friction step leaves (see readbch.h).
    void readRuns() {
        BlockReader blocks(*in_.rdbuf());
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
        const CarriedRoughness& source = shoalrun::carriedRoughness();
        bool anyAccepted = false;   // a run was accepted (before: the record's roughness height)
        std::size_t previous = 0;   // the place in the batch of the last accepted run
        std::size_t read = 0;       // runs read (filled_: runs the workers may see)
        for (;;) {
            if (abort_.load()) break;
            channels().clear();
            const bool got = callREADBCH(r);
            // Into the ring: the slot of this run once the writer is done
            // with the run it held before.
            const std::size_t seq = read;
            if (seq >= written_.load() + inFlight()) publish(read);  // before a wait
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
            s.values = runValuesOf(r);
            // A null roughness height after an accepted run: the worker
            // takes it from that run.
            s.roughnessOf = source.carried && anyAccepted ? static_cast<std::ptrdiff_t>(previous) : -1;
            s.roughnessKnown.store(false);
            anyAccepted = true;
            previous = seq;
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
        roomFree_.wait([&] { return abort_.load() || seq < written_.load() + inFlight(); });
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
            putRunValues(s.values, record);
            if (s.roughnessOf >= 0) {
                // The roughness height the run before left (that run was
                // taken by a worker before this one).
                Slot& before = slot(static_cast<std::size_t>(s.roughnessOf));
                computed_.wait([&] { return abort_.load() || before.roughnessKnown.load(); });
                if (abort_.load()) return;
                record.RH = before.roughnessAfter;
            }
            s.notComputed = !computeBatchRun(record);
            std::swap(channels(), s.out);
            // (A run that cannot be computed leaves the roughness height as
            // it was when the run ended.)
            s.roughnessAfter = record.RH;
            s.roughnessKnown.store(true);
            computed_.notify();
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
    // The runs read and not yet written, at most inFlight(): run k in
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
    Wakeup computed_;  // workers wait for the roughness height of a run computed
};

}  // namespace

BatchEnd computeRunsInParallel(std::istream& in, const RunRecord& carried, unsigned workers,
                               const BatchOutput& out) {
    Batch batch(in, carried, workers > 0 ? workers : 1);
    return batch.run(out);
}

}  // namespace shoalrun
