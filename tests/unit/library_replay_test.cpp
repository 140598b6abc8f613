// The INDATA reader as data against the batch program: every case folder and
// a random corpus of more than 10^4 runs read with readIndata and computed
// with compute(), each field bit for bit against the run record that the
// batch routine (READBCH and computeBatchRun on one record, as SHRBATCH runs
// them) leaves for the same file, and the rows of dropped and rejected runs
// against the batch reader's own count and warnings.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bits.h"
#include "blcom.h"
#include "channels.h"
#include "cohesive.h"
#include "readbch.h"
#include "record.h"
#include "run_driver.h"
#include "steps.h"
#include "shoalrun/compute.h"
#include "shoalrun/indata.h"
#include "result_rules.h"
#include "test_files.h"

namespace fs = std::filesystem;
using namespace shoalrun;

namespace {

// One run the batch handed on, as the record held it before and after.
struct BatchRun {
    RunRecord before;  // the values READBCH put in the record
    RunRecord after;   // the record after computeBatchRun
    bool computed = false;
    RunRecord touched;  // the run again on a record whose results hold kPoison: what it assigns
};

// A quiet NaN with a payload no step computes: a result field that still
// holds it after a run was not assigned by that run, and keeps the previous
// run's value in the batch record.
const double kPoison = [] {
    const std::uint64_t u = 0x7FF8DEADBEEF1616ULL;
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}();

constexpr INT kPoisonFlag = -1616;

// The real result fields of the record (the values after the inputs and the
// cohesive parameters).
constexpr double RunRecord::*kResults[] = {
    &RunRecord::UB,      &RunRecord::AB,      &RunRecord::WL,      &RunRecord::Z0C,
    &RunRecord::FCW,     &RunRecord::UA,      &RunRecord::PHIB,    &RunRecord::U100,
    &RunRecord::PHI100,  &RunRecord::USTCS,   &RunRecord::USTWS,   &RunRecord::USTCWS,
    &RunRecord::USTC,    &RunRecord::USTW,    &RunRecord::USTCW,   &RunRecord::USTCR,
    &RunRecord::USTCRS,  &RunRecord::UCR,     &RunRecord::UCRS,    &RunRecord::DGR,
    &RunRecord::AGR,     &RunRecord::AWFAC,   &RunRecord::TBEDOFF, &RunRecord::TBEDON,
    &RunRecord::TSUSOFF, &RunRecord::TSUSON,  &RunRecord::PCTBED,  &RunRecord::PCTSUS,
    &RunRecord::USTCS1,  &RunRecord::USTCSX,  &RunRecord::USTWSX,  &RunRecord::USTCWSX,
    &RunRecord::USTCWSM, &RunRecord::SEDV,    &RunRecord::SEDM,    &RunRecord::SEDIR,
    &RunRecord::SEDXC,   &RunRecord::SEDXT,   &RunRecord::SEDYM,   &RunRecord::CCALC,
    &RunRecord::EFFK};

// Every real result field of the record (IBRK, a flag, is poisoned apart).
template <class F>
void forEachResult(RunRecord& r, F f) {
    for (auto m : kResults) f(r.*m);
}

// A run the batch reader dropped: the line where its values start and the
// line of the value that could not be read, from its warning.
struct Dropped {
    long long first = 0, line = 0;
};

struct Batch {
    std::vector<BatchRun> runs;  // (`touched` filled by markTouched)
    std::vector<Dropped> dropped;
    IndataProgress progress;
};

void collectDropped(Batch& b) {
    static const std::regex valueLine(R"( INDATA LINE (\d+): )");
    static const std::regex runLines(R"( THE RUN OF LINES? (\d+)(?: TO (\d+))? )");
    for (const auto& w : channels().warnings) {
        if (w.code != "unreadable_value") continue;
        std::smatch a, r;
        ASSERT_TRUE(std::regex_search(w.text, a, valueLine)) << w.text;
        ASSERT_TRUE(std::regex_search(w.text, r, runLines)) << w.text;
        b.dropped.push_back({std::stoll(r[1]), std::stoll(a[1])});
    }
}

// The batch routine on one INDATA, as SHRBATCH's driver runs it on one
// processor: the cohesive parameters loaded into a fresh record, the header
// line skipped, then READBCH and computeBatchRun on the same record.
Batch runBatch(const fs::path& indata) {
    Batch b;
    channels().clear();
    RunRecord r;
    loadCohesiveParameters(r, (indata.parent_path() / "COHESIVE").string());
    std::ifstream in(indata, std::ios::binary);
    std::string header;
    readLine(in, header);
    indataStream() = &in;
    indataProgress() = IndataProgress{};
    for (;;) {
        const bool more = READBCH(r.IRUN, r.D, r.U, r.Z, r.DIR, r.WHT, r.PER, r.WDIR, r.D50, r.RH,
                                  r.F, r.RHOS, r.RHOW, r.IP1, r.IP2);
        collectDropped(b);
        channels().clear();
        if (!more) break;
        BatchRun run;
        run.before = r;
        run.computed = computeBatchRun(r);
        run.after = r;
        b.runs.push_back(run);
        channels().clear();
    }
    b.progress = indataProgress();
    indataStream() = nullptr;
    // Which result fields each run assigns: the run once more on a record
    // holding its inputs and poisoned results, from a fresh boundary layer.
    for (auto& run : b.runs) {
        RunRecord p = run.before;
        forEachResult(p, [](double& v) { v = kPoison; });
        p.IBRK = kPoisonFlag;
        BLCOM() = Blcom{};
        computeBatchRun(p);
        channels().clear();
        run.touched = p;
    }
    return b;
}

using test::bits;

#define EXPECT_BITS(a, b, what) \
    EXPECT_EQ(bits(a), bits(b)) << what << ": " << (a) << " vs " << (b) << " (" #a ")"

// Every input value of the row against the record READBCH filled.
void compareInput(const RunInput& in, const RunRecord& r, const std::string& what) {
    EXPECT_EQ(in.run_number, r.IRUN) << what;
    EXPECT_BITS(in.depth, r.D, what);
    EXPECT_BITS(in.current_speed, r.U, what);
    EXPECT_BITS(in.current_height, r.Z, what);
    EXPECT_BITS(in.current_direction, r.DIR, what);
    EXPECT_BITS(in.wave_height, r.WHT, what);
    EXPECT_BITS(in.wave_period, r.PER, what);
    EXPECT_BITS(in.wave_direction, r.WDIR, what);
    EXPECT_BITS(in.grain_size, r.D50, what);
    EXPECT_BITS(in.roughness_height, r.RH, what);
    EXPECT_BITS(in.fraction, r.F, what);
    EXPECT_BITS(in.sediment_density, r.RHOS, what);
    EXPECT_BITS(in.water_density, r.RHOW, what);
    EXPECT_EQ(in.method, r.IP1) << what;
    EXPECT_EQ(in.friction, r.IP2) << what;
    EXPECT_BITS(in.cohesive.initial_concentration, r.CINIT, what);
    EXPECT_BITS(in.cohesive.erosion_stress, r.TAUCE, what);
    EXPECT_BITS(in.cohesive.deposition_stress, r.TAUCD, what);
    EXPECT_BITS(in.cohesive.settling_velocity, r.WSET, what);
    EXPECT_BITS(in.cohesive.resuspension_probability, r.PROBR, what);
    EXPECT_BITS(in.cohesive.erosion_coefficient, r.ERCOEF, what);
}

// Each real result of RunResult beside the record field it is taken from.
struct ResultPair {
    const char* name;
    double RunResult::*result;
    double RunRecord::*record;
};

constexpr ResultPair kPairs[] = {
    {"orbital_velocity", &RunResult::orbital_velocity, &RunRecord::UB},
    {"orbital_excursion", &RunResult::orbital_excursion, &RunRecord::AB},
    {"wavelength", &RunResult::wavelength, &RunRecord::WL},
    {"roughness_height_used", &RunResult::roughness_height_used, &RunRecord::RH},
    {"apparent_roughness", &RunResult::apparent_roughness, &RunRecord::Z0C},
    {"friction_factor", &RunResult::friction_factor, &RunRecord::FCW},
    {"current_speed_bl", &RunResult::current_speed_bl, &RunRecord::UA},
    {"angle_bl", &RunResult::angle_bl, &RunRecord::PHIB},
    {"current_speed_1m", &RunResult::current_speed_1m, &RunRecord::U100},
    {"angle_folded", &RunResult::angle_folded, &RunRecord::PHI100},
    {"ustar_current_skin", &RunResult::ustar_current_skin, &RunRecord::USTCS},
    {"ustar_wave_skin", &RunResult::ustar_wave_skin, &RunRecord::USTWS},
    {"ustar_combined_skin", &RunResult::ustar_combined_skin, &RunRecord::USTCWS},
    {"ustar_current", &RunResult::ustar_current, &RunRecord::USTC},
    {"ustar_wave", &RunResult::ustar_wave, &RunRecord::USTW},
    {"ustar_combined", &RunResult::ustar_combined, &RunRecord::USTCW},
    {"ustar_critical_bedload", &RunResult::ustar_critical_bedload, &RunRecord::USTCR},
    {"ustar_critical_suspension", &RunResult::ustar_critical_suspension, &RunRecord::USTCRS},
    {"velocity_critical_bedload", &RunResult::velocity_critical_bedload, &RunRecord::UCR},
    {"velocity_critical_suspension", &RunResult::velocity_critical_suspension, &RunRecord::UCRS},
    {"dimensionless_grain_size", &RunResult::dimensionless_grain_size, &RunRecord::DGR},
    {"critical_mobility", &RunResult::critical_mobility, &RunRecord::AGR},
    {"time_bedload_off", &RunResult::time_bedload_off, &RunRecord::TBEDOFF},
    {"time_bedload_on", &RunResult::time_bedload_on, &RunRecord::TBEDON},
    {"time_suspension_off", &RunResult::time_suspension_off, &RunRecord::TSUSOFF},
    {"time_suspension_on", &RunResult::time_suspension_on, &RunRecord::TSUSON},
    {"percent_bedload", &RunResult::percent_bedload, &RunRecord::PCTBED},
    {"percent_suspension", &RunResult::percent_suspension, &RunRecord::PCTSUS},
    {"ustar_current_sternberg", &RunResult::ustar_current_sternberg, &RunRecord::USTCS1},
    {"ustar_current_transport", &RunResult::ustar_current_transport, &RunRecord::USTCSX},
    {"ustar_wave_transport", &RunResult::ustar_wave_transport, &RunRecord::USTWSX},
    {"ustar_combined_transport", &RunResult::ustar_combined_transport, &RunRecord::USTCWSX},
    {"ustar_combined_gm", &RunResult::ustar_combined_gm, &RunRecord::USTCWSM},
    {"volume_rate", &RunResult::volume_rate, &RunRecord::SEDV},
    {"mass_rate", &RunResult::mass_rate, &RunRecord::SEDM},
    {"direction", &RunResult::direction, &RunRecord::SEDIR},
    {"crest_transport", &RunResult::crest_transport, &RunRecord::SEDXC},
    {"trough_transport", &RunResult::trough_transport, &RunRecord::SEDXT},
    {"across_rate", &RunResult::across_rate, &RunRecord::SEDYM},
    {"concentration", &RunResult::concentration, &RunRecord::CCALC},
    {"bagnold_efficiency", &RunResult::bagnold_efficiency, &RunRecord::EFFK},
};

const test::ResultRules& rules() {
    static const test::ResultRules r =
        test::readResultRules(fs::path(SHOALRUN_TEST_DATA) / ".." / "docs" / "library.md");
    return r;
}

// The conditions of the table "When a result is defined" (docs/library.md),
// judged on the path the batch's run took: its record `r` (with the fields
// it did not assign at 0).
bool holdsOnRecord(const std::string& c, const RunRecord& r, const RunResult& x) {
    const int m = (r.IP1 >= 1 && r.IP1 <= 7) ? r.IP1 : 1;
    if (c == "always") return true;
    if (c == "surface waves") return r.WL != 0;
    if (c == "waves") return r.UB != 0;
    if (c == "current") return r.U != 0;
    if (c == "no Smith friction") return r.IP2 != 2;
    if (c == "ripples") return r.RH != 0;
    if (c == "method 3") return m == 3;
    if (c == "method 5") return m == 5;
    if (c == "method 7") return m == 7;
    if (c == "not method 7") return m != 7;
    if (c == "method 1, 2, 4 or 5") return m == 1 || m == 2 || m == 4 || m == 5;
    if (c == "suspension stops") return r.TSUSOFF != 0;
    if (c == "suspension resumes") return r.TSUSON != 0;
    if (c == "bedload stops") return r.TBEDOFF != 0;
    if (c == "bedload resumes") return r.TBEDON != 0;
    if (c == "rate computable") return !(m == 7 && x.hasWarning("cohesive_undefined"));
    if (c == "moving") return r.SEDM != 0;
    if (c == "direction rule")
        return !(r.SEDM != 0 && r.UB != 0 && r.U != 0 && m <= 5 && std::fabs(r.DIR - r.WDIR) > 360);
    ADD_FAILURE() << "a condition the replay does not judge: " << c;
    return false;
}

// Every result field against the record the batch left: bit for bit where
// the table calls it defined on the batch's path, NaN where it does not. A
// field the run does not assign is 0 in the result (the batch record keeps
// an older value).
void compareResult(const RunResult& x, const RunRecord& batch, const RunRecord& touched,
                   const std::string& what) {
    RunRecord r = batch;
    {
        RunRecord t = touched;
        std::vector<bool> untouched;
        forEachResult(t, [&](double& v) { untouched.push_back(bits(v) == bits(kPoison)); });
        std::size_t k = 0;
        forEachResult(r, [&](double& v) {
            if (untouched[k++]) v = 0;
        });
    }
    ASSERT_EQ(rules().error, "");
    EXPECT_EQ(x.breaking, touched.IBRK != kPoisonFlag && r.IBRK != 0) << what;
    for (const auto& p : kPairs) {
        const auto rule = rules().definedWhen.find(p.name);
        ASSERT_NE(rule, rules().definedWhen.end()) << p.name;
        const bool defined = test::holdsAll(
            rule->second, [&](const std::string& c) { return holdsOnRecord(c, r, x); });
        if (defined) {
            EXPECT_BITS(x.*p.result, r.*p.record, what + " " + p.name);
        } else {
            EXPECT_TRUE(std::isnan(x.*p.result)) << what << " " << p.name << ": " << x.*p.result
                                                 << " where the batch's path computes none";
        }
    }
}

struct ReplayCount {
    std::size_t computed = 0, rejected = 0, notComputable = 0, unreadable = 0;
};

// readIndata and compute against the batch routine on one file.
ReplayCount replay(const fs::path& indata) {
    ReplayCount n;
    const Batch batch = runBatch(indata);
    const InputFile file = readIndata(indata.string());
    EXPECT_EQ(file.error, "") << indata;
    std::vector<RunInput> inputs;
    for (const auto& row : file.rows) inputs.push_back(row.input);
    std::vector<RunResult> results(inputs.size());
    compute(inputs, results, 4);

    std::size_t next = 0, nextDropped = 0;
    auto failures = [] {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    };
    const int failuresBefore = failures();
    for (std::size_t i = 0; i < file.rows.size(); ++i) {
        const InputRow& row = file.rows[i];
        const std::string what = indata.string() + " row " + std::to_string(i) + " (line " +
                                 std::to_string(row.line) + ")";
        if (row.status == RunStatus::Unreadable) {
            ++n.unreadable;
            // The run the batch reader dropped, from the same line, with the
            // same line of the bad value; or the run the file ends in.
            if (nextDropped < batch.dropped.size()) {
                const Dropped& d = batch.dropped[nextDropped++];
                EXPECT_EQ(row.line, d.first) << what << ": " << row.message;
                EXPECT_EQ(row.message.rfind("line " + std::to_string(d.line) + ": ", 0), 0u)
                    << what << ": " << row.message;
            } else {
                EXPECT_EQ(i + 1, file.rows.size()) << what << ": " << row.message;
                EXPECT_NE(row.message.find("the file ends before"), std::string::npos) << what;
            }
            continue;
        }
        const RunResult* x = &results[i];
        // A method or friction code outside its set is refused by the
        // library; the batch computes it as method 1 (Grant and Madsen for
        // the friction), so the run as the batch reads it is computed here.
        RunResult readAs;
        if (x->status == RunStatus::Rejected && !x->rejected_fields.empty() &&
            std::all_of(x->rejected_fields.begin(), x->rejected_fields.end(),
                        [](const std::string& f) { return f == "IP1" || f == "IP2"; })) {
            RunInput in = row.input;
            if (in.method < 1 || in.method > 7) in.method = 1;
            if (in.friction != 2) in.friction = 1;
            readAs = compute(in);
            x = &readAs;
        }
        if (x->status == RunStatus::Rejected) {
            ++n.rejected;
            continue;
        }
        if (next >= batch.runs.size()) {
            ADD_FAILURE() << what << ": the batch computed fewer runs";
            break;
        }
        const BatchRun& b = batch.runs[next++];
        compareInput(row.input, b.before, what);
        // What the reader's checks of a run that carries its roughness height
        // rest on: the friction step of an accepted run leaves a finite
        // roughness height of 0 or more, as the checks ask of one given.
        EXPECT_TRUE(std::isfinite(x->roughness_height_used) && x->roughness_height_used >= 0)
            << what << ": " << x->roughness_height_used;
        EXPECT_EQ(x->status == RunStatus::Computed, b.computed) << what << ": " << x->message;
        if (b.computed) {
            ++n.computed;
            compareResult(*x, b.after, b.touched, what);
        } else {
            ++n.notComputable;
            EXPECT_EQ(x->status, RunStatus::NotComputable) << what;
            EXPECT_BITS(x->roughness_height_used, b.after.RH, what);
        }
        if (failures() != failuresBefore) return n;  // one faulty run tells the story
    }
    EXPECT_EQ(next, batch.runs.size()) << indata << ": runs the batch computed that have no row";
    // The reader itself computes nothing: a caller that computes its rows in
    // file order and carries the roughness height from its own results gets
    // the rows readIndata gives.
    IndataReader reader(indata.string());
    RoughnessCarry carry;
    InputRow row;
    std::size_t i = 0;
    for (; reader.next(row); ++i) {
        if (i >= file.rows.size()) break;
        const InputRow& expected = file.rows[i];
        const std::string what = indata.string() + " row " + std::to_string(i) + " in order";
        EXPECT_EQ(row.roughness_carried, expected.roughness_carried) << what;
        if (row.status == RunStatus::Unreadable) {
            EXPECT_EQ(row.message, expected.message) << what;
            continue;
        }
        carry.fill(row);
        RunRecord held;
        putInput(expected.input, held);
        compareInput(row.input, held, what);
        // A code the library refuses and the batch computes as 1 carries the
        // roughness height of the run as the batch computes it.
        const RunResult& own = results[i];
        const bool readAsOne = own.status == RunStatus::Rejected && !own.rejected_fields.empty() &&
                               std::all_of(own.rejected_fields.begin(), own.rejected_fields.end(),
                                           [](const std::string& f) { return f == "IP1" || f == "IP2"; });
        carry.note(readAsOne ? compute(asBatchComputes(row.input)) : own);
        if (failures() != failuresBefore) return n;
    }
    EXPECT_EQ(i, file.rows.size()) << indata;
    EXPECT_EQ(nextDropped, batch.dropped.size()) << indata;
    EXPECT_EQ(static_cast<long long>(n.unreadable - (n.unreadable > batch.dropped.size() ? 1 : 0)),
              batch.progress.runsDropped) << indata;
    EXPECT_EQ(static_cast<long long>(n.computed + n.notComputable + n.rejected),
              batch.progress.runsTaken) << indata;
    return n;
}

const char* kHeader = " #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2\n";

}  // namespace

