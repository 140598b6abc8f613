// The library's threads: started on first use and kept, lent to the calls
// of forEachBlock that want helpers and given whole to the stages of a
// stream (streamInOrder), so that a program computing series after series
// starts no thread per series.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "shoalrun/compute.h"

namespace shoalrun {

namespace {

unsigned processors() { return std::max(1u, std::thread::hardware_concurrency()); }

// One call of forEachBlock: its blocks, taken in increasing order by the
// caller and by the helpers that join it.
struct SharedBlocks {
    std::size_t n = 0, block = 1, blocks = 0;
    const std::function<void(std::size_t, std::size_t)>* work = nullptr;
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    // Under the pool's lock: helpers it may still take, helpers working on
    // it now, and the caller's wait for the last of them.
    unsigned wanted = 0;
    unsigned working = 0;
    std::condition_variable helpersDone;

    void workBlocks() {
        for (std::size_t b; (b = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
            try {
                (*work)(b * block, std::min(n, (b + 1) * block));
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) failure = std::current_exception();
                next.store(blocks, std::memory_order_relaxed);
            }
        }
    }
};

class Pool {
public:
    // Never destroyed: its threads wait for work until the program ends,
    // and the program may end from any of them. The child of a fork, where
    // none of them is, gets a new one (the old one's lock may have been held
    // by one of them at the fork: it is never touched again).
    static Pool& instance() {
        Pool* pool = current().load(std::memory_order_acquire);
        if (pool != nullptr) return *pool;
        static Pool* const first = new Pool;
        Pool* expected = nullptr;
        current().compare_exchange_strong(expected, first, std::memory_order_acq_rel);
        return *current().load(std::memory_order_acquire);
    }
    static void replaceAfterFork() { current().store(new Pool, std::memory_order_release); }

    void start(unsigned count) {
        const std::lock_guard<std::mutex> hold(lock_);
        grow(count);
    }

    // Offers `job` to up to `helpers` of the threads that have nothing to
    // do (starting threads up to that many, besides those running stages).
    void lend(SharedBlocks& job, unsigned helpers) {
        const std::lock_guard<std::mutex> hold(lock_);
        grow(helpers + staged_);
        job.wanted = std::min(helpers, unclaimed());
        if (job.wanted == 0) return;
        offered_.push_back(&job);
        if (job.wanted >= idle_)
            wake_.notify_all();
        else
            for (unsigned i = 0; i < job.wanted; ++i) wake_.notify_one();
    }

    // Once the caller has found no block left: no helper joins `job` any
    // more, and the caller waits for those that did.
    void recall(SharedBlocks& job) {
        std::unique_lock<std::mutex> hold(lock_);
        const auto at = std::find(offered_.begin(), offered_.end(), &job);
        if (at != offered_.end()) offered_.erase(at);
        job.wanted = 0;
        job.helpersDone.wait(hold, [&] { return job.working == 0; });
    }

    // Runs `task` on a thread of its own, started where none has nothing
    // to do. `task` must not throw.
    void launch(std::function<void()> task) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (unclaimed() == 0) grow(threads_ + 1);
        if (unclaimed() == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                                      "no thread can be started");
        tasks_.push_back(std::move(task));
        ++staged_;
        wake_.notify_one();
    }

private:
    Pool() = default;

    static std::atomic<Pool*>& current() {
        static std::atomic<Pool*> pool{nullptr};
        return pool;
    }

    // Threads with nothing to do that no task or offer has claimed yet.
    unsigned unclaimed() const {
        std::size_t claimed = tasks_.size();
        for (const SharedBlocks* job : offered_) claimed += job->wanted;
        return idle_ > claimed ? static_cast<unsigned>(idle_ - claimed) : 0;
    }

    // Starts threads until there are `count` (fewer where the system gives
    // no more: the calls then have fewer helpers).
    void grow(unsigned count) {
        while (threads_ < count) {
            try {
                std::thread(&Pool::serve, this).detach();
            } catch (const std::system_error&) {
                return;
            }
            ++threads_;
            ++idle_;  // (from its start: it looks for work before it waits)
        }
    }

