#include "batch.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "shrbat.h"
#include "steps.h"
#include "units.h"

namespace shr {

unsigned batchWorkers() {
    unsigned cpus = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = static_cast<unsigned>(CPU_COUNT(&set));
    if (cpus == 0) cpus = std::thread::hardware_concurrency();
    if (cpus == 0) cpus = 1;
    // From three processors on, the reader and the writer (whose writes take
    // a third of a mixed batch's time) keep one processor to themselves.
    return cpus >= 3 ? cpus - 1 : cpus;
}

namespace {

// One run of the batch on its way from the reader to the writer.
struct Slot {
    RunRecord record;      // the run as READBCH accepted it
    Channels out;          // READBCH's lines for it, then the run's own lines
    bool isRun = true;     // false: the end of INDATA (out holds the closing lines)
    bool stopped = false;  // the run stopped the program
    int stopStatus = 0;
    bool done = false;     // computed (guarded by the batch's mutex)
};

// A roughness height no INDATA line is expected to hold. The reader offers it
// as the value carried into the next run; when READBCH hands it back, the run
// may have left the roughness height null and needs the true carried value.
constexpr double kRoughnessProbe = std::numeric_limits<double>::max();

// Characters of output a written slot keeps room for (a report section is
// 3 to 8 thousand).
constexpr std::size_t kKeptRoom = 16384;

// Runs handed from the reader to the workers at a time.
constexpr std::size_t kGroup = 16;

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
        return start_ + (gptr() - eback());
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
        : in_(in), carried_(carried), workers_(workers), window_(16 * workers + 4 * kGroup) {}