TEST(LibraryReplay, EveryCaseFolder) {
    std::size_t cases = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(SHOALRUN_TEST_DATA) / "cases")) {
        const fs::path indata = entry.path() / "INDATA";
        if (!fs::is_regular_file(indata)) continue;
        ++cases;
        SCOPED_TRACE(indata.string());
        replay(indata);
    }
    EXPECT_GE(cases, 20u);
}

TEST(LibraryReplay, RandomCorpus) {
    shoalrun::test::TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    const std::string gen =
        "python3 '" + (fs::path(SHOALRUN_TEST_DATA) / ".." / "bench" / "gen_indata.py").string() + "'";
    struct Corpus {
        const char* args;
        std::size_t runs;
    };
    const Corpus corpora[] = {{"mixed 6000 --seed 16", 6000},
                              {"hostile 4000 --seed 17", 4000},
                              {"smith 2000 --seed 19", 2000},
                              {"hostile 2000 --seed 18 --stop 700", 2000}};
    ReplayCount total;
    int k = 0;
    for (const auto& c : corpora) {
        const fs::path dir = tmp.path() / std::to_string(k++);
        fs::create_directory(dir);
        const fs::path indata = dir / "INDATA";
        ASSERT_EQ(std::system((gen + " " + c.args + " > '" + indata.string() + "'").c_str()), 0);
        if (k == 4) shoalrun::test::writeFile(dir / "COHESIVE", "100, 0.1 0.08\n2*0.0005 2.5E-4\n");
        SCOPED_TRACE(c.args);
        const ReplayCount n = replay(indata);
        total.computed += n.computed;
        total.rejected += n.rejected;
        total.unreadable += n.unreadable;
        total.notComputable += n.notComputable;
    }
    // The corpus reaches every kind of row.
    EXPECT_GE(total.computed + total.rejected + total.unreadable + total.notComputable, 10000u);
    EXPECT_GT(total.rejected, 100u);
    EXPECT_GT(total.unreadable, 50u);
    EXPECT_GE(total.notComputable, 1u);
}

