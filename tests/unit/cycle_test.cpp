// The wave cycle as data: the phases of the samples change where the timing
// step puts the ends and restarts of suspension and bedload (within one
// sample), their shares of the period are the reported percentages, the
// shear velocity follows the vector sum of current and wave parts, a current
// alone is flat, and runs without a cycle say why.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "shoalrun/shoalrun.h"

using namespace shoalrun;

namespace {

RunInput run(double d, double u, double wht, double per, double d50, int method,
             double dir = 0, double wdir = 0) {
    RunInput in;
    in.depth = d;
    in.current_speed = u;
    in.current_direction = dir;
    in.wave_height = wht;
    in.wave_period = per;
    in.wave_direction = wdir;
    in.grain_size = d50;
    in.method = method;
    return in;
}

// The runs of a case folder whose INDATA has one plain run of fifteen values
// per line after the header.
std::vector<RunInput> caseRuns(const std::string& name) {
    std::ifstream in(std::string(SHOALRUN_TEST_DATA) + "/cases/" + name + "/INDATA");
    EXPECT_TRUE(in) << name;
    std::vector<RunInput> runs;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream s(line);
        double v[15];
        int n = 0;
        while (n < 15 && s >> v[n]) ++n;
        if (n < 15) continue;
        RunInput r;
        r.run_number = static_cast<int>(v[0]);
        r.depth = v[1];
        r.current_speed = v[2];
        r.current_height = v[3];
        r.current_direction = v[4];
        r.wave_height = v[5];
        r.wave_period = v[6];
        r.wave_direction = v[7];
        r.grain_size = v[8];
        r.roughness_height = v[9];
        r.fraction = v[10];
        r.sediment_density = v[11];
        r.water_density = v[12];
        r.method = static_cast<int>(v[13]);
        r.friction = static_cast<int>(v[14]);
        runs.push_back(r);
    }
    return runs;
}

// The instants at which the timing step says a phase ends or begins, in the
// first half period and mirrored in the second. A time that does not occur
// is not a number, and a phase that lasts to the trough (PER/2) does not end
// there.
std::vector<double> reportedChanges(const RunResult& r, double PER) {
    std::vector<double> times;
    for (double t : {r.time_suspension_off, r.time_suspension_on, r.time_bedload_off,
                     r.time_bedload_on}) {
        if (std::isnan(t) || t == PER / 2) continue;
        times.push_back(t);
        times.push_back(PER - t);
    }
    return times;
}

// Checks one run's cycle of N samples against its timing results.
void checkAgainstTiming(const RunInput& in, int N, const std::string& where) {
    const WaveCycle c = waveCycle(in, N);
    ASSERT_EQ(c.status, RunStatus::Computed) << where << ": " << c.message;
    ASSERT_EQ(c.samples.size(), static_cast<std::size_t>(N));
    const RunResult& r = c.result;
    if (std::isnan(r.orbital_velocity)) return;  // a current alone: see the flat test
    const double PER = in.wave_period;
    EXPECT_EQ(c.period, PER);
    const double dt = PER / N;
    const double eps = 1e-9 * PER;
    const std::vector<double> reported = reportedChanges(r, PER);

    // Every change between two samples (the last sample wraps to the crest
    // of the next period) has a reported time between them.
    std::vector<int> changes;
    for (int k = 0; k < N; ++k) {
        const CyclePhase before = c.samples[(k + N - 1) % N].phase;
        if (before == c.samples[k].phase) continue;
        changes.push_back(k);
        const double lo = k == 0 ? PER - dt : (k - 1) * dt;
        const double hi = k == 0 ? PER : k * dt;
        bool found = false;
        for (double t : reported) found = found || (t >= lo - eps && t <= hi + eps);
        EXPECT_TRUE(found) << where << ": phase " << phaseName(before) << " -> "
                           << phaseName(c.samples[k].phase) << " between " << lo << " and "
                           << hi << " s, no reported time there (TSUSOFF "
                           << r.time_suspension_off << ", TSUSON " << r.time_suspension_on
                           << ", TBEDOFF " << r.time_bedload_off << ", TBEDON "
                           << r.time_bedload_on << ")";
    }
    // Every reported time has a change of phase within one sample of it.
    for (double t : reported) {
        bool found = false;
        for (int k : changes) {
            const double lo = k == 0 ? PER - dt : (k - 1) * dt;
            const double hi = k == 0 ? PER : k * dt;
            found = found || (t >= lo - dt - eps && t <= hi + dt + eps);
        }
        EXPECT_TRUE(found) << where << ": reported change at " << t << " s, no change of phase";
    }
    // The shares of the period: each phase boundary moves a share by at most
    // one sample.
    int suspended = 0, bedload = 0;
    for (const auto& s : c.samples) {
        suspended += s.phase == CyclePhase::Suspension;
        bedload += s.phase == CyclePhase::Bedload;
    }
    const double tolerance = 4 * 100.0 / N + 1e-9;
    EXPECT_NEAR(100.0 * suspended / N, r.percent_suspension, tolerance) << where;
    EXPECT_NEAR(100.0 * bedload / N, r.percent_bedload, tolerance) << where;
}

}  // namespace

