// The library's threads: forEachBlock's blocks (each once, in increasing
// order, failures thrown again), threads kept from call to call, nested and
// concurrent calls, the ordered stream of series and the roughness board.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "shoalrun/compute.h"

namespace {

using shoalrun::forEachBlock;
using shoalrun::RoughnessBoard;
using shoalrun::StreamStages;
using shoalrun::streamInOrder;

// Runs `body` and fails (ending the test program: a thread that waits for
// ever cannot be stopped) when it takes longer than a minute, which only a
// call that waits for a thread that never comes does.
template <class Body>
void withinAMinute(const char* what, Body body) {
    auto done = std::async(std::launch::async, body);
    if (done.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
        std::fprintf(stderr, "%s: still waiting after a minute\n", what);
        std::_Exit(1);
    }
    done.get();
}

TEST(ForEachBlock, CoversEveryRunOnceInBlocksOfTheSizeAsked) {
    struct Case {
        std::size_t n, block;
        unsigned threads;
    };
    // (A block of 0 runs is taken as 1; 0 threads: one per processor.)
    const Case cases[] = {{0, 4, 3}, {1, 4, 3}, {5, 2, 1}, {5, 2, 8}, {1000, 7, 0},
                          {1000, 1, 4}, {64, 0, 16}, {999, 1000, 5}};
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> seen(c.n);
        std::atomic<std::size_t> blocks{0};
        std::atomic<bool> badBlock{false};
        const std::size_t size = c.block == 0 ? 1 : c.block;
        forEachBlock(c.n, c.threads, c.block, [&](std::size_t begin, std::size_t end) {
            // Each block starts at a multiple of the size and is whole but the last.
            if (begin % size != 0 || end <= begin || (end - begin != size && end != c.n)) badBlock = true;
            for (std::size_t i = begin; i < end; ++i) seen[i].fetch_add(1);
            blocks.fetch_add(1);
        });
        EXPECT_FALSE(badBlock.load()) << c.n << " runs in blocks of " << c.block;
        EXPECT_EQ(blocks.load(), (c.n + size - 1) / size) << c.n << " runs in blocks of " << c.block;
        for (std::size_t i = 0; i < c.n; ++i) ASSERT_EQ(seen[i].load(), 1) << "run " << i << " of " << c.n;
    }
}

TEST(ForEachBlock, ABlockMayWaitForTheBlockBeforeIt) {
    // Each block waits until the one before it has ended: this ends only if
    // every block is begun after those before it are (on any number of
    // threads, the waiting ones among them).
    for (unsigned threads : {2u, 5u, 16u}) {
        withinAMinute("blocks waiting for the one before", [threads] {
            RoughnessBoard board;
            constexpr std::size_t kBlocks = 300;
            for (std::size_t k = 0; k < kBlocks; ++k) board.add();
            std::vector<double> chain(kBlocks, -1);
            forEachBlock(kBlocks, threads, 1, [&](std::size_t begin, std::size_t) {
                double given = 0, left = 0;
                if (begin > 0) {
                    ASSERT_TRUE(board.wait(begin - 1, given, left));
                }
                chain[begin] = begin == 0 ? 0 : left + 1;
                board.publish(begin, 0, chain[begin]);
            });
            for (std::size_t k = 0; k < kBlocks; ++k) ASSERT_EQ(chain[k], static_cast<double>(k));
        });
    }
}

TEST(ForEachBlock, TheFirstFailureIsThrownAgainAndTheRestSkipped) {
    std::atomic<std::size_t> begun{0};
    try {
        forEachBlock(10000, 4, 1, [&](std::size_t begin, std::size_t) {
            begun.fetch_add(1);
            if (begin == 3) throw std::runtime_error("block 3 fails");
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "block 3 fails");
    }
    // The blocks after the failure are not begun (a few were, on the other threads).
    EXPECT_LT(begun.load(), 1000u);
    // The threads are whole after it.
    std::atomic<std::size_t> runs{0};
    forEachBlock(1000, 4, 10, [&](std::size_t b, std::size_t e) { runs.fetch_add(e - b); });
    EXPECT_EQ(runs.load(), 1000u);
}

// A number of the thread it is called on, the same for every call on one
// thread and a new one for every thread that ever calls it.
int threadNumber() {
    static std::atomic<int> next{0};
    thread_local const int number = next.fetch_add(1);
    return number;
}

TEST(ForEachBlock, TheThreadsAreKeptFromCallToCall) {
    // 50 calls that each keep 4 threads busy: with threads started per call
    // some 150 would compute; kept ones, no more than there are processors
    // (and the threads earlier tests of this program made the library start).
    std::set<int> threads;
    std::mutex lock;
    for (int call = 0; call < 50; ++call) {
        forEachBlock(40, 4, 1, [&](std::size_t, std::size_t) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            const std::lock_guard<std::mutex> hold(lock);
            threads.insert(threadNumber());
        });
    }
    EXPECT_GE(threads.size(), 2u);  // (helpers did take part)
    EXPECT_LE(threads.size(), std::max(16u, std::thread::hardware_concurrency()) + 1);
}