// Line numbers, nulls and the end of the file on a small file whose rows are
// known by hand.
TEST(LibraryReplay, LinesNullsAndTheEndOfTheFile) {
    shoalrun::test::TempFolder tmp;
    const fs::path indata = tmp.path() / "INDATA";
    shoalrun::test::writeFile(indata, std::string(kHeader) +
                      "\r\n"                                                           // 2
                      "  1 10 0.5 1 0 0 0 0 0.0002 0 1 2650 1025 1 1\r\n"              // 3
                      "\n"                                                             // 4
                      "  2 10 0.5 1 0 1 8 0 0.0002,,1 2650 1025 1 1\n"                  // 5: RH null
                      "  3 10 X 1 0 1 8 0 0.0002 0 1 2650 1025 1 1\n"                  // 6: unreadable
                      "  4 -10 0.5 1 0 1 8 0 0.0002 0.01 1 2650 1025 1 1\n"            // 7: rejected
                      "  5 12 0.4\n 1 0 1 8 0 0.0003,,1 2650 1025 1 1\n"              // 8-9: over two lines
                      "  6 12 0.4 1 0 1 8\n");                                          // 10: incomplete
    shoalrun::test::writeFile(tmp.path() / "COHESIVE", "1 2 3 4 5 6\n");
    const InputFile f = readIndata(indata.string());
    EXPECT_EQ(f.error, "");
    ASSERT_EQ(f.rows.size(), 6u);
    const std::int64_t lines[] = {3, 5, 6, 7, 8, 10};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(f.rows[i].line, lines[i]) << i;
    EXPECT_EQ(f.rows[0].status, RunStatus::Computed);
    // Run 1, a current alone with RH 0: its friction step takes the grain size, and run 2's
    // null RH carries that over.
    EXPECT_EQ(f.rows[1].input.roughness_height, 0.0002);
    EXPECT_EQ(f.rows[2].status, RunStatus::Unreadable);
    EXPECT_EQ(f.rows[2].message,
              "line 6: \"X\" cannot be read as U (current_speed, a real number): the run is dropped");
    EXPECT_EQ(f.rows[2].input.run_number, 3);
    EXPECT_EQ(f.rows[3].status, RunStatus::Computed);
    EXPECT_EQ(compute(f.rows[3].input).status, RunStatus::Rejected);
    // The rejected run 4 is not carried: run 5's null RH is run 2's.
    EXPECT_EQ(f.rows[4].input.roughness_height, 0.0002);
    EXPECT_EQ(f.rows[4].input.grain_size, 0.0003);
    EXPECT_EQ(f.rows[4].input.cohesive.erosion_coefficient, 6.0);
    EXPECT_EQ(f.rows[5].status, RunStatus::Unreadable);
    EXPECT_EQ(f.rows[5].message,
              "line 10: the file ends before the value of WDIR (wave_direction): the run is incomplete");
    replay(indata);
}