// The worked timing cases: combined flow with and without a bedload-only
// phase, transport that never stops, recommencement before the trough,
// suspension below the bedload threshold, waves alone.
TEST(WaveCycle, PhasesChangeWhereTheTimingStepSays) {
    int phasedRuns = 0;
    for (const char* name : {"transport_phases", "ref_phases", "ref_waves_only",
                             "ref_suspension_only", "ref_combined_gm", "ref_combined_smith"}) {
        const auto runs = caseRuns(name);
        ASSERT_FALSE(runs.empty()) << name;
        for (const RunInput& in : runs) {
            if (in.method == 7) continue;
            const RunResult r = compute(in);
            if (r.status != RunStatus::Computed) continue;
            if (r.orbital_velocity != 0 && r.percent_suspension + r.percent_bedload > 0 &&
                r.percent_suspension + r.percent_bedload < 100)
                ++phasedRuns;
            for (int N : {100, 37, 1000}) {
                checkAgainstTiming(in, N,
                                   std::string(name) + " run " + std::to_string(in.run_number) +
                                       " N=" + std::to_string(N));
            }
        }
    }
    // The cases hold runs in which transport stops within the cycle.
    EXPECT_GE(phasedRuns, 8);
}

// Run 6 of transport_phases (0.35 m/s across 1 m, 8 s waves on 0.3 mm sand):
// suspension near crest and trough, bedload only in between, as reported
// (TSUSOFF 0.92 s, TSUSON 3.08 s, TBEDOFF 4.00 s = PER/2).
TEST(WaveCycle, WorkedCombinedRunSamples) {
    const RunInput in = caseRuns("transport_phases").at(5);
    ASSERT_EQ(in.run_number, 6);
    const WaveCycle c = waveCycle(in, 8);
    ASSERT_EQ(c.status, RunStatus::Computed);
    const RunResult& r = c.result;
    EXPECT_NEAR(r.time_suspension_off, 0.92, 0.005);
    EXPECT_NEAR(r.time_suspension_on, 3.08, 0.005);
    EXPECT_EQ(r.time_bedload_off, 4.0);
    // Samples every second: crest suspended, 1 s to 3 s bedload only, the
    // trough suspended again, mirrored after it.
    const CyclePhase S = CyclePhase::Suspension, B = CyclePhase::Bedload;
    const CyclePhase expected[8] = {S, B, B, B, S, B, B, B};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(c.samples[k].time, k * 1.0);
        EXPECT_EQ(c.samples[k].phase, expected[k]) << "sample " << k;
    }
    EXPECT_EQ(c.threshold_bedload, r.ustar_critical_bedload);
    EXPECT_EQ(c.threshold_suspension, r.ustar_critical_suspension);

    // Crest (t = 0) and trough (t = PER/2): the current's shear velocity
    // USTCSX at PHIB to the waves plus or minus the whole wave part USTWSX.
    const double a = r.ustar_current_transport * std::sin(r.angle_bl);
    const double b = r.ustar_current_transport * std::cos(r.angle_bl);
    const double w = r.ustar_wave_transport;
    EXPECT_DOUBLE_EQ(c.samples[0].ustar_combined, std::sqrt(a * a + (b + w) * (b + w)));
    EXPECT_DOUBLE_EQ(c.samples[4].ustar_combined, std::sqrt(a * a + (b - w) * (b - w)));
    EXPECT_DOUBLE_EQ(c.samples[0].ustar_wave, w);
    EXPECT_DOUBLE_EQ(c.samples[4].ustar_wave, -w);
    EXPECT_EQ(c.samples[2].ustar_current, r.ustar_current_transport);
    // A quarter period: the wave part vanishes, the current's alone is left.
    EXPECT_NEAR(c.samples[2].ustar_combined, r.ustar_current_transport, 1e-15);
    // The largest of the cycle is the timing step's vector sum at the crest.
    EXPECT_LE(c.samples[0].ustar_combined, r.ustar_combined_gm);
    // Near-bed velocities: the current UA at PHIB plus the orbital velocity UB cos(wt).
    const double ua = r.current_speed_bl, ub = r.orbital_velocity;
    EXPECT_DOUBLE_EQ(c.samples[0].velocity_along, ua * std::cos(r.angle_bl) + ub);
    EXPECT_DOUBLE_EQ(c.samples[4].velocity_along, ua * std::cos(r.angle_bl) - ub);
    EXPECT_NEAR(c.samples[2].velocity_along, ua * std::cos(r.angle_bl), 1e-15);
    for (const auto& s : c.samples) EXPECT_EQ(s.velocity_across, ua * std::sin(r.angle_bl));
}