TEST(ForEachBlock, NestedAndConcurrentCallsEnd) {
    withinAMinute("nested and concurrent calls", [] {
        // Four threads at once, each with calls made from inside the work
        // of its own, all asking for every processor.
        std::vector<std::thread> callers;
        std::atomic<long> total{0};
        for (int t = 0; t < 4; ++t) {
            callers.emplace_back([&] {
                forEachBlock(32, 0, 1, [&](std::size_t, std::size_t) {
                    forEachBlock(100, 0, 3, [&](std::size_t b, std::size_t e) {
                        for (std::size_t i = b; i < e; ++i) total.fetch_add(static_cast<long>(i));
                    });
                });
            });
        }
        for (auto& c : callers) c.join();
        // 4 callers x 32 blocks x (0 + 1 + ... + 99).
        EXPECT_EQ(total.load(), 4L * 32 * 4950);
    });
}

// A stream of numbers 0, 1, 2, ... read in series of varied numbers of
// blocks of varied sizes, squared block by block and written in order.
struct SquaresStream {
    std::size_t total = 0;         // numbers in the input
    std::size_t slots = 3;
    std::size_t readSoFar = 0;
    struct Slot {
        std::vector<std::vector<long>> blocks;
        std::atomic<int> users{0};  // stages using the slot now (never more than one)
    };
    std::vector<Slot> held;
    std::vector<long> written;
    std::atomic<bool> overlap{false};
    std::size_t seriesRead = 0, seriesWritten = 0;

    explicit SquaresStream(std::size_t n, std::size_t s = 3) : total(n), slots(s), held(s) {}

    void enter(Slot& s) {
        if (s.users.fetch_add(1) != 0) overlap = true;
    }
    void leave(Slot& s) { s.users.fetch_sub(1); }

    StreamStages stages() {
        StreamStages st;
        st.read = [this](std::size_t slot) -> std::size_t {
            Slot& s = held[slot];
            enter(s);
            s.blocks.clear();
            // Series k has k % 4 + 1 blocks of k % 5 + 1 numbers.
            const std::size_t k = seriesRead++;
            for (std::size_t b = 0; b < k % 4 + 1 && readSoFar < total; ++b) {
                s.blocks.emplace_back();
                for (std::size_t i = 0; i < k % 5 + 1 && readSoFar < total; ++i)
                    s.blocks.back().push_back(static_cast<long>(readSoFar++));
            }
            leave(s);
            return s.blocks.size();
        };
        st.compute = [this](std::size_t slot, std::size_t block) {
            for (long& v : held[slot].blocks[block]) v *= v;
        };
        st.write = [this](std::size_t slot) {
            Slot& s = held[slot];
            enter(s);
            for (const auto& b : s.blocks) written.insert(written.end(), b.begin(), b.end());
            ++seriesWritten;
            leave(s);
            return true;
        };
        return st;
    }
};

TEST(StreamInOrder, WritesEverySeriesInInputOrder) {
    for (std::size_t n : {0u, 1u, 7u, 10000u}) {
        for (std::size_t slots : {2u, 3u, 5u}) {
            for (unsigned threads : {1u, 3u, 0u}) {
                SquaresStream s(n, slots);
                withinAMinute("a stream", [&] { streamInOrder(s.stages(), threads, slots); });
                ASSERT_EQ(s.written.size(), n);
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_EQ(s.written[i], static_cast<long>(i * i)) << i << " of " << n;
                EXPECT_FALSE(s.overlap.load()) << "a slot read while it was written";
            }
        }
    }
}