// A null roughness height after a run of Smith's friction in combined flow:
// that run's friction step replaces the roughness height given (1 cm) with
// the grain roughness it converges to, the grain diameter (the roughness
// length found is a fraction of it, RKB = Z0 / (Z0 / D50)), so the next run
// takes 0.0003 m, not the 0.01 given. The reader alone holds the 0.01 and
// marks the row; readIndata and the batch take the friction step's.
TEST(LibraryReplay, RoughnessCarriedAfterSmithFriction) {
    shoalrun::test::TempFolder tmp;
    const fs::path indata = tmp.path() / "INDATA";
    shoalrun::test::writeFile(indata, std::string(kHeader) +
                      "  1 10 0.5 1 0 1 8 0 0.0003 0.01 1 2650 1025 1 2\n"
                      "  2 12,,,,,,,,, 1 2650 1025 1 2\n"
                      "  3 12,,,,,,,,, 1 2650 1025 1 1\n");
    const InputFile f = readIndata(indata.string());
    ASSERT_EQ(f.rows.size(), 3u);
    EXPECT_FALSE(f.rows[0].roughness_carried);
    EXPECT_TRUE(f.rows[1].roughness_carried);
    EXPECT_NEAR(f.rows[1].input.roughness_height, 0.0003, 1e-15);
    EXPECT_EQ(f.rows[1].input.roughness_height, compute(f.rows[0].input).roughness_height_used);
    EXPECT_EQ(f.rows[2].input.roughness_height, compute(f.rows[1].input).roughness_height_used);

    IndataReader reader(indata.string());
    InputRow row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_TRUE(reader.lastRowAccepted());
    ASSERT_TRUE(reader.next(row));
    EXPECT_TRUE(row.roughness_carried);
    EXPECT_EQ(row.input.roughness_height, 0.01);
    EXPECT_EQ(row.input.depth, 12.0);
    EXPECT_EQ(row.input.grain_size, 0.0003);
    replay(indata);
}

