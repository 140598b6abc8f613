// Runs computed side by side give the bytes of one run after the other.
//
// 1. Which values a run takes over from the run before it: every run of a
//    large random batch is computed twice, once from the record and
//    boundary-layer state the previous run left, once from a record whose
//    fields that READBCH does not set, and a boundary-layer state, are
//    poisoned; the output and the rewritten roughness height must be the
//    same. This is what lets a worker start a run from a record that holds
//    only what READBCH read; it holds after a run that could not be computed
//    too (the batch goes on from the record as that run left it).
// 2. Whole batches with null values (the roughness height among them, after
//    runs whose friction step rewrote it), rejected and unreadable runs, runs
//    over several lines, and runs that cannot be computed: OUTDATA, SEDOUT,
//    the console and the exit status of SHRBAT with several workers equal
//    those with one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "blcom.h"
#include "shoalrun/compute.h"
#include "record.h"
#include "shrbat.h"
#include "steps.h"
#include "channels.h"
#include "test_files.h"

using shoalrun::test::slurp;

namespace fs = std::filesystem;

namespace shoalrun {
// The batches with a file size limit run in a child of a fork of this test,
// whose earlier batches left the library's threads running: the child starts
// threads of its own, which ThreadSanitizer allows only when told.
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }

namespace {

// A small generator of its own, so that the batches are the same everywhere.
struct Lcg {
    std::uint64_t s;
    std::uint64_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return s >> 33;
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() % 1000000) / 1e6; }
    bool chance(double p) { return uniform(0, 1) < p; }
    template <class T>
    T pick(std::initializer_list<T> items) {
        return items.begin()[next() % items.size()];
    }
};

