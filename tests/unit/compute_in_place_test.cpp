// compute() writing into a result that held another run, and without the
// bedform names: every field the same as a fresh compute() of the run, to
// the bit, whatever the result held before and whatever the boundary-layer
// state of the thread; with the faster forms, the same to a stated
// tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "bits.h"
#include "blcom.h"
#include "precision.h"
#include "shoalrun/compute.h"
#include "shoalrun/fields.h"

using namespace shoalrun;

namespace {

using test::bits;

bool isBedformName(const FieldInfo& f) {
    const std::string name = f.name;
    return name == "wave_bedforms" || name == "current_bedforms" || name == "mixed_bedforms";
}

// Every result column of the field table (status, message, rejected fields,
// warnings, results, classification), numbers to the bit; the names of the
// bedforms only when `withNames`, and empty in `got` otherwise.
void expectSameResult(const RunInput& in, const RunResult& got, const RunResult& fresh,
                      bool withNames, const std::string& what) {
    int columns = 0;
    for (const FieldInfo& f : fields()) {
        if (f.kind != FieldInfo::Kind::Result) continue;
        ++columns;
        if (f.type == FieldInfo::Type::Text) {
            if (isBedformName(f) && !withNames) {
                EXPECT_EQ(f.text(in, got), "") << what << ": " << f.name;
            } else {
                EXPECT_EQ(f.text(in, got), f.text(in, fresh)) << what << ": " << f.name;
            }
        } else {
            EXPECT_EQ(bits(f.number(in, got)), bits(f.number(in, fresh)))
                << what << ": " << f.name << " " << f.number(in, got) << " vs "
                << f.number(in, fresh);
        }
    }
    EXPECT_GT(columns, 50) << "the table lists the result columns";
    // The warnings' codes and texts one by one (the table joins them).
    ASSERT_EQ(got.warnings.size(), fresh.warnings.size()) << what;
    for (std::size_t k = 0; k < got.warnings.size(); ++k) {
        EXPECT_EQ(got.warnings[k].code, fresh.warnings[k].code) << what;
        EXPECT_EQ(got.warnings[k].text, fresh.warnings[k].text) << what;
    }
    EXPECT_EQ(got.rejected_fields, fresh.rejected_fields) << what;
}

RunInput run(double d, double u, double dir, double wht, double per, double wdir, double d50,
             double rh, int method, int friction) {
    RunInput in;
    in.depth = d;
    in.current_speed = u;
    in.current_direction = dir;
    in.wave_height = wht;
    in.wave_period = per;
    in.wave_direction = wdir;
    in.grain_size = d50;
    in.roughness_height = rh;
    in.method = method;
    in.friction = friction;
    return in;
}

// Runs of every kind whose results differ in what they fill: each method
// under a current alone, waves alone and combined flows (along and across),
// both friction methods, warnings of several kinds, a rejected run, a run
// the model cannot compute, the Smith method without waves, a cohesive run.
std::vector<RunInput> variedRuns() {
    std::vector<RunInput> runs;
    for (int method = 1; method <= 7; ++method) {
        const double d50 = method == 7 ? 0.00002 : 0.0003;
        runs.push_back(run(12, 0.6, 30, 0, 0, 0, d50, 0, method, 1));           // current alone
        runs.push_back(run(12, 0, 0, 1.5, 9, 80, d50, 0.02, method, 1));        // waves alone
        runs.push_back(run(15, 0.5, 40, 2, 10, 50, d50, 0, method, 1));         // along, G-M
        runs.push_back(run(15, 0.9, 40, 1.2, 8, 40, d50, 0.03, method, 2));     // along, Smith
        runs.push_back(run(20, 0.4, 10, 2.5, 11, 95, 0.0008, 0.01, method, 1)); // across
    }
    RunInput cohesive = run(10, 0.4, 0, 1, 8, 0, 0.00001, 0, 7, 1);
    cohesive.cohesive = {50, 0.1, 0.05, 0.001, 0.5, 0.002};
    runs.push_back(cohesive);
    runs.push_back(run(-5, 0.5, 0, 0, 0, 0, 0.0003, 0, 1, 1));       // rejected: depth
    runs.push_back(run(10, 0.5, 0, 0, 0, 0, 0.00002, 0, 5, 1));      // too fine for Ackers-White
    runs.push_back(run(10, 0.5, 0, 0, 0, 0, 0.0003, 0, 6, 1));       // Smith without waves
    runs.push_back(run(300, 0.5, 0, 1, 5, 0, 0.0003, 0, 1, 1));      // waves that miss the bed
    return runs;
}

TEST(ComputeInPlace, ResultsReusedForOtherRunsAreAsFresh) {
    const std::vector<RunInput> runs = variedRuns();
    std::vector<RunResult> fresh;
    for (const auto& in : runs) fresh.push_back(compute(in));
    // The statuses the table is meant to hold.
    bool rejected = false, stopped = false, withWarnings = false;
    for (const auto& r : fresh) {
        rejected |= r.status == RunStatus::Rejected;
        stopped |= r.status == RunStatus::NotComputable;
        withWarnings |= !r.warnings.empty();
    }
    EXPECT_TRUE(rejected && stopped && withWarnings);

    // One result overwritten run after run, forwards and backwards, so that
    // every run follows runs of other kinds.
    RunResult reused;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t n = 0; n < runs.size(); ++n) {
            const std::size_t k = pass == 0 ? n : runs.size() - 1 - n;
            compute(runs[k], reused);
            expectSameResult(runs[k], reused, fresh[k], true,
                             "run " + std::to_string(k) + " pass " + std::to_string(pass));
        }
    }
}