// A dropped run that leaves its roughness height null shows the one the run
// record holds then: run 1's friction step turns its RH of 0 into the grain
// size, 0.0002 m, which run 2 takes; the dropped run 3 comes before any run
// is computed from run 2's values, so it shows run 2's roughness height, the
// 0.0002 it took (not the 0 given on line 2).
TEST(LibraryReplay, DroppedRunShowsTheCarriedRoughness) {
    shoalrun::test::TempFolder tmp;
    const fs::path indata = tmp.path() / "INDATA";
    shoalrun::test::writeFile(indata, std::string(kHeader) +
                      "  1 10 0.5 1 0 0 0 0 0.0002 0 1 2650 1025 1 1\n"
                      "  2 12,,,,,,,,, 1 2650 1025 1 1\n"
                      "  3 12 X,,,,,,,, 1 2650 1025 1 1\n");
    const InputFile f = readIndata(indata.string());
    ASSERT_EQ(f.rows.size(), 3u);
    EXPECT_EQ(f.rows[1].input.roughness_height, 0.0002);
    EXPECT_EQ(f.rows[2].status, RunStatus::Unreadable);
    EXPECT_TRUE(f.rows[2].roughness_carried);
    EXPECT_EQ(f.rows[2].input.roughness_height, 0.0002);
    EXPECT_EQ(f.rows[2].fault.kind, ReadFault::Kind::Unreadable);
    EXPECT_EQ(f.rows[2].fault.field, 2u);
    EXPECT_EQ(f.rows[2].fault.text, "X");
    replay(indata);
}

