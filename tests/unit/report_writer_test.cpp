// The report writer of the library against the batch program: the rows of
// an INDATA read with IndataReader and handed to ReportWriter a few at a
// time, on one thread and on several, give SHRBATCH's OUTDATA, SEDOUT,
// console text and exit status byte for byte, on every case folder and on
// generated corpora (dropped, rejected and not computable runs, null
// roughness heights carried from run to run and across the series handed
// over, a COHESIVE that cannot be read).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <string>
#include <vector>

#include "shoalrun/indata.h"
#include "shoalrun/report.h"
#include "test_files.h"

namespace fs = std::filesystem;
using namespace shoalrun;

namespace {

struct Outputs {
    std::string outdata, sedout, console;
    int status = -1;
};

// SHRBATCH itself in a folder of its own holding the INDATA (and COHESIVE).
Outputs batch(const fs::path& folder) {
    Outputs o;
    const std::string command = "cd '" + folder.string() + "' && '" SHRBATCH_PATH "' > CONSOLE";
    const int raw = std::system(command.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.outdata = shoalrun::test::slurp(folder / "OUTDATA");
    o.sedout = shoalrun::test::slurp(folder / "SEDOUT");
    o.console = shoalrun::test::slurp(folder / "CONSOLE");
    return o;
}

// The same INDATA through IndataReader and ReportWriter, `series` rows at a
// time on `threads` threads.
Outputs library(const fs::path& indata, std::size_t series, unsigned threads) {
    Outputs o;
    IndataReader reader(indata.string());
    EXPECT_EQ(reader.error(), "") << indata;
    ReportWriter report;
    ReportText text;
    report.begin(text, (indata.parent_path() / "COHESIVE").string());
    auto take = [&](const ReportText& t) {
        o.outdata += t.outdata;
        o.sedout += t.sedout;
        o.console += t.console;
    };
    take(text);
    std::vector<InputRow> rows;
    std::vector<ReportText> texts;
    for (bool more = true; more;) {
        rows.clear();
        InputRow row;
        // The reader's own decision on each row (whose values the next
        // rows' null values keep) is that of the report's checks: one row
        // at a time, row by row.
        std::int64_t acceptedByReader = 0;
        while (rows.size() < series && (more = reader.next(row))) {
            rows.push_back(row);
            if (reader.lastRowAccepted()) ++acceptedByReader;
        }
        texts.resize(rows.size());
        const std::int64_t acceptedBefore = report.tally().accepted;
        report.write(rows, texts, threads);
        // (A run the file ends in ends the report: it is neither.)
        EXPECT_EQ(report.tally().accepted - acceptedBefore, acceptedByReader)
            << indata << ", the rows up to line " << (rows.empty() ? 0 : rows.back().line);
        for (const auto& t : texts) take(t);
    }
    text.clear();
    o.status = report.end(text);
    take(text);
    return o;
}

void expectSame(const fs::path& indata) {
    shoalrun::test::TempFolder tmp;
    fs::copy_file(indata, tmp.path() / "INDATA");
    const fs::path cohesive = indata.parent_path() / "COHESIVE";
    if (fs::exists(cohesive)) fs::copy_file(cohesive, tmp.path() / "COHESIVE");
    const Outputs b = batch(tmp.path());
    struct Way {
        std::size_t series;
        unsigned threads;
    };
    for (const Way w : {Way{1, 1}, Way{7, 4}, Way{4096, 0}}) {
        const Outputs x = library(tmp.path() / "INDATA", w.series, w.threads);
        const std::string what = indata.string() + " (" + std::to_string(w.series) + " rows at a time, " +
                                 std::to_string(w.threads) + " threads)";
        EXPECT_EQ(x.status, b.status) << what;
        EXPECT_TRUE(x.outdata == b.outdata) << what << ": OUTDATA differs";
        EXPECT_TRUE(x.sedout == b.sedout) << what << ": SEDOUT differs";
        EXPECT_EQ(x.console, b.console) << what;
    }
}

}  // namespace

TEST(ReportWriter, EveryCaseFolder) {
    std::size_t cases = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(SHOALRUN_TEST_DATA) / "cases")) {
        const fs::path indata = entry.path() / "INDATA";
        if (!fs::is_regular_file(indata)) continue;
        ++cases;
        expectSame(indata);
    }
    EXPECT_GE(cases, 20u);
}

TEST(ReportWriter, GeneratedCorpora) {
    shoalrun::test::TempFolder tmp;
    const std::string gen =
        "python3 '" + (fs::path(SHOALRUN_TEST_DATA) / ".." / "bench" / "gen_indata.py").string() + "'";
    const char* corpora[] = {"hostile 3000 --seed 21 --stop 2500", "smith 1500 --seed 22",
                             "mixed 2000 --seed 23"};
    int k = 0;
    for (const char* args : corpora) {
        const fs::path dir = tmp.path() / std::to_string(k++);
        fs::create_directory(dir);
        ASSERT_EQ(std::system((gen + " " + args + " > '" + (dir / "INDATA").string() + "'").c_str()), 0);
        // The last with a COHESIVE that cannot be read: its warning heads the report.
        if (k == 3) shoalrun::test::writeFile(dir / "COHESIVE", "1 2 nonsense\n");
        SCOPED_TRACE(args);
        expectSame(dir / "INDATA");
    }
}

// A null roughness height handed over in the series after the run it comes
// from: the friction step of run 1 (a current alone over a flat bed, RH 0)
// leaves the grain size, which run 2 takes, whether the two runs are handed
// over together or one at a time.
TEST(ReportWriter, RoughnessCarriedAcrossSeries) {
    shoalrun::test::TempFolder tmp;
    shoalrun::test::writeFile(tmp.path() / "INDATA",
                              " IRUN D U Z DIR WHT PER WDIR D50 RH F RHOS RHOW IP1 IP2\n"
                              "  1 10 0.5 1 0 0 0 0 0.0002 0 1 2650 1025 1 1\n"
                              "  2 12,,,,,,,,, 1 2650 1025 1 1\n");
    const Outputs one = library(tmp.path() / "INDATA", 1, 1);
    const Outputs all = library(tmp.path() / "INDATA", 2, 1);
    EXPECT_EQ(one.outdata, all.outdata);
    expectSame(tmp.path() / "INDATA");
}
