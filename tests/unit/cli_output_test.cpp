// shoalrun run --format csv against the library: every row in input order
// with the line of the input, every number read back (strtod) to the exact
// double that readIndata and compute give, every text the same, and the
// result cells of a run that was not computed empty; the same rows on one
// thread and on several.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bits.h"
#include "shoalrun/compute.h"
#include "shoalrun/fields.h"
#include "shoalrun/indata.h"
#include "test_files.h"

using shoalrun::test::slurp;

namespace fs = std::filesystem;
using namespace shoalrun;

namespace {

// The program is looked for in the folder that holds the batch program, whose path the macro
// SHRBATCH_PATH gives, so the two have to be built side by side.
const fs::path kShoalrun = fs::path(SHRBATCH_PATH).parent_path() / "shoalrun";

// The records of a CSV text (quoted cells with doubled quotes and line ends).
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
    // A single pass over the characters with one state, `quoted`, that decides whether a comma or
    // line end belongs to the cell or closes it.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote has to be tested before a closing one: the cell "a""b" gives a"b,
            // and the extra ++i skips the second quote of the pair.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(cell);
            cell.clear();
        } else if (c == '\n') {
            // A row is stored when its line end is read, so a last line without one is left out
            // and the row count in checkCsv then fails.
            row.push_back(cell);
            cell.clear();
            rows.push_back(row);
            row.clear();
        } else {
            cell += c;
        }
    }
    return rows;
}

using test::bits;

