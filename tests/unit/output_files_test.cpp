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
#include "test_files.h"

using shoalrun::test::slurp;

namespace fs = std::filesystem;

namespace shoalrun {
namespace {

struct RunText {
    std::string report, table;
};

struct Files {
    std::string outdata, sedout;
    std::size_t complete = 0;  // runs complete in both files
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

// Writes the runs with putRuns, `groups` giving how many runs go into each
// call, in a child whose files may grow to `limit` characters (none: no
// limit); returns the files and the runs the calls reported complete.
Files writtenInGroups(const std::vector<RunText>& runs, const std::vector<std::size_t>& groups,
                     long long limit, const fs::path& dir) {
    fs::remove(dir / "OUTDATA");
    fs::remove(dir / "SEDOUT");
    int report[2];
    EXPECT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        if (chdir(dir.c_str()) != 0) _exit(2);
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
            std::vector<RunLines> lines;
            for (std::size_t i = first; i < first + n; ++i)
                lines.push_back({&runs[i].report, &runs[i].table});
            const std::size_t done = files.putRuns(lines);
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
    Files f;
    EXPECT_EQ(read(report[0], &f.complete, sizeof f.complete),
              static_cast<ssize_t>(sizeof f.complete));
    close(report[0]);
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