TEST(ComputeInPlace, BatchCallOverwritesResultsOfOtherRuns) {
    const std::vector<RunInput> runs = variedRuns();
    std::vector<RunInput> reversed(runs.rbegin(), runs.rend());
    std::vector<RunResult> results(runs.size());
    compute(reversed, results, 1);  // the results hold other runs first
    compute(runs, results, 3);
    for (std::size_t k = 0; k < runs.size(); ++k)
        expectSameResult(runs[k], results[k], compute(runs[k]), true, "run " + std::to_string(k));
}

TEST(ComputeInPlace, WithoutBedformNamesEveryOtherFieldIsTheSame) {
    const std::vector<RunInput> runs = variedRuns();
    ComputeOptions noNames;
    noNames.bedformTexts = false;
    int named = 0;
    RunResult reused;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const RunResult fresh = compute(runs[k]);
        named += !fresh.bedforms.waveBedforms.empty() || !fresh.bedforms.currentBedforms.empty() ||
                 !fresh.bedforms.mixedBedforms.empty();
        const std::string what = "run " + std::to_string(k);
        expectSameResult(runs[k], compute(runs[k], noNames), fresh, false, what);
        // Into a result that held the names of another run.
        compute(runs[(k + 1) % runs.size()], reused);
        compute(runs[k], reused, noNames);
        expectSameResult(runs[k], reused, fresh, false, what + " reused");
    }
    EXPECT_GT(named, 20) << "most runs of the table name bedforms";
    // The batch call takes the option too.
    std::vector<RunResult> results(runs.size());
    compute(runs, results, 2, noNames);
    for (std::size_t k = 0; k < runs.size(); ++k)
        expectSameResult(runs[k], results[k], compute(runs[k]), false, "batch run " + std::to_string(k));
}

// The Smith boundary layer is the thread's shared state: a run that reads it
// finds it as at the start of a batch, whatever the thread held before.
TEST(ComputeInPlace, SmithRunsDoNotReadTheThreadsEarlierBoundaryLayer) {
    const std::vector<RunInput> runs = variedRuns();
    for (std::size_t k = 0; k < runs.size(); ++k) {
        if (runs[k].method != 6 && runs[k].friction != 2) continue;
        const RunResult fresh = compute(runs[k]);
        Blcom& bl = BLCOM();
        const double poison = std::numeric_limits<double>::quiet_NaN();
        for (double* v : {&bl.USTAR1, &bl.VK, &bl.USTARM, &bl.Z0, &bl.ZA, &bl.EVK0, &bl.U0,
                          &bl.XI0KER, &bl.XI0KEI, &bl.XIAKER, &bl.XIAKEI, &bl.PN, &bl.T1, &bl.T2,
                          &bl.W})
            *v = poison;
        for (int i = 0; i <= 100; ++i) bl.AM[i] = bl.BM[i] = poison;
        bl.NSAMP = -3;
        expectSameResult(runs[k], compute(runs[k]), fresh, true, "run " + std::to_string(k));
    }
}

