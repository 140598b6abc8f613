// OUTDATA and SEDOUT written several runs at a time hold exactly what
// writing the runs one after the other would have left, also when the files
// cannot take all of it. A file that can take only so many characters is a
// child process with a file-size limit (the system then writes up to the
// limit and fails the write after it), tried at every limit of a small set
// of runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "output_files.h"
#include "platform.h"
#include "test_files.h"

using shoalrun::test::slurp;

namespace fs = std::filesystem;

namespace shoalrun {
namespace {

struct RunText {
    std::string report, table;
    std::string console = {};
};

struct Files {
    std::string outdata, sedout;
    std::size_t complete = 0;  // runs complete in both files
    std::string console = {};  // what reached standard output
};

// One run after the other into files that take at most `limit` characters
// each: a report section, then its table line; the first that does not fit
// whole ends the writing.
Files oneAfterTheOther(const std::vector<RunText>& runs, std::size_t limit) {
    Files f;
    auto put = [&](std::string& file, const std::string& text) {
        const std::size_t room = limit - file.size();
        file += text.substr(0, room);
        return text.size() <= room;
    };
    for (const RunText& r : runs) {
        if (!put(f.outdata, r.report) || !put(f.sedout, r.table)) return f;
        ++f.complete;
    }
    return f;
}

// How a child hands its runs to the files.
enum class Way {
    PutRuns,    // a call of putRuns per group
    HeldRuns,   // each run held, the runs held written at the end of a group
};

// Writes the runs, `groups` giving how many runs go into each call, in a
// child whose files may grow to `limit` characters (none: no limit); returns
// the files, the console and the runs the calls reported complete (held
// runs: counted from the calls that report success).
Files writtenInGroups(const std::vector<RunText>& runs, const std::vector<std::size_t>& groups,
                     long long limit, const fs::path& dir, Way way = Way::PutRuns) {
    fs::remove(dir / "OUTDATA");
    fs::remove(dir / "SEDOUT");
    // (Standard output a pipe, which the file-size limit leaves alone; the
    // tests' console lines fit its buffer.)
    int report[2], console[2];
    EXPECT_EQ(pipe(report), 0);
    EXPECT_EQ(pipe(console), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        close(console[0]);
        if (chdir(dir.c_str()) != 0) _exit(2);
        if (dup2(console[1], STDOUT_FILENO) < 0) _exit(8);
        std::signal(SIGXFSZ, SIG_IGN);
        OutputFiles files;
        if (!files.open()) _exit(3);
        if (limit >= 0) {
            const rlimit l{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            if (setrlimit(RLIMIT_FSIZE, &l) != 0) _exit(4);
        }
        std::size_t complete = 0, first = 0;
        bool failed = false;
        for (std::size_t n : groups) {
            std::size_t done = 0;
            if (way == Way::PutRuns) {
                std::vector<RunLines> lines;
                for (std::size_t i = first; i < first + n; ++i)
                    lines.push_back({&runs[i].report, &runs[i].table});
                done = files.putRuns(lines);
            } else {
                bool held = true;
                for (std::size_t i = first; i < first + n; ++i)
                    held = files.hold(runs[i].console, runs[i].report, runs[i].table) && held;
                done = files.flushHeld() && held ? n : 0;
            }
            // After a failure nothing more is written and nothing reported.
            if (failed && done != 0) _exit(5);
            if (!failed) complete += done;
            if (done < n) failed = true;
            first += n;
        }
        if (failed != (files.writeError() != 0)) _exit(6);
        if (write(report[1], &complete, sizeof complete) != sizeof complete) _exit(7);
        _exit(0);
    }
    close(report[1]);
    close(console[1]);
    Files f;
    EXPECT_EQ(read(report[0], &f.complete, sizeof f.complete),
              static_cast<ssize_t>(sizeof f.complete));
    close(report[0]);
    char buf[4096];
    for (ssize_t n; (n = read(console[0], buf, sizeof buf)) > 0;) f.console.append(buf, static_cast<std::size_t>(n));
    close(console[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    f.outdata = slurp(dir / "OUTDATA");
    f.sedout = slurp(dir / "SEDOUT");
    return f;
}

class OutputFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/shr_outfiles_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Report sections longer than table lines (as in the model), and the other
// way round, so that either file may be the one that fails first; empty
// pieces among them.
const std::vector<std::vector<RunText>> kBatches = {
    {{"AAAAAAA\n", "a1\n"}, {"", "b22\n"}, {"CCCCC\n", ""}, {"DDDDDDDDD\n", "d4\n"}},
    {{"r1\n", "TTTTTTTTT1\n"}, {"r2\n", "TTTTTT2\n"}, {"", "TTTTTTTTTTT3\n"}, {"r4\n", "T4\n"}},
};

TEST_F(OutputFilesTest, EveryLimitLeavesWhatOneRunAfterTheOtherLeaves) {
    const std::vector<std::vector<std::size_t>> groupings = {{4}, {1, 1, 1, 1}, {2, 2}, {3, 1}};
    for (std::size_t b = 0; b < kBatches.size(); ++b) {
        const auto& runs = kBatches[b];
        std::size_t longest = 0;
        for (const Files whole = oneAfterTheOther(runs, 1000);
             const auto* text : {&whole.outdata, &whole.sedout})
            longest = std::max(longest, text->size());
        for (std::size_t limit = 0; limit <= longest + 1; ++limit) {
            const Files want = oneAfterTheOther(runs, limit);
            for (const auto& groups : groupings) {
                const Files got = writtenInGroups(runs, groups, static_cast<long long>(limit), dir_);
                const std::string what = "batch " + std::to_string(b) + ", limit " +
                                         std::to_string(limit) + ", groups of " +
                                         std::to_string(groups[0]);
                EXPECT_EQ(got.outdata, want.outdata) << what;
                EXPECT_EQ(got.sedout, want.sedout) << what;
                EXPECT_EQ(got.complete, want.complete) << what;
            }
        }
    }
}

// The runs of kBatches with console lines of their own (some runs without).
std::vector<RunText> withConsole(std::vector<RunText> runs) {
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (i != 1) runs[i].console = "console " + std::to_string(i + 1) + "\n";
    return runs;
}

TEST_F(OutputFilesTest, HeldRunsLeaveWhatOneRunAfterTheOtherLeaves) {
    // The console lines of a held run reach standard output with its files,
    // up to those of the run that could not be written (as when each run's
    // console lines go first and its files after).
    const std::vector<std::vector<std::size_t>> groupings = {{4}, {1, 1, 1, 1}, {3, 1}};
    for (std::size_t b = 0; b < kBatches.size(); ++b) {
        const std::vector<RunText> runs = withConsole(kBatches[b]);
        for (std::size_t limit = 0; limit <= 40; ++limit) {
            const Files want = oneAfterTheOther(runs, limit);
            for (const auto& groups : groupings) {
                // A group written: its console lines; the group with the
                // run that failed: those up to that run's; after it the
                // files take nothing, and a run's console lines go at once.
                std::string console;
                for (std::size_t first = 0, i = 0; const std::size_t n : groups) {
                    const bool failing = first <= want.complete && want.complete < first + n;
                    for (i = first; i < first + n; ++i)
                        if (!failing || i <= want.complete) console += runs[i].console;
                    first += n;
                }
                const Files got =
                    writtenInGroups(runs, groups, static_cast<long long>(limit), dir_, Way::HeldRuns);
                const std::string what = "batch " + std::to_string(b) + ", limit " +
                                         std::to_string(limit) + ", groups of " +
                                         std::to_string(groups[0]);
                EXPECT_EQ(got.outdata, want.outdata) << what;
                EXPECT_EQ(got.sedout, want.sedout) << what;
                EXPECT_EQ(got.console, console) << what;
                // (Whole groups only: a group with the failing run reports none.)
                std::size_t whole = 0;
                for (std::size_t n : groups) {
                    if (whole + n > want.complete) break;
                    whole += n;
                }
                EXPECT_EQ(got.complete, whole) << what;
            }
        }
    }
}

TEST_F(OutputFilesTest, HeldRunsLargerThanTheBlockAreWrittenWhole) {
    // Runs that fill the block at once, one larger than the room held so
    // far, and small ones: every run reaches the files in order, whole.
    const std::size_t block = OutputFiles::kHeldRun;
    std::vector<RunText> runs = {{std::string(block / 2, 'a') + "\n", "t1\n", "c1\n"},
                                 {std::string(3 * block, 'b') + "\n", "t2\n", ""},
                                 {"c\n", std::string(block, 'T') + "\n", "c3\n"},
                                 {"d\n", "t4\n", std::string(10000, 'C') + "\n"}};
    for (int k = 0; k < 40; ++k) runs.push_back({"run " + std::to_string(k) + "\n", "t\n", ""});
    const Files got = writtenInGroups(runs, {runs.size()}, -1, dir_, Way::HeldRuns);
    std::string outdata, sedout, console;
    for (const RunText& r : runs) {
        outdata += r.report;
        sedout += r.table;
        console += r.console;
    }
    EXPECT_EQ(got.outdata, outdata);
    EXPECT_EQ(got.sedout, sedout);
    EXPECT_EQ(got.console, console);
    EXPECT_EQ(got.complete, runs.size());
}

// How a child that holds runs and then takes a termination signal ended, and
// what its files and console hold.
struct Ended {
    int status = 0;
    Files files;
};

Ended terminatedWhileHolding(const fs::path& dir, int sig, bool ignored, std::size_t written,
                            const std::vector<RunText>& runs) {
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(2);
        const int console = ::open("CONSOLE", O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (console < 0 || dup2(console, STDOUT_FILENO) < 0) _exit(8);
        if (ignored) std::signal(sig, SIG_IGN);
        OutputFiles files;
        if (!files.open()) _exit(3);
        const platform::TerminationWrites termination(files.outdata(), files.sedout());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            files.hold(runs[i].console, runs[i].report, runs[i].table);
            if (i + 1 == written) files.flushHeld();
        }
        raise(sig);
        // Where the handler only notes the signal, the batch ends the
        // program as SHRBATCH does after a run.
        if (platform::terminationNoted()) {
            files.flushHeld();
            platform::endAsTerminated();
        }
        // An ignored signal: the batch goes on and writes a last run.
        files.hold("", "after\n", "after\n");
        files.flushHeld();
        _exit(0);
    }
    Ended e;
    waitpid(child, &e.status, 0);
    e.files.outdata = slurp(dir / "OUTDATA");
    e.files.sedout = slurp(dir / "SEDOUT");
    e.files.console = slurp(dir / "CONSOLE");
    return e;
}

TEST_F(OutputFilesTest, TerminationSignalWritesTheHeldRunsAndEndsTheProgramAsTheSignalWould) {
    const std::vector<RunText> runs = withConsole(kBatches[0]);
    const std::string outdata = "AAAAAAA\nCCCCC\nDDDDDDDDD\n", sedout = "a1\nb22\nd4\n",
                      console = "console 1\nconsole 3\nconsole 4\n";
#if defined(SHOALRUN_PORTABLE_PLATFORM_TEST)
    const std::vector<int> signals = {SIGTERM, SIGINT};  // (those standard C++ names)
#else
    const std::vector<int> signals = {SIGTERM, SIGINT, SIGHUP};
#endif
    for (int sig : signals) {
        // Some runs already written, the others held; or all held.
        for (std::size_t written : {0u, 2u}) {
            const Ended e = terminatedWhileHolding(dir_, sig, false, written, runs);
            EXPECT_TRUE(WIFSIGNALED(e.status) && WTERMSIG(e.status) == sig)
                << "signal " << sig << ": status " << e.status;
            EXPECT_EQ(e.files.outdata, outdata) << "signal " << sig;
            EXPECT_EQ(e.files.sedout, sedout) << "signal " << sig;
            EXPECT_EQ(e.files.console, console) << "signal " << sig;
        }
    }
    // A signal the program was started to ignore stays ignored.
    const Ended e = terminatedWhileHolding(dir_, SIGTERM, true, 0, runs);
    EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0) << "status " << e.status;
    EXPECT_EQ(e.files.outdata, outdata + "after\n");
    EXPECT_EQ(e.files.sedout, sedout + "after\n");
}

TEST_F(OutputFilesTest, WithoutLimitEveryRunIsWritten) {
    const auto& runs = kBatches[0];
    const Files got = writtenInGroups(runs, {4}, -1, dir_);
    EXPECT_EQ(got.outdata, "AAAAAAA\nCCCCC\nDDDDDDDDD\n");
    EXPECT_EQ(got.sedout, "a1\nb22\nd4\n");
    EXPECT_EQ(got.complete, 4u);
}

TEST_F(OutputFilesTest, TableThatCannotBeWrittenAtAllCutsTheReportBackToTheFirstRun) {
    // SEDOUT is /dev/full: every write fails with "no space left". The first
    // run's report section stays (as when it is written alone), the later
    // ones go.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const auto& runs = kBatches[0];
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    fs::create_symlink("/dev/full", "SEDOUT");
    OutputFiles files;
    ASSERT_TRUE(files.open());
    std::vector<RunLines> lines;
    for (const RunText& r : runs) lines.push_back({&r.report, &r.table});
    EXPECT_EQ(files.putRuns(lines), 0u);
    EXPECT_EQ(files.writeError(), ENOSPC);
    files.close();
    fs::current_path(before);
    EXPECT_EQ(slurp(dir_ / "OUTDATA"), "AAAAAAA\n");
}

}  // namespace
}  // namespace shoalrun