    void serve() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            if (!tasks_.empty()) {
                std::function<void()> task = std::move(tasks_.front());
                tasks_.pop_front();
                --idle_;
                hold.unlock();
                task();
                task = nullptr;
                hold.lock();
                --staged_;
                ++idle_;
                continue;
            }
            if (!offered_.empty()) {
                SharedBlocks* job = offered_.front();
                if (--job->wanted == 0) offered_.pop_front();
                ++job->working;
                --idle_;
                hold.unlock();
                job->workBlocks();
                hold.lock();
                ++idle_;
                // (The caller may return once this is seen: the job is not
                // touched after.)
                if (--job->working == 0) job->helpersDone.notify_all();
                continue;
            }
            wake_.wait(hold);
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;  // stages not yet begun
    std::deque<SharedBlocks*> offered_;        // calls that still take helpers
    unsigned threads_ = 0;                     // threads started
    unsigned idle_ = 0;                        // threads with nothing to do
    unsigned staged_ = 0;                      // threads given to stages (or about to be)
};

// How long a stage of a stream looks for the stage before it to be ready
// before it sleeps: a series is read, computed or written in some tenths of
// a millisecond, and a thread woken by the system on another processor
// takes tens of microseconds on some machines, paid by the thread that
// wakes it, most often the writer, which sets the pace of a large stream.
constexpr std::chrono::microseconds kLooking{200};

template <class Ready>
void lookFor(const Ready& ready) {
    const auto until = std::chrono::steady_clock::now() + kLooking;
    while (!ready() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

// Waits on `cv` under `hold` (held) until ready(), which may be called
// without the lock; looks for a while first, with the lock left to others.
template <class Ready>
void awaitReady(std::unique_lock<std::mutex>& hold, std::condition_variable& cv, const Ready& ready) {
    if (ready()) return;
    hold.unlock();
    lookFor(ready);
    hold.lock();
    cv.wait(hold, ready);
}

}  // namespace

void forgetThreadsAfterFork() { Pool::replaceAfterFork(); }

void startThreads(unsigned count) { Pool::instance().start(count == 0 ? processors() : count); }

void forEachBlock(std::size_t n, unsigned threads, std::size_t block,
                  const std::function<void(std::size_t, std::size_t)>& work) {
    SharedBlocks job;
    job.n = n;
    job.block = block == 0 ? 1 : block;
    job.blocks = (n + job.block - 1) / job.block;
    job.work = &work;
    if (threads == 0) threads = processors();
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(job.blocks, 1)));
    if (threads > 1) Pool::instance().lend(job, threads - 1);
    job.workBlocks();
    if (threads > 1) Pool::instance().recall(job);
    if (job.failure) std::rethrow_exception(job.failure);
}