// The faster forms change the last digits of Smith runs only: within 1e-12
// of the default's size in every number (the wave part of the profile as a
// square root instead of a power: both are within a unit in the last place
// of the exact value), the same texts; every other run to the bit. The
// default comes back for the next run.
TEST(ComputeInPlace, FastFormsDifferFromTheDefaultByRoundingInSmithRunsOnly) {
    std::vector<RunInput> runs = variedRuns();
    // Smith runs over a range of settling exponents, grains and flows.
    for (double d50 : {0.00009, 0.00015, 0.00025, 0.0004, 0.0007})
        for (double u : {0.3, 0.7, 1.1})
            for (int friction : {1, 2})
                runs.push_back(run(14, u, 20, 1.8, 9, 25, d50, 0.02, 6, friction));
    ComputeOptions fast;
    fast.fastForms = true;
    int smithRuns = 0, differing = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const RunInput& in = runs[k];
        const RunResult exact = compute(in);
        const RunResult quick = compute(in, fast);
        const std::string what = "run " + std::to_string(k);
        if (in.method != 6 || exact.status != RunStatus::Computed) {
            expectSameResult(in, quick, exact, true, what);
            continue;
        }
        ++smithRuns;
        differing += bits(quick.volume_rate) != bits(exact.volume_rate);
        for (const FieldInfo& f : fields()) {
            if (f.kind != FieldInfo::Kind::Result) continue;
            if (f.type == FieldInfo::Type::Text) {
                EXPECT_EQ(f.text(in, quick), f.text(in, exact)) << what << ": " << f.name;
            } else {
                const double a = f.number(in, quick), b = f.number(in, exact);
                if (std::isnan(b)) {
                    EXPECT_TRUE(std::isnan(a)) << what << ": " << f.name;
                } else {
                    EXPECT_LE(std::fabs(a - b), 1e-12 * std::fabs(b)) << what << ": " << f.name;
                }
            }
        }
        // The default again, to the bit.
        expectSameResult(in, compute(in), exact, true, what + " after the fast form");
    }
    EXPECT_GT(smithRuns, 25);
    EXPECT_GT(differing, 0) << "the option reaches the profile";
}

// The numbers of the library's own warnings are written as a stream writes
// them by default (six significant digits, "%.6g"), in every range of the
// general format: fixed, small, and with an exponent.
TEST(ComputeInPlace, ApplicabilityWarningNumbersAsAStreamWritesThem) {
    auto streamed = [](double v) {
        std::ostringstream s;
        s.imbue(std::locale::classic());
        s << v;
        return s.str();
    };
    struct Case {
        double depth, period, height;
    } cases[] = {{300, 5, 1}, {1234567.0, 7.25, 2}, {64.5, 0.00012345, 1},
                 {0.00002, 0.000001, 0.0000312}, {99999.95, 3.3333333, 120000}};
    for (const Case& c : cases) {
        RunInput in = run(c.depth, 0.5, 0, 1, c.period, 0, 0.0003, 0, 1, 1);
        in.current_height = c.height;
        const RunResult r = compute(in);
        std::string waves, height;
        for (const auto& w : r.warnings) {
            if (w.code == "waves_do_not_reach_bed") waves = w.text;
            if (w.code == "current_height_above_depth") height = w.text;
        }
        const double L0 = (c.period * GRAV_SI) * c.period / (2.0 * kPi);
        EXPECT_EQ(waves, "The waves of period " + streamed(c.period) + " s do not reach the bed in " +
                             streamed(c.depth) +
                             " m of water (deeper than half their deep-water wavelength of " +
                             streamed(L0) + " m): the run is computed as a current alone.");
        if (c.height > c.depth) {
            EXPECT_EQ(height.rfind("The current speed is given at " + streamed(c.height) +
                                       " m above the bed, above the water depth of " +
                                       streamed(c.depth) + " m:",
                                   0),
                      0u)
                << height;
        }
    }
}

TEST(ComputeInPlace, ClearedBoundaryLayerIsAllZero) {
    Blcom& bl = BLCOM();
    bl.USTAR1 = 3;
    bl.AM[57] = -2;
    bl.NSAMP = 50;
    bl.XIAKEI = std::numeric_limits<double>::quiet_NaN();
    bl.clear();
    for (double v : {bl.USTAR1, bl.VK, bl.USTARM, bl.Z0, bl.ZA, bl.EVK0, bl.U0, bl.XI0KER,
                     bl.XI0KEI, bl.XIAKER, bl.XIAKEI, bl.PN, bl.T1, bl.T2, bl.W})
        EXPECT_EQ(bits(v), bits(0.0));
    for (int i = 0; i <= 100; ++i) {
        EXPECT_EQ(bits(bl.AM[i]), bits(0.0));
        EXPECT_EQ(bits(bl.BM[i]), bits(0.0));
    }
    EXPECT_EQ(bl.NSAMP, 0);
}

}  // namespace