TEST(StreamInOrder, StopsOnTheFlagOnAFailedWriteAndOnAFailure) {
    {
        // The flag raised by the third write: nothing is written after it.
        SquaresStream s(100000);
        StreamStages st = s.stages();
        std::atomic<bool> stop{false};
        const auto write = st.write;
        st.write = [&](std::size_t slot) {
            const bool ok = write(slot);
            if (s.seriesWritten == 3) stop = true;
            return ok;
        };
        st.stop = [&] { return stop.load(); };
        withinAMinute("a stream stopped", [&] { streamInOrder(st, 4); });
        EXPECT_EQ(s.seriesWritten, 3u);
        EXPECT_LT(s.seriesRead, 10u);  // (the reader runs at most a few series ahead)
    }
    {
        // A write that fails ends the stream there.
        SquaresStream s(100000);
        StreamStages st = s.stages();
        const auto write = st.write;
        st.write = [&](std::size_t slot) { return write(slot) && s.seriesWritten < 5; };
        withinAMinute("a stream whose write fails", [&] { streamInOrder(st, 4); });
        EXPECT_EQ(s.seriesWritten, 5u);
    }
    // A stage that throws: the exception comes back to the caller, once the
    // stages have stopped, and nothing is written after it.
    for (int stage = 0; stage < 3; ++stage) {
        SquaresStream s(100000);
        StreamStages st = s.stages();
        const auto read = st.read;
        const auto compute = st.compute;
        const auto write = st.write;
        if (stage == 0)
            st.read = [&](std::size_t slot) {
                if (s.seriesRead == 6) throw std::runtime_error("read fails");
                return read(slot);
            };
        if (stage == 1)
            st.compute = [&](std::size_t slot, std::size_t block) {
                if (s.held[slot].blocks[block].front() >= 500) throw std::runtime_error("compute fails");
                compute(slot, block);
            };
        if (stage == 2)
            st.write = [&](std::size_t slot) {
                if (s.seriesWritten == 6) throw std::runtime_error("write fails");
                return write(slot);
            };
        try {
            withinAMinute("a stream that fails", [&] { streamInOrder(st, 3); });
            ADD_FAILURE() << "no exception from stage " << stage;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), stage == 0 ? "read fails" : stage == 1 ? "compute fails" : "write fails");
        }
        // What was written is the start of the squares.
        EXPECT_LT(s.written.size(), 1000u) << "stage " << stage;
        for (std::size_t i = 0; i < s.written.size(); ++i) ASSERT_EQ(s.written[i], static_cast<long>(i * i));
    }
}

TEST(StreamInOrder, ABlockMayWaitForAnyBlockBeforeIt) {
    // Every block of every series waits for the block before it on the
    // board (across series as well) and passes on one more: the chain ends,
    // and ends with the number of blocks.
    RoughnessBoard board;
    constexpr std::size_t kSeries = 200;
    std::vector<std::vector<std::size_t>> places(3);
    std::size_t series = 0, blocks = 0;
    double last = -1;
    StreamStages st;
    st.read = [&](std::size_t slot) -> std::size_t {
        if (series == kSeries) return 0;
        places[slot].assign(series % 7 + 1, 0);
        for (auto& p : places[slot]) p = board.add();
        ++series;
        return places[slot].size();
    };
    st.compute = [&](std::size_t slot, std::size_t block) {
        const std::size_t place = places[slot][block];
        double given = 0, left = -1;
        if (place > 0) {
            ASSERT_TRUE(board.wait(place - 1, given, left));
        }
        board.publish(place, 0, left + 1);
    };
    st.write = [&](std::size_t slot) {
        blocks += places[slot].size();
        double given = 0;
        EXPECT_TRUE(board.wait(places[slot].back(), given, last));
        return true;
    };
    withinAMinute("blocks waiting across series", [&] { streamInOrder(st, 6); });
    EXPECT_EQ(last + 1, static_cast<double>(blocks));
    // 200 series of 1 to 7 blocks: 28 blocks every 7 series, and 1 to 4 for the last 4.
    EXPECT_EQ(blocks, 28u * 28 + 1 + 2 + 3 + 4);
}

TEST(RoughnessBoard, AnAbandonedBlockGivesUpItsWaiters) {
    RoughnessBoard board;
    const std::size_t a = board.add(), b = board.add();
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 1u);
    double given = 0, left = 0;
    auto waiter = std::async(std::launch::async, [&] { return board.wait(b, given, left); });
    board.abandon(b);
    EXPECT_FALSE(waiter.get());
    board.publish(a, 0.25, 0.5);
    EXPECT_TRUE(board.wait(a, given, left));
    EXPECT_EQ(given, 0.25);
    EXPECT_EQ(left, 0.5);
    // (Abandoning a block that published keeps what it published.)
    board.abandon(a);
    EXPECT_TRUE(board.wait(a, given, left));
}

}  // namespace