// Waves alone: |USTWSX cos(wt)|, the current part 0; the crest and trough
// samples carry the whole wave shear velocity.
TEST(WaveCycle, WavesAloneFollowTheCosine) {
    const WaveCycle c = waveCycle(run(10, 0, 1.5, 8, 0.0003, 1), 16);
    ASSERT_EQ(c.status, RunStatus::Computed);
    const double w = c.result.ustar_wave_transport;
    ASSERT_GT(w, 0);
    const double pi = 2 * std::asin(1.0);
    for (int k = 0; k < 16; ++k) {
        const auto& s = c.samples[k];
        EXPECT_EQ(s.time, k * 0.5);
        EXPECT_EQ(s.ustar_current, 0);
        EXPECT_NEAR(s.ustar_combined, w * std::fabs(std::cos(2 * pi * k / 16)), 1e-15);
        EXPECT_EQ(s.velocity_across, 0);
    }
    EXPECT_EQ(c.samples[0].ustar_combined, w);
    EXPECT_EQ(c.samples[8].ustar_combined, w);
    EXPECT_EQ(c.samples[0].velocity_along, c.result.orbital_velocity);
}

// A current alone: N copies of the steady values at time 0, period 0, and the
// phase the timing step gives a current (a threshold reached counts).
TEST(WaveCycle, CurrentAloneIsFlat) {
    bool seen[3] = {false, false, false};
    for (double u = 0.05; u < 1.6; u += 0.05) {
        const WaveCycle c = waveCycle(run(10, u, 0, 0, 0.0003, 1), 5);
        ASSERT_EQ(c.status, RunStatus::Computed);
        const RunResult& r = c.result;
        ASSERT_TRUE(std::isnan(r.orbital_velocity));
        EXPECT_EQ(c.period, 0);
        ASSERT_EQ(c.samples.size(), 5u);
        const CyclePhase expected = r.percent_suspension == 100 ? CyclePhase::Suspension
                                    : r.percent_bedload == 100  ? CyclePhase::Bedload
                                                                : CyclePhase::None;
        seen[static_cast<int>(expected)] = true;
        for (const auto& s : c.samples) {
            EXPECT_EQ(s.time, 0);
            EXPECT_EQ(s.ustar_combined, r.ustar_current_sternberg);
            EXPECT_EQ(s.ustar_current, r.ustar_current_sternberg);
            EXPECT_EQ(s.ustar_wave, 0);
            EXPECT_EQ(s.velocity_along, c.samples[0].velocity_along);
            EXPECT_EQ(s.phase, expected) << "U = " << u;
        }
        // The drag law at 1 m: sqrt(0.003) U100.
        EXPECT_NEAR(c.samples[0].ustar_combined,
                    std::sqrt(0.003) * r.current_speed_1m, 1e-9 * r.current_speed_1m);
        EXPECT_NEAR(std::hypot(c.samples[0].velocity_along, c.samples[0].velocity_across),
                    r.current_speed_bl, 1e-15);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]) << "none, bedload and suspension all met";
}

// Runs without a cycle: no samples, the run's status and message.
TEST(WaveCycle, RunsWithoutACycleSayWhy) {
    const WaveCycle rejected = waveCycle(run(-1, 0.5, 1, 8, 0.0003, 1));
    EXPECT_EQ(rejected.status, RunStatus::Rejected);
    EXPECT_TRUE(rejected.samples.empty());
    EXPECT_EQ(rejected.message, rejected.result.message);
    EXPECT_FALSE(rejected.message.empty());

    const WaveCycle fine = waveCycle(run(10, 1, 0, 0, 0.00002, 5));
    EXPECT_EQ(fine.status, RunStatus::NotComputable);
    EXPECT_EQ(fine.message, fine.result.message);
    EXPECT_NE(fine.message.find("too fine for the Ackers-White method"), std::string::npos) << fine.message;
    EXPECT_TRUE(fine.samples.empty());

    const WaveCycle cohesive = waveCycle(run(10, 0.5, 1, 8, 0.00001, 7));
    EXPECT_EQ(cohesive.result.status, RunStatus::Computed);
    EXPECT_EQ(cohesive.status, RunStatus::NotComputable);
    EXPECT_NE(cohesive.message.find("cohesive"), std::string::npos);
    EXPECT_TRUE(cohesive.samples.empty());
}

TEST(WaveCycle, SampleCount) {
    const RunInput in = run(10, 0.3, 1, 8, 0.0003, 1, 0, 30);
    EXPECT_THROW(waveCycle(in, 0), std::invalid_argument);
    EXPECT_THROW(waveCycle(in, -5), std::invalid_argument);
    const WaveCycle one = waveCycle(in, 1);
    ASSERT_EQ(one.samples.size(), 1u);
    EXPECT_EQ(one.samples[0].time, 0);
    const WaveCycle many = waveCycle(in, 100);
    ASSERT_EQ(many.samples.size(), 100u);
    EXPECT_EQ(many.samples[0].ustar_combined, one.samples[0].ustar_combined);
    EXPECT_DOUBLE_EQ(many.samples[99].time, 7.92);
    // From a result computed beforehand: the same cycle.
    const WaveCycle again = waveCycle(in, compute(in), 100);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(again.samples[k].ustar_combined, many.samples[k].ustar_combined);
}