TEST(LibraryReplay, FilesThatCannotBeRead) {
    shoalrun::test::TempFolder tmp;
    EXPECT_NE(readIndata((tmp.path() / "none").string()).error.find("none: cannot be opened for reading: No such file"),
              std::string::npos);
    EXPECT_NE(readIndata(tmp.path().string()).error.find("it is a folder"), std::string::npos);
    shoalrun::test::writeFile(tmp.path() / "empty", "");
    EXPECT_NE(readIndata((tmp.path() / "empty").string()).error.find("is empty: it has no header line"),
              std::string::npos);
    shoalrun::test::writeFile(tmp.path() / "header", kHeader);
    const InputFile h = readIndata((tmp.path() / "header").string());
    EXPECT_EQ(h.error, "");
    EXPECT_TRUE(h.rows.empty());
    // A COHESIVE that cannot be read: zeros, as the batch takes them.
    shoalrun::test::writeFile(tmp.path() / "INDATA", std::string(kHeader) + "1 10 0.5 1 0 1 8 0 0.00002 0 1 2650 1025 7 1\n");
    shoalrun::test::writeFile(tmp.path() / "COHESIVE", "1 2 nonsense\n");
    IndataReader reader((tmp.path() / "INDATA").string());
    InputRow row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.input.cohesive.initial_concentration, 0.0);
    EXPECT_NE(reader.cohesiveWarning().find("COHESIVE: cannot be read"), std::string::npos);
    replay(tmp.path() / "INDATA");
}
