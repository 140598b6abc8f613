// Shoalrun: computing runs.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>

#include "shoalrun/run.h"

namespace shoalrun {

// What a computation forms beside the numbers. The default forms everything
// a result holds; a caller that does not read some of it can leave it out,
// and every number of the result stays the same to the last bit.
struct ComputeOptions {
    // Whether the names of the expected bedforms are written into the
    // result's bedforms (waveBedforms, currentBedforms, mixedBedforms, the
    // lines of the report's bedform section). Without them those three
    // texts are empty; the size class, flow kind, dominance and ripple
    // dimensions are there either way. Forming the names is a good part of
    // the time of a run with a current alone.
    bool bedformTexts = true;

    // Faster forms of the arithmetic that change the last digits of some
    // results (off by default: the default keeps every digit of the batch
    // program). Today one: in the Smith suspended-load method the wave part
    // of the concentration profile, (ZA/z)^(PN/2), is taken as the square
    // root of the mean part (ZA/z)^PN instead of a power of its own (about
    // 2 % less time per Smith run). The results of a Smith run then differ
    // from the default by rounding: within 1e-12 of their size (the tests
    // hold them to it; 7e-15 at most on 5 10^4 generated Smith runs); every
    // other run is the same to the bit.
    bool fastForms = false;
};

// Computes one run through the model's steps, as the batch program does for
// a line of INDATA, from a fresh state: no value of another run is read.
// Never throws for a run the model cannot compute: the result's status says
// what became of it.
//   @param[in] input   the run's values
//   @param[in] options what is formed beside the numbers
//   @return every quantity the model computes for it, with status and warnings
RunResult compute(const RunInput& input, const ComputeOptions& options = {});

// The same into `result`, which is overwritten whole (every field as the
// other form returns it); the room of its texts and lists is kept, so that
// a caller computing run after run into the same results makes them once.
//   @param[in]  input   the run's values
//   @param[out] result  every quantity the model computes for it
//   @param[in]  options what is formed beside the numbers
void compute(const RunInput& input, RunResult& result, const ComputeOptions& options = {});

// Computes many runs, side by side on `threads` threads (0: one per
// processor). The results do not depend on the number of threads. Each
// result is written in place, as by compute(input, result).
//   @param[in]  inputs  the runs' values
//   @param[out] results one result per input, in the same order (same size as inputs)
//   @param[in]  threads number of threads, 0 for all processors
//   @param[in]  options what is formed beside the numbers
void compute(std::span<const RunInput> inputs, std::span<RunResult> results, unsigned threads = 0,
             const ComputeOptions& options = {});

// The library's way of sharing runs among threads, for a caller that does
// more with each run than compute() (a binding that reads its input columns
// and fills its result columns in the same threads): calls work(begin, end)
// for consecutive blocks [begin, end) of `block` runs (the last may be
// shorter) covering [0, n), each block on one thread, on `threads` threads
// (0: one per processor; the calling thread is one of them). Blocks are
// taken in increasing order (block k is begun only once blocks 0 to k-1 are
// begun, so a block may wait for an earlier one) and finish in no set order.
// Returns when every block is done; the first exception thrown by `work` is
// thrown again here once the threads have stopped (the blocks not yet begun
// are then skipped).
// The threads besides the caller are the library's own, started on first
// use and kept for later calls. The calling thread always works blocks
// itself, and the library's threads that are busy (with another call, or
// with the call this one is made from) are not waited for: calls from
// several threads at once, or from inside `work`, never wait for each other,
// they only have fewer threads.
//   @param[in] n       number of runs
//   @param[in] threads number of threads, 0 for all processors
//   @param[in] block   runs per block (at least 1)
//   @param[in] work    called once per block with its first and one-past-last run
void forEachBlock(std::size_t n, unsigned threads, std::size_t block,
                  const std::function<void(std::size_t begin, std::size_t end)>& work);

// Starts the library's threads now, up to `count` of them (besides the
// callers' own threads), where fewer run. A thread takes what the operating
// system gives a new thread from the one that starts it (its signal mask,
// for one): a program that wants the library's threads to hold back some
// signals calls this, once, where its own thread holds them back, before it
// first computes on several threads. Later calls start threads only where
// they need more than there are (never more than forEachBlock or
// streamInOrder need).
//   @param[in] count number of the library's threads wanted (0: one per processor)
void startThreads(unsigned count);

// For the child of a fork, called there first (by a handler the program or
// its platform layer registers with the system): the library's threads are
// those of the parent and not in the child, and the library starts new ones
// when it needs them. Without it a child that computes on several threads
// may wait for ever.
void forgetThreadsAfterFork();

// The stages of a stream of work that is read, computed and written in
// input order, in series of blocks: each series is read into one of a few
// slots, its blocks are computed side by side, and it is written once every
// series before it is written.
struct StreamStages {
    // Reads the next series into slot `slot`; returns its number of blocks,
    // 0 at the end of the input (nothing in the slot is then written).
    // Called series after series on one of the library's threads, while the
    // series before are computed and written; a slot is used again only once
    // the series it held is written.
    std::function<std::size_t(std::size_t slot)> read;
    // Computes block `block` of the series in `slot`, on one of the threads
    // that compute the stream. The blocks are taken one at a time in input
    // order, across series (a block is begun only once every block before
    // it, of its series and of the series before, is begun), so a block may
    // wait for any block before it; they end in no set order.
    std::function<void(std::size_t slot, std::size_t block)> compute;
    // Writes the series in `slot`, on the calling thread, in input order;
    // false ends the stream (nothing more is read, computed or written).
    std::function<bool(std::size_t slot)> write;
    // Looked at before each series is read, computed and written: true ends
    // the stream there (may be left empty).
    std::function<bool()> stop;
};

// Runs the stages of `stages` until the input ends, a write fails or stop()
// says so: reading on one of the library's threads, computing on `threads`
// of them (0: one per processor; fewer where the library's threads are
// busy, as for forEachBlock), writing on the calling thread. Series are held
// in `slots` slots (at least 2; 3 lets a series be read while one is
// computed and one written). Returns when every stage has stopped; the
// first exception thrown by a stage is thrown again here then (the stream
// ends as for a failed write).
//   @param[in] stages  what is read, computed and written
//   @param[in] threads threads computing a series, 0 for all processors
//   @param[in] slots   series held at a time, read, computed or written
void streamInOrder(const StreamStages& stages, unsigned threads, std::size_t slots = 3);

// Where a block of a stream whose runs follow each other's results (a run
// that leaves its roughness height null takes the one its predecessor's
// friction step left) finds what the last run of an earlier block left.
// Each block takes a place on the board as it is read (add), publishes
// there once that run is computed, or is abandoned when it is not to be
// computed; a block that needs an earlier one's values waits for that one
// alone. Blocks taken in input order by the threads (forEachBlock,
// streamInOrder) wait only for blocks already taken, so never for ever.
class RoughnessBoard {
public:
    RoughnessBoard();
    ~RoughnessBoard();
    RoughnessBoard(const RoughnessBoard&) = delete;
    RoughnessBoard& operator=(const RoughnessBoard&) = delete;

    // A place for the next block, numbered from 0.
    std::size_t add();
    // The last accepted run of block `place`: the roughness height it was
    // given and the one its friction step left.
    void publish(std::size_t place, double given, double left);
    // Block `place` will publish nothing (not computed, or no run to give).
    void abandon(std::size_t place);
    // Waits for block `place`; false when it was abandoned.
    bool wait(std::size_t place, double& given, double& left);

    // A block's place while the block is computed: published once, or
    // abandoned when it goes out of scope unpublished (a failure, or a
    // block given up before its end), so that no later block waits for it
    // for ever.
    class Held {
    public:
        Held(RoughnessBoard& board, std::size_t place) : board_(board), place_(place) {}
        ~Held() {
            if (!published_) board_.abandon(place_);
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        void publish(double given, double left) {
            board_.publish(place_, given, left);
            published_ = true;
        }
        bool published() const { return published_; }

    private:
        RoughnessBoard& board_;
        std::size_t place_;
        bool published_ = false;
    };

private:
    struct Places;
    std::unique_ptr<Places> places_;
};

// The version of the library, "MAJOR.MINOR.PATCH".
const char* version();

}  // namespace shoalrun