// Gives the exit status of the program, or -1 when it did not end by itself, for instance on a
// signal. The arguments reach the shell as written, so the callers put paths in single quotes.
int run(const std::string& args) {
    const int raw = std::system(("'" + kShoalrun.string() + "' " + args).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The CSV output of `indata` against readIndata and compute.
void checkCsv(const fs::path& indata, const std::string& csvText, std::size_t* notComputed) {
    // The ASSERT checks in here leave this function but not the test that called it. `notComputed`
    // is counted up and not reset, so the caller starts it at zero.
    const InputFile file = readIndata(indata.string());
    ASSERT_EQ(file.error, "");
    std::vector<RunInput> inputs;
    for (const auto& r : file.rows) inputs.push_back(r.input);
    // The results are sized before the call, one for each input at the same index; the loops below
    // rely on that pairing.
    std::vector<RunResult> results(inputs.size());
    compute(inputs, results, 4);
    // Unreadable rows were passed to compute as well, to keep the indices aligned. What it made of
    // them is replaced here by an empty result with the reader's status and message, which is what
    // the CSV has to show.
    for (std::size_t i = 0; i < file.rows.size(); ++i)
        if (file.rows[i].status == RunStatus::Unreadable) {
            results[i] = RunResult{};
            results[i].status = RunStatus::Unreadable;
            results[i].message = file.rows[i].message;
        }

    const auto rows = parseCsv(csvText);
    // One row more than the input has, for the header, and below one column more than the field
    // table has, for the line number. Hence the shifts i + 1 and k + 1.
    ASSERT_EQ(rows.size(), file.rows.size() + 1);
    const auto table = fields();
    ASSERT_EQ(rows[0].size(), table.size() + 1);
    EXPECT_EQ(rows[0][0], "line");
    for (std::size_t k = 0; k < table.size(); ++k) EXPECT_EQ(rows[0][k + 1], table[k].name);
    for (std::size_t i = 0; i < file.rows.size(); ++i) {
        const auto& cells = rows[i + 1];
        const RunInput& in = file.rows[i].input;
        const RunResult& res = results[i];
        const std::string what = "row " + std::to_string(i) + " (line " + cells[0] + ")";
        ASSERT_EQ(cells.size(), table.size() + 1) << what;
        EXPECT_EQ(std::stoll(cells[0]), file.rows[i].line) << what;
        if (res.status != RunStatus::Computed) ++*notComputed;
        for (std::size_t k = 0; k < table.size(); ++k) {
            const FieldInfo& f = table[k];
            const std::string& cell = cells[k + 1];
            // Texts come before the test for a computed run, since columns such as the status and
            // its message are filled for runs that failed too.
            if (f.type == FieldInfo::Type::Text) {
                EXPECT_EQ(cell, f.text(in, res)) << what << " " << f.name;
                continue;
            }
            // The condition covers results alone: the input columns of a run that was not computed
            // are still compared as numbers further down.
            if (f.kind == FieldInfo::Kind::Result && res.status != RunStatus::Computed) {
                EXPECT_EQ(cell, "") << what << " " << f.name;
                continue;
            }
            const double want = f.number(in, res);
            if (std::isnan(want)) {
                // A quantity the run does not compute: an empty cell.
                EXPECT_EQ(cell, "") << what << " " << f.name;
                continue;
            }
            char* end = nullptr;
            const double got = std::strtod(cell.c_str(), &end);
            // strtod gives 0 for an empty cell and stops at the first character it cannot use, so
            // the cell must hold something and be read to its end.
            EXPECT_TRUE(!cell.empty() && *end == '\0') << what << " " << f.name << ": \"" << cell << "\"";
            // Comparing the bits also tells -0 from 0, which compare equal as doubles.
            EXPECT_EQ(bits(got), bits(want)) << what << " " << f.name << ": " << cell << " vs " << want;
            // Fields that are not reals must look like integers: 7 passes, while 7.0 or 7e0 fails
            // although strtod reads the same value.
            if (f.type != FieldInfo::Type::Real) {
                EXPECT_EQ(cell.find_first_of(".e"), std::string::npos) << what << " " << f.name << ": " << cell;
            }
        }
        // Stops after the first row with a failure, so that one fault does not fill the log with
        // thousands of rows.
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace

TEST(CliOutput, CsvReadsBackToTheLibrarysDoubles) {
    ASSERT_TRUE(fs::exists(kShoalrun)) << kShoalrun;
    shoalrun::test::TempFolder tmp;
    const fs::path indata = tmp.path() / "INDATA";
    const std::string gen =
        "python3 '" + (fs::path(SHOALRUN_TEST_DATA) / ".." / "bench" / "gen_indata.py").string() + "'";
    // The fixed seed makes the generator write the same rows each time, which keeps a failure
    // repeatable.
    ASSERT_EQ(std::system((gen + " hostile 4000 --seed 33 --stop 2500 > '" + indata.string() + "'").c_str()), 0);
    // Written before the program and checkCsv run, so that both find the same six parameters
    // beside INDATA.
    std::ofstream(tmp.path() / "COHESIVE") << "150 0.12 0.09 0.0004 0.5 3E-5\n";
    const std::string out = (tmp.path() / "out.csv").string();
    // Status 2 reports that some runs were not computed; the output is still written and is
    // checked below.
    EXPECT_EQ(run("run '" + indata.string() + "' -o '" + out + "' --jobs 3"), 2);
    std::size_t notComputed = 0;
    checkCsv(indata, slurp(out), &notComputed);
    // Guards the test itself: without enough failed runs among the rows, the checks for empty
    // cells would hardly be exercised.
    EXPECT_GT(notComputed, 200u);
    // The same bytes on one thread.
    const std::string one = (tmp.path() / "one.csv").string();
    EXPECT_EQ(run("run '" + indata.string() + "' -o '" + one + "' --jobs 1 --quiet"), 2);
    EXPECT_EQ(slurp(out), slurp(one));
}

TEST(CliOutput, EveryCaseFolder) {
    shoalrun::test::TempFolder tmp;
    // The folders come in no fixed order and share one out.csv, which each run writes anew; the
    // trace names the INDATA that a failure belongs to.
    for (const auto& entry : fs::directory_iterator(fs::path(SHOALRUN_TEST_DATA) / "cases")) {
        const fs::path indata = entry.path() / "INDATA";
        if (!fs::is_regular_file(indata)) continue;
        SCOPED_TRACE(indata.string());
        const std::string out = (tmp.path() / "out.csv").string();
        const int status = run("run '" + indata.string() + "' -o '" + out + "'");
        std::size_t notComputed = 0;
        checkCsv(indata, slurp(out), &notComputed);
        // The exit status has to agree with the rows: 0 when all runs were computed, 2 as soon as
        // one was not.
        EXPECT_EQ(status, notComputed == 0 ? 0 : 2);
        if (::testing::Test::HasFailure()) return;
    }
}