    BatchEnd run(const BatchOutput& out) {
        std::thread reader([this] { readRuns(); });
        std::vector<std::thread> pool;
        for (unsigned i = 0; i < workers_; ++i) pool.emplace_back([this] { computeRuns(); });
        BatchEnd end = writeRuns(out);
        {
            std::lock_guard<std::mutex> lock(m_);
            abort_ = true;
        }
        room_.notify_all();
        work_.notify_all();
        reader.join();
        for (auto& t : pool) t.join();
        return end;
    }

private:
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
        unit3() = &in;
        RunRecord r = carried_;
        RunRecord previous;
        bool havePrevious = false;
        std::vector<std::unique_ptr<Slot>> pending;
        std::vector<std::unique_ptr<Slot>> spare;  // written slots to use again
        for (;;) {
            if (abort_) break;
            // Where this run's values begin, to read them once more if needed.
            std::streambuf* sb = in.rdbuf();
            const std::streampos start = sb->pubseekoff(0, std::ios::cur, std::ios::in);
            const std::ios::iostate startState = in.rdstate();
            const RunRecord before = r;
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
                    RunRecord copy = previous;
                    Channels saved;
                    std::swap(saved, channels());
                    bool stops = false;
                    try {
                        computeRun(copy);
                    } catch (const ProgramStop&) {
                        stops = true;
                    }
                    std::swap(saved, channels());
                    // The previous run stops the program: nothing is read after it.
                    if (stops) break;
                    carriedRH = copy.RH;
                }
                r = before;
                r.RH = carriedRH;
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
            std::unique_ptr<Slot> slot;
            if (spare.empty()) {
                slot = std::make_unique<Slot>();
            } else {
                slot = std::move(spare.back());
                spare.pop_back();
            }
            std::swap(slot->out, channels());
            if (!got) {
                slot->isRun = false;
                slot->done = true;
                pending.push_back(std::move(slot));
                break;
            }
            slot->record = r;
            previous = r;
            havePrevious = true;
            pending.push_back(std::move(slot));
            // Runs are handed to the workers a few at a time, so that the
            // reader seldom has to wake one.
            if (pending.size() >= kGroup) push(pending, spare);
        }
        push(pending, spare);
        {
            std::lock_guard<std::mutex> lock(m_);
            readerDone_ = true;
        }
        work_.notify_all();
    }

    static bool callREADBCH(RunRecord& r) {
        return READBCH(r.IRUN, r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR, r.D50, r.RH, r.F,
                       r.RHOS, r.RHOW, r.IP1, r.IP2);
    }

    // Hands the pending runs to the workers and takes back written slots, so
    // that the memory of a batch stays that of its window.
    void push(std::vector<std::unique_ptr<Slot>>& pending,
              std::vector<std::unique_ptr<Slot>>& spare) {
        if (pending.empty()) return;
        bool wake = false;
        {
            std::unique_lock<std::mutex> lock(m_);
            if (slots_.size() >= window_) {
                // Full: wait until the writer has taken half of the window,
                // so that reader and writer seldom wake each other.
                readerWaiting_ = true;
                room_.wait(lock, [&] { return abort_ || slots_.size() <= window_ / 2; });
                readerWaiting_ = false;
            }
            if (abort_) return;
            for (auto& slot : pending) slots_.push_back(std::move(slot));
            while (spare.size() < kGroup && !written_.empty()) {
                spare.push_back(std::move(written_.back()));
                written_.pop_back();
            }
            wake = idle_ > 0;
        }
        pending.clear();
        // One idle worker is woken; it wakes the next if work is left.
        if (wake) work_.notify_one();
    }

    // A worker: takes the next run that nobody computes yet, computes it with
    // its own channels and boundary-layer state, and marks it done.
    void computeRuns() {
        for (;;) {
            Slot* slot = nullptr;
            bool isRun = false;
            bool wakeAnother = false;
            {
                std::unique_lock<std::mutex> lock(m_);
                ++idle_;
                work_.wait(lock, [&] {
                    return abort_ || next_ < first_ + slots_.size() || readerDone_;
                });
                --idle_;
                if (abort_) return;
                // The end of INDATA is done when read: it may be written
                // before a worker has passed it.
                if (next_ < first_) next_ = first_;
                if (next_ >= first_ + slots_.size()) {
                    if (readerDone_) return;
                    continue;
                }
                slot = slots_[next_ - first_].get();
                // The end-of-input slot is done when read, so the writer may
                // release it at any moment: look at it only under the lock.
                isRun = slot->isRun;
                ++next_;
                wakeAnother = idle_ > 0 && next_ < first_ + slots_.size();
            }
            if (wakeAnother) work_.notify_one();
            if (!isRun) continue;
            std::swap(channels(), slot->out);
            try {
                computeRun(slot->record);
            } catch (const ProgramStop& stop) {
                slot->stopped = true;
                slot->stopStatus = stop.status;
            }
            std::swap(channels(), slot->out);
            bool wakeWriter = false;
            {
                std::lock_guard<std::mutex> lock(m_);
                slot->done = true;
                wakeWriter = writerWaiting_ && slots_.front().get() == slot &&
                             (readerDone_ || slots_.size() >= window_ / 2);
            }
            if (wakeWriter) done_.notify_one();
        }
    }

    // The writer: writes every run that is done, in input order, and the
    // console lines of those it could write.
    BatchEnd writeRuns(const BatchOutput& out) {
        BatchEnd end;
        std::vector<std::unique_ptr<Slot>> ready;
        Channels head;  // what was written before the first run
        std::swap(head, channels());
        bool first = true;
        bool wakeReader = false;
        for (;;) {
            ready.clear();
            {
                std::unique_lock<std::mutex> lock(m_);
                if (readerDone_ && slots_.empty()) return end;  // the reader stopped early
                while (!slots_.empty() && slots_.front()->done) {
                    ready.push_back(std::move(slots_.front()));
                    slots_.pop_front();
                    ++first_;
                }
                wakeReader = readerWaiting_ && slots_.size() <= window_ / 2;
            }
            if (wakeReader) room_.notify_one();
            if (ready.empty()) {
                // Nothing to write: the writer looks again a little later, or
                // when the first run is done and the window is half full (the
                // reader must not wait for it). Waking it for every finished
                // run would cost more than the run's report takes to write.
                std::unique_lock<std::mutex> lock(m_);
                writerWaiting_ = true;
                done_.wait_for(lock, std::chrono::microseconds(200), [&] {
                    return abort_ || (!slots_.empty() && slots_.front()->done);
                });
                writerWaiting_ = false;
                continue;
            }
            std::string console;
            bool last = false;
            bool failed = false;
            for (const auto& s : ready) {
                if (first) {
                    s->out.console.insert(0, head.console);
                    s->out.outdata.insert(0, head.outdata);
                    s->out.sedout.insert(0, head.sedout);
                    first = false;
                }
                console += s->out.console;
                if (!out.files(s->out.outdata, s->out.sedout)) {
                    failed = true;
                    break;
                }
                if (s->stopped) end.status = s->stopStatus;
                if (s->stopped || !s->isRun) {
                    last = true;
                    break;
                }
            }
            out.console(console);
            if (failed) {
                end.writeFailed = true;
                return end;
            }
            if (last) return end;
            for (auto& s : ready) {
                // A slot keeps the room of an ordinary run's lines, not that
                // of the longest it ever held.
                for (std::string* text : {&s->out.console, &s->out.outdata, &s->out.sedout}) {
                    if (text->capacity() > kKeptRoom) std::string().swap(*text);
                }
                s->out.clear();
                s->isRun = true;
                s->stopped = false;
                s->stopStatus = 0;
                s->done = false;
            }
            std::lock_guard<std::mutex> lock(m_);
            for (auto& s : ready) {
                if (written_.size() < window_) written_.push_back(std::move(s));
            }
        }
    }

    std::istream& in_;
    const RunRecord carried_;
    const unsigned workers_;
    const std::size_t window_;  // runs read but not yet written, at most

    std::mutex m_;
    std::condition_variable room_;  // the reader may add a run
    std::condition_variable work_;  // a run waits for a worker
    std::condition_variable done_;  // the first run is done
    std::deque<std::unique_ptr<Slot>> slots_;  // read, not yet written, in input order
    std::vector<std::unique_ptr<Slot>> written_;  // written, for the reader to use again
    std::size_t first_ = 0;  // sequence number of slots_.front()
    std::size_t next_ = 0;   // sequence number of the next run to compute
    bool readerDone_ = false;
    std::atomic<bool> abort_{false};
    bool readerWaiting_ = false;  // the reader waits for room
    bool writerWaiting_ = false;  // the writer waits for the first run
    unsigned idle_ = 0;           // workers waiting for a run
};

}  // namespace

BatchEnd computeRunsInParallel(std::istream& in, const RunRecord& carried, unsigned workers,
                               const BatchOutput& out) {
    Batch batch(in, carried, workers > 0 ? workers : 1);
    return batch.run(out);
}

}  // namespace shr