std::string num(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// The fifteen values of a plausible run: every method, both friction
// methods, currents alone, waves alone and combined flows.
std::vector<std::string> plausibleRun(Lcg& g, int irun) {
    const int ip1 = static_cast<int>(1 + g.next() % 7);
    const int flow = static_cast<int>(g.next() % 4);  // 0 current, 1 waves, 2-3 combined
    const bool current = flow != 1;
    const bool waves = flow != 0 || ip1 == 6;
    const int ip2 = waves ? g.pick({1, 2}) : 1;
    const double dir = g.uniform(0, 360);
    const double wdir = !waves ? 0 : g.chance(0.6) ? dir : g.uniform(0, 360);
    const double d50 = ip1 == 7 ? g.uniform(0.000004, 0.00003) : g.uniform(0.00012, 0.0012);
    return {std::to_string(irun),
            num(g.uniform(5, 60), 2),
            num(current ? g.uniform(0.05, 1.2) : 0, 3),
            num(g.pick({0.5, 1.0, 2.0}), 1),
            num(dir, 1),
            num(waves ? g.uniform(0.3, 4) : 0, 2),
            num(waves ? g.uniform(5, 15) : 0, 2),
            num(wdir, 1),
            num(d50, 6),
            num(g.chance(0.5) ? 0 : g.uniform(0.005, 0.08), 4),
            num(g.pick({1.0, 0.8}), 2),
            num(g.pick({2650.0, 2700.0}), 1),
            num(g.pick({1025.0, 1000.0}), 1),
            std::to_string(ip1),
            std::to_string(ip2)};
}

std::string join(const std::vector<std::string>& v, const char* sep, std::size_t from = 0,
                 std::size_t to = 15) {
    std::string s;
    for (std::size_t k = from; k < to && k < v.size(); ++k) {
        if (k > from) s += sep;
        s += v[k];
    }
    return s;
}

// A batch that exercises everything the reader carries from run to run.
// stopAt > 0: that run is an Ackers-White run with a grain too fine for the
// method, which cannot be computed, and so is every 500th run after it.
std::string hostileIndata(std::uint64_t seed, int runs, int stopAt = 0) {
    Lcg g{seed};
    std::string text = " #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2\r\n";
    for (int i = 1; i <= runs; ++i) {
        const int irun = (i - 1) % 999 + 1;
        std::vector<std::string> v = plausibleRun(g, irun);
        if (stopAt > 0 && i >= stopAt && (i - stopAt) % 500 == 0) {
            text += std::to_string(irun) + " 10 0.5 1 0 0 0 0 0.00002 0 1 2650 1025 5 1\r\n";
            continue;
        }
        const double c = g.uniform(0, 1);
        if (c < 0.12) {
            // The roughness height left null: after a run whose friction
            // step replaced it, it is that replacement.
            v[9] = "";
            text += join(v, ",");
        } else if (c < 0.22) {
            // Any other field null (not the grain size and, for a cohesive
            // run, not the method: a fine grain under Ackers-White stops).
            for (int k = 0; k < 2; ++k) {
                const std::size_t f = g.next() % 15;
                if (f != 8 && !(f == 13 && v[13] == "7")) v[f] = "";
            }
            text += join(v, ",");
        } else if (c < 0.26) {
            v[g.next() % 15] = g.pick({"X", "1.2.3", "4e"});  // unreadable: skipped
            text += join(v, " ");
        } else if (c < 0.30) {
            const std::size_t f = g.pick<std::size_t>({1, 3, 8, 9});
            v[f] = "-" + v[f];  // rejected with a message
            text += join(v, " ");
        } else if (c < 0.33) {
            v[5] = "0";
            v[14] = "2";  // the Smith method without waves: rejected
            text += join(v, " ");
        } else if (c < 0.36) {
            text += join(v, " ", 0, 6) + "\r\n" + join(v, " ", 6, 15);  // over two lines
        } else if (c < 0.38 && v[13] != "7") {
            text += join(v, " ", 0, 12) + " /";  // the rest carried over
        } else if (c < 0.40) {
            text += "\r\n" + join(v, " ") + " 7 8 9";  // a blank line, extra values
        } else {
            text += join(v, " ");
        }
        text += "\r\n";
    }
    return text;
}

// Every field of the record that READBCH does not set, and that the
// cohesive parameters do not fill, set to `bad`.
void poisonComputedFields(RunRecord& r, double bad, std::int32_t badInt) {
    for (double* f : {&r.UB, &r.AB, &r.WL, &r.Z0C, &r.FCW, &r.UA, &r.PHIB, &r.U100, &r.PHI100,
                      &r.USTCS, &r.USTWS, &r.USTCWS, &r.USTC, &r.USTW, &r.USTCW, &r.USTCR,
                      &r.USTCRS, &r.UCR, &r.UCRS, &r.DGR, &r.AGR, &r.AWFAC, &r.TBEDOFF,
                      &r.TBEDON, &r.TSUSOFF, &r.TSUSON, &r.PCTBED, &r.PCTSUS, &r.USTCS1,
                      &r.USTCSX, &r.USTWSX, &r.USTCWSX, &r.USTCWSM, &r.SEDV, &r.SEDM, &r.SEDIR,
                      &r.SEDXC, &r.SEDXT, &r.SEDYM, &r.CCALC, &r.EFFK})
        *f = bad;
    r.IBRK = badInt;
}

void poisonBoundaryLayer(Blcom& b, double bad) {
    for (double* f : {&b.USTAR1, &b.VK, &b.USTARM, &b.Z0, &b.ZA, &b.EVK0, &b.U0, &b.XI0KER,
                      &b.XI0KEI, &b.XIAKER, &b.XIAKEI, &b.PN, &b.T1, &b.T2, &b.W})
        *f = bad;
    for (double& a : b.AM) a = bad;
    for (double& a : b.BM) a = bad;
    b.NSAMP = 7;
}

struct Computed {
    Channels out;
    RunRecord record;
    int stop = -1;
};

Computed compute(RunRecord r) {
    Computed c;
    Channels saved;
    std::swap(saved, channels());
    c.stop = computeBatchRun(r) ? -1 : 1;
    std::swap(c.out, channels());
    std::swap(saved, channels());
    c.record = r;
    return c;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Guards the worker's starting record: a run never reads a computed field or
// boundary-layer value that an earlier run left before assigning it.
TEST(Batch, RunsReadNothingAnEarlierRunComputed) {
    const double poisons[] = {std::numeric_limits<double>::quiet_NaN(), 12345.678, -0.5, 0.0};
    int runs = 0, stops = 0;
    for (std::uint64_t seed : {11u, 12u, 13u}) {
        std::istringstream in(hostileIndata(seed, 3000, seed == 12 ? 700 : 0));
        std::string header;
        std::getline(in, header);
        indataStream() = &in;
        RunRecord r;
        r.CINIT = 50;  // cohesive parameters as a COHESIVE file gives them
        r.TAUCE = 0.1;
        r.TAUCD = 0.06;
        r.WSET = 0.0005;
        r.PROBR = 0.3;
        r.ERCOEF = 0.0002;
        channels().clear();
        while (READBCH(r.IRUN, r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR, r.D50, r.RH, r.F,
                       r.RHOS, r.RHOW, r.IP1, r.IP2)) {
            channels().clear();
            const double poison = poisons[runs % 4];
            RunRecord fresh = r;
            poisonComputedFields(fresh, poison, -7);
            const Blcom carriedState = BLCOM();
            poisonBoundaryLayer(BLCOM(), poison);
            const Computed a = compute(fresh);
            BLCOM() = carriedState;
            const Computed b = compute(r);
            ++runs;
            ASSERT_EQ(a.out.outdata, b.out.outdata) << "run " << r.IRUN << " seed " << seed;
            ASSERT_EQ(a.out.sedout, b.out.sedout) << "run " << r.IRUN << " seed " << seed;
            ASSERT_EQ(a.out.console, b.out.console) << "run " << r.IRUN << " seed " << seed;
            ASSERT_EQ(a.stop, b.stop);
            ASSERT_TRUE(sameBits(a.record.RH, b.record.RH)) << "run " << r.IRUN;
            if (b.stop >= 0) ++stops;
            r = b.record;  // the sequential batch goes on from the full record
        }
        indataStream() = nullptr;
        channels().clear();
    }
    EXPECT_GT(runs, 6000);
    EXPECT_GE(stops, 5);
}

// Runs SHRBAT in a fresh folder with `workers` workers; the console is the
// text written to standard output.
struct BatchResult {
    int status = -1;
    std::string console, outdata, sedout;
};

// With `throughPipe`, INDATA is a named pipe that another thread writes the
// text into (an input that can be read only once, from start to end).
BatchResult runBatch(const std::string& indata, unsigned workers, bool throughPipe = false) {
    char tmpl[] = "/tmp/shr_batch_XXXXXX";
    EXPECT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    std::thread pipeWriter;
    if (throughPipe) {
        EXPECT_EQ(mkfifo((dir / "INDATA").c_str(), 0600), 0);
        pipeWriter = std::thread([path = dir / "INDATA", &indata] {
            std::ofstream(path, std::ios::binary) << indata;
        });
    } else {
        std::ofstream(dir / "INDATA", std::ios::binary) << indata;
    }
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    std::fflush(stdout);
    const int saved = dup(1);
    std::FILE* console = std::fopen((dir / "CONSOLE").c_str(), "wb");
    dup2(fileno(console), 1);
    BatchResult r;
    r.status = SHRBAT(workers);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(console);
    if (pipeWriter.joinable()) pipeWriter.join();
    fs::current_path(before);
    r.console = slurp(dir / "CONSOLE");
    r.outdata = slurp(dir / "OUTDATA");
    r.sedout = slurp(dir / "SEDOUT");
    fs::remove_all(dir);
    return r;
}

void expectSameBatch(const std::string& indata, const char* what) {
    const BatchResult one = runBatch(indata, 1);
    for (unsigned workers : {2u, 5u, 16u}) {
        const BatchResult many = runBatch(indata, workers);
        EXPECT_EQ(many.status, one.status) << what << ", " << workers << " workers";
        // (Compared as booleans first: a failing comparison of megabytes
        // would drown the report.)
        EXPECT_TRUE(many.outdata == one.outdata) << what << ", " << workers << " workers";
        EXPECT_TRUE(many.sedout == one.sedout) << what << ", " << workers << " workers";
        EXPECT_TRUE(many.console == one.console) << what << ", " << workers << " workers";
    }
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST(Batch, ParallelBatchWritesTheSequentialBytes) {
    const std::string indata = hostileIndata(21, 4000);
    const BatchResult one = runBatch(indata, 1);
    // The batch holds what it is meant to test.
    ASSERT_EQ(one.status, kExitPartial);
    EXPECT_GT(count(one.outdata, "THE RUN IS NOT COMPUTED"), 50u);
    EXPECT_GT(count(one.outdata, "IS DROPPED; READING GOES ON AT LINE"), 50u);
    EXPECT_GT(count(one.console, "ONLY CURRENTS"), 50u);
    EXPECT_GT(count(one.sedout, "\n"), 3000u);
    expectSameBatch(indata, "batch to the end");
}

TEST(Batch, ParallelBatchGoesOnAfterRunsNotComputed) {
    // Runs 1000, 1500, 2000, 2500 and 3000 cannot be computed; the runs after
    // each go on from the record as it left it, on any number of workers.
    const std::string indata = hostileIndata(22, 3000, 1000);
    const BatchResult one = runBatch(indata, 1);
    ASSERT_EQ(one.status, kExitPartial);
    EXPECT_EQ(count(one.console, "\n\n\n FINE SEDIMENT - THEORY NOT APPLICABLE\n FOR BT#"), 5u);
    EXPECT_EQ(count(one.outdata, "\n\n\n FINE SEDIMENT - THEORY NOT APPLICABLE\n FOR BT#"), 5u);
    EXPECT_NE(one.console.find(" NOT COMPUTED 5\n\nALL DONE, THANK YOU FOR USING SHOALRUN92.\n"),
              std::string::npos);
    EXPECT_GT(count(one.sedout, "\n"), 2500u);
    expectSameBatch(indata, "batch with runs not computed");
    // In the first run, and in the last one.
    expectSameBatch(hostileIndata(23, 40, 1), "first run not computed");
    expectSameBatch(hostileIndata(24, 40, 40), "last run not computed");
}

TEST(Batch, OnlyTheWritingThreadTakesATerminationSignal) {
    // The threads that read and compute a parallel batch are the library's,
    // kept after the batch: they hold the termination signals back, and the
    // program's own thread, which writes, does not.
    const BatchResult many = runBatch(hostileIndata(30, 500), 4);
    ASSERT_EQ(many.status, kExitPartial);
    std::mutex lock;
    std::vector<bool> helpersHold;
    bool callerHolds = true;
    const std::thread::id caller = std::this_thread::get_id();
    shoalrun::forEachBlock(64, 4, 1, [&](std::size_t, std::size_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sigset_t held;
        sigemptyset(&held);
        pthread_sigmask(SIG_BLOCK, nullptr, &held);
        bool all = true;
        for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) all = all && sigismember(&held, sig) == 1;
        const std::lock_guard<std::mutex> hold(lock);
        if (std::this_thread::get_id() == caller)
            callerHolds = sigismember(&held, SIGTERM) == 1;
        else
            helpersHold.push_back(all);
    });
    EXPECT_FALSE(callerHolds);
    ASSERT_FALSE(helpersHold.empty()) << "no thread of the library's took part";
    for (bool h : helpersHold) EXPECT_TRUE(h);
}

TEST(Batch, ParallelBatchReadsAPipeOnce) {
    // Each run read once: INDATA that cannot be read again (a named pipe),
    // with null roughness heights after runs whose friction step rewrote
    // theirs, gives the bytes of the batch read from a file one run after
    // the other.
    const std::string indata = hostileIndata(29, 3000);
    const BatchResult one = runBatch(indata, 1);
    ASSERT_EQ(one.status, kExitPartial);
    for (unsigned workers : {1u, 4u}) {
        const BatchResult piped = runBatch(indata, workers, true);
        EXPECT_EQ(piped.status, one.status) << workers << " workers";
        EXPECT_TRUE(piped.outdata == one.outdata) << workers << " workers";
        EXPECT_TRUE(piped.sedout == one.sedout) << workers << " workers";
        EXPECT_TRUE(piped.console == one.console) << workers << " workers";
    }
}

TEST(Batch, SmallBatches) {
    // Fewer runs than workers, a single run, no run, and an incomplete last run.
    expectSameBatch(hostileIndata(25, 3), "three runs");
    expectSameBatch(hostileIndata(26, 1), "one run");
    expectSameBatch(hostileIndata(27, 0), "header only");
    expectSameBatch(hostileIndata(28, 5) + "1 10 0.5 1 0", "incomplete last run");
}


// SHRBAT with `workers` workers in a child process whose files may grow to
// `limit` characters: OUTDATA cannot take the whole batch.
BatchResult runBatchWithFileLimit(const std::string& indata, unsigned workers, rlim_t limit) {
    char tmpl[] = "/tmp/shr_batch_XXXXXX";
    EXPECT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    std::ofstream(dir / "INDATA", std::ios::binary) << indata;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(100);
        const int console = open("CONSOLE", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (console < 0 || dup2(console, 1) < 0) _exit(101);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit l{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &l) != 0) _exit(102);
        const int status = SHRBAT(workers);
        std::fflush(stdout);
        _exit(status);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    BatchResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.console = slurp(dir / "CONSOLE");
    r.outdata = slurp(dir / "OUTDATA");
    r.sedout = slurp(dir / "SEDOUT");
    fs::remove_all(dir);
    return r;
}

TEST(Batch, OutputThatCannotBeWrittenEndsWhereOneRunAfterTheOtherEnds) {
    // OUTDATA reaches the limit inside some run's report section: the runs
    // before it are in both files, the console holds the lines up to that
    // run and the message, whatever the number of workers.
    const std::string indata = hostileIndata(29, 3000);
    for (rlim_t limit : {rlim_t{200000}, rlim_t{1234567}}) {
        const BatchResult one = runBatchWithFileLimit(indata, 1, limit);
        ASSERT_EQ(one.status, kExitInputError) << limit;
        ASSERT_EQ(one.outdata.size(), limit);
        ASSERT_LT(one.sedout.size(), limit);
        EXPECT_NE(one.console.find(" CANNOT WRITE THE OUTPUT FILES OUTDATA AND SEDOUT IN "),
                  std::string::npos);
        for (unsigned workers : {2u, 7u}) {
            const BatchResult many = runBatchWithFileLimit(indata, workers, limit);
            EXPECT_EQ(many.status, one.status) << limit << ", " << workers << " workers";
            EXPECT_TRUE(many.outdata == one.outdata) << limit << ", " << workers << " workers";
            EXPECT_TRUE(many.sedout == one.sedout) << limit << ", " << workers << " workers";
            // The console names the folder, which differs from run to run.
            auto cut = [](std::string c) { return c.substr(0, c.rfind(" CANNOT WRITE")); };
            EXPECT_TRUE(cut(many.console) == cut(one.console))
                << limit << ", " << workers << " workers";
        }
    }
}

}  // namespace
}  // namespace shoalrun