void streamInOrder(const StreamStages& stages, unsigned threads, std::size_t slots) {
    if (slots < 2) slots = 2;
    if (threads == 0) threads = processors();
    // How far each stage has come, in series.
    struct Progress {
        std::mutex lock;
        // The reader waits for a slot written, the computing threads for a
        // series read, the writer for one computed (and for the stages' end).
        std::condition_variable slotWritten, seriesRead, seriesComputed;
        // (Looked at without the lock too, while a stage looks for a while
        // before it sleeps; changed under it.)
        std::atomic<std::size_t> read{0}, computed{0}, written{0};
        std::atomic<bool> readEnd{false}, computeEnd{false};
        std::atomic<bool> over{false};  // a stage ended the stream: the others stop
        unsigned running = 0;   // stages running on the library's threads
        std::exception_ptr failure;
        std::vector<std::size_t> blocks;  // blocks of the series in each slot
        // The computing threads': the series whose blocks are being begun
        // (the first not begun whole) and its next block; each slot's blocks
        // not ended, and whether all have.
        std::size_t taking = 0, nextBlock = 0;
        std::size_t stopLookedAt = 0;  // the series before it had the flag looked at
        std::vector<std::size_t> unfinished;
        std::vector<char> finished;
        // Every stage that waits looks again (under the lock): the stream
        // has ended, or a stage has.
        void wakeAll() {
            slotWritten.notify_all();
            seriesRead.notify_all();
            seriesComputed.notify_all();
        }
    } p;
    p.blocks.assign(slots, 0);
    p.unfinished.assign(slots, 0);
    p.finished.assign(slots, 0);
    auto stopped = [&] { return stages.stop && stages.stop(); };
    auto fail = [&](std::exception_ptr e) {
        const std::lock_guard<std::mutex> hold(p.lock);
        if (!p.failure) p.failure = std::move(e);
        p.over = true;
        p.wakeAll();
    };
    auto readSeries = [&] {
        for (std::size_t k = 0;; ++k) {
            {
                std::unique_lock<std::mutex> hold(p.lock);
                awaitReady(hold, p.slotWritten, [&] { return p.over || k < p.written + slots; });
                if (p.over) return;
            }
            if (stopped()) return;
            const std::size_t blocks = stages.read(k % slots);
            if (blocks == 0) return;
            const std::lock_guard<std::mutex> hold(p.lock);
            p.blocks[k % slots] = blocks;
            p.unfinished[k % slots] = blocks;
            p.read = k + 1;
            p.seriesRead.notify_all();
        }
    };
    // The computing threads take the blocks one at a time in input order,
    // across series: the blocks of a series are begun once those of the
    // series before are all begun (not ended), so that no thread waits for
    // the slowest block of a series before it begins the next.
    auto computeBlocks = [&] {
        for (;;) {
            std::size_t slot = 0, block = 0;
            {
                std::unique_lock<std::mutex> hold(p.lock);
                for (;;) {
                    if (p.over) return;
                    if (p.taking == p.read) {
                        if (p.readEnd) return;
                        const std::size_t seen = p.read;
                        hold.unlock();
                        lookFor([&] { return p.read != seen || p.readEnd || p.over; });
                        hold.lock();
                        if (p.read == seen && !p.readEnd && !p.over) p.seriesRead.wait(hold);
                        continue;
                    }
                    if (p.stopLookedAt <= p.taking) {
                        // The flag, once for each series, before its first block.
                        p.stopLookedAt = p.taking + 1;
                        hold.unlock();
                        const bool stop = stopped();
                        hold.lock();
                        if (stop) {
                            p.over = true;
                            p.wakeAll();
                            return;
                        }
                        continue;
                    }
                    break;
                }
                slot = p.taking % slots;
                block = p.nextBlock++;
                // Every block of it begun: the next series' blocks come next
                // (at once, before the slot may hold another series).
                if (p.nextBlock == p.blocks[slot]) {
                    ++p.taking;
                    p.nextBlock = 0;
                }
            }
            stages.compute(slot, block);
            const std::lock_guard<std::mutex> hold(p.lock);
            // The series whose blocks have all ended, in input order.
            if (--p.unfinished[slot] == 0) {
                p.finished[slot] = true;
                bool more = false;
                while (p.computed < p.read && p.finished[p.computed % slots]) {
                    p.finished[p.computed % slots] = false;
                    ++p.computed;
                    more = true;
                }
                if (more) p.seriesComputed.notify_all();
            }
        }
    };
    auto computeSeries = [&] {
        // Every computing thread stays to the end of the stream (or takes
        // the place of one the pool could not lend).
        forEachBlock(threads, threads, 1, [&](std::size_t, std::size_t) {
            try {
                computeBlocks();
            } catch (...) {
                fail(std::current_exception());
            }
        });
    };
    // Each stage on a thread of its own marks its end, failed or not.
    auto staged = [&p, &fail](auto* stage, std::atomic<bool> Progress::*end) {
        return [&p, &fail, stage, end] {
            try {
                (*stage)();
            } catch (...) {
                fail(std::current_exception());
            }
            const std::lock_guard<std::mutex> hold(p.lock);
            p.*end = true;
            --p.running;
            p.wakeAll();
        };
    };
    auto finish = [&] {
        std::unique_lock<std::mutex> hold(p.lock);
        p.over = true;
        p.wakeAll();
        p.seriesComputed.wait(hold, [&] { return p.running == 0; });
        if (p.failure) std::rethrow_exception(p.failure);
    };
    Pool& pool = Pool::instance();
    // A stage counts as running from before it is handed to a thread, and
    // no more when no thread could be had for it.
    auto launch = [&](auto* stage, std::atomic<bool> Progress::*end) {
        {
            const std::lock_guard<std::mutex> hold(p.lock);
            ++p.running;
        }
        try {
            pool.launch(staged(stage, end));
        } catch (...) {
            const std::lock_guard<std::mutex> hold(p.lock);
            --p.running;
            throw;
        }
    };
    try {
        launch(&readSeries, &Progress::readEnd);
        launch(&computeSeries, &Progress::computeEnd);
        for (std::size_t k = 0;; ++k) {
            {
                std::unique_lock<std::mutex> hold(p.lock);
                awaitReady(hold, p.seriesComputed, [&] { return p.over || k < p.computed || p.computeEnd; });
                if (p.over || k >= p.computed) break;
            }
            if (stopped() || !stages.write(k % slots)) break;
            const std::lock_guard<std::mutex> hold(p.lock);
            p.written = k + 1;
            p.slotWritten.notify_all();
        }
    } catch (...) {
        fail(std::current_exception());
    }
    finish();
}

// The board's places, one per block, kept under one lock.
struct RoughnessBoard::Places {
    enum class State { Pending, Ready, Abandoned };
    struct Place {
        State state = State::Pending;
        double given = 0;
        double left = 0;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Place> places;
};

RoughnessBoard::RoughnessBoard() : places_(std::make_unique<Places>()) {}
RoughnessBoard::~RoughnessBoard() = default;

std::size_t RoughnessBoard::add() {
    const std::lock_guard<std::mutex> hold(places_->lock);
    places_->places.emplace_back();
    return places_->places.size() - 1;
}

void RoughnessBoard::publish(std::size_t place, double given, double left) {
    {
        const std::lock_guard<std::mutex> hold(places_->lock);
        Places::Place& p = places_->places[place];
        p.state = Places::State::Ready;
        p.given = given;
        p.left = left;
    }
    places_->changed.notify_all();
}

void RoughnessBoard::abandon(std::size_t place) {
    {
        const std::lock_guard<std::mutex> hold(places_->lock);
        Places::Place& p = places_->places[place];
        if (p.state == Places::State::Pending) p.state = Places::State::Abandoned;
    }
    places_->changed.notify_all();
}

bool RoughnessBoard::wait(std::size_t place, double& given, double& left) {
    std::unique_lock<std::mutex> hold(places_->lock);
    places_->changed.wait(hold, [&] { return places_->places[place].state != Places::State::Pending; });
    const Places::Place& p = places_->places[place];
    given = p.given;
    left = p.left;
    return p.state == Places::State::Ready;
}

}  // namespace shoalrun
