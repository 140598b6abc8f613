// The yardstick: the Soulsby-van Rijn total load against a calculation by
// hand, its range of validity at each bound, the threshold, and the runs
// that have no estimate. (The comparison with an independent transcription
// on random runs is tests/reference/reference_estimate_test.py.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "shoalrun/shoalrun.h"

using namespace shoalrun;

namespace {

RunInput currentRun(double depth, double u, double d50, int method = 1) {
    RunInput in;
    in.depth = depth;
    in.current_speed = u;
    in.current_height = 1;
    in.current_direction = 30;
    in.grain_size = d50;
    in.method = method;
    return in;
}

void expectRelative(double got, double want, double rel, const char* what) {
    EXPECT_NEAR(got, want, rel * std::fabs(want)) << what;
}

}  // namespace

// 10 m of water, a depth-mean current of 1 m/s, waves of U_rms = 0.3 m/s,
// 0.25 mm quartz in sea water, worked step by step:
//   s = 2650/1025 = 2.585366, nu = 0.0013/1025 = 1.268293e-6 m2/s
//   D* = (9.81 * 1.585366 / nu^2)^(1/3) * 0.00025 = 5.325902
//   ln(10/0.006) = 7.418581, C_D = (0.40/6.418581)^2 = 0.003883667
//   U_cr = 0.19 * 0.00025^0.1 * log10(40/0.0005) = 0.19 * 0.4363088 * 4.903090 = 0.4064597 m/s
//   U_e = sqrt(1 + (0.018/0.003883667) * 0.09) = 1.190433 m/s
//   ((s-1) g D50)^1.2 = (0.003888049)^1.2 = 0.001281404
//   A_sb = 0.005 * 10 * (2.5e-5)^1.2 / 0.001281404 = 0.05 * 3.002811e-6 / 0.001281404 = 1.171687e-4
//   A_ss = 0.012 * 0.00025 * 5.325902^-0.6 / 0.001281404 = 3e-6 * 0.3665761 / 0.001281404 = 8.582210e-4
//   (U_e - U_cr)^2.4 = 0.7839737^2.4 = 0.5576010
//   q = (1.171687e-4 + 8.582210e-4) * 1 * 0.5576010 = 5.438783e-4 m3/s/m
//   mass: 2650 q = 1.441278 kg/s/m, of which bed load 0.1731335 and suspended load 1.268144
TEST(Reference, HandCalculation) {
    ReferenceFlow flow;
    flow.depth = 10;
    flow.mean_current = 1;
    flow.rms_orbital_velocity = 0.3;
    flow.grain_size = 0.00025;
    const ReferenceEstimate e = soulsbyVanRijn(flow);
    expectRelative(e.threshold_velocity, 0.4064597, 1e-6, "U_cr");
    expectRelative(e.stirring_velocity, 1.190433, 1e-6, "U_e");
    expectRelative(e.volume_rate, 5.438783e-4, 1e-6, "q");
    expectRelative(e.mass_rate, 1.441278, 1e-6, "mass rate");
    expectRelative(e.bedload_rate, 0.1731335, 1e-6, "bed load");
    expectRelative(e.suspended_rate, 1.268144, 1e-6, "suspended load");
    EXPECT_DOUBLE_EQ(e.bedload_rate + e.suspended_rate, e.mass_rate);
    EXPECT_TRUE(e.in_range);
}

// The logarithmic profile through 0.8 m/s at 1 m over a flat bed of 0.25 mm
// sand in 10 m: ks = 2.5 * 0.00025 = 6.25e-4 m, z0 = 2.083333e-5 m,
// ln(h/z0) = 13.08154, ln(Z/z0) = 10.77896, so
// U-bar = 0.8 * 12.08154 / 10.77896 = 0.8966762 m/s. Ripples of 3 cm add
// 2.77 * 0.03 to ks; the profile is not defined at or below z0.
TEST(Reference, DepthMeanCurrent) {
    expectRelative(depthMeanCurrent(0.8, 1, 10, 0.00025, 0), 0.8966762, 1e-6, "flat bed");
    const double z0 = (2.5 * 0.00025 + 2.77 * 0.03) / 30;
    expectRelative(depthMeanCurrent(0.8, 1, 10, 0.00025, 0.03),
                   0.8 * (std::log(10 / z0) - 1) / std::log(1 / z0), 1e-14, "ripples");
    // A current measured above the water surface still follows the profile.
    EXPECT_LT(depthMeanCurrent(0.8, 15, 10, 0.00025, 0), 0.8);
    EXPECT_TRUE(std::isnan(depthMeanCurrent(0.8, 2.0833e-5, 10, 0.00025, 0)));  // Z below z0
    EXPECT_TRUE(std::isnan(depthMeanCurrent(0.8, 1, 5e-5, 0.00025, 0)));       // h below e z0
}

// Each bound of the range belongs to it; the next double beyond does not.
TEST(Reference, RangeAtEachBound) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double depth, mean, d50;
        bool in;
    } cases[] = {
        {10, 1, 0.0003, true},
        {1, 1, 0.0003, true},
        {std::nextafter(1.0, 0.0), 1, 0.0003, false},
        {20, 1, 0.0003, true},
        {std::nextafter(20.0, inf), 1, 0.0003, false},
        {10, 0.5, 0.0003, true},
        {10, std::nextafter(0.5, 0.0), 0.0003, false},
        {10, 5, 0.0003, true},
        {10, std::nextafter(5.0, inf), 0.0003, false},
        {10, 1, 0.0001, true},
        {10, 1, std::nextafter(0.0001, 0.0), false},
        {10, 1, 0.002, true},
        {10, 1, std::nextafter(0.002, inf), false},
        {10, std::numeric_limits<double>::quiet_NaN(), 0.0003, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(referenceInRange(c.depth, c.mean, c.d50), c.in)
            << "depth " << c.depth << " mean current " << c.mean << " D50 " << c.d50;
    // The flag of an estimate is that of its flow.
    ReferenceFlow flow;
    flow.depth = 25;
    flow.mean_current = 1;
    flow.grain_size = 0.00025;
    EXPECT_FALSE(soulsbyVanRijn(flow).in_range);
}

// No transport at the threshold itself (U_e = U_cr), a little just above;
// for coarse sand the other threshold fit, 8.5 D50^0.6 log10(4h/d90).
TEST(Reference, Threshold) {
    ReferenceFlow flow;
    flow.depth = 10;
    flow.grain_size = 0.00025;
    flow.mean_current = 0.2;
    const double ucr = soulsbyVanRijn(flow).threshold_velocity;
    flow.mean_current = ucr;  // with no waves, U_e = U-bar exactly
    const ReferenceEstimate at = soulsbyVanRijn(flow);
    EXPECT_EQ(at.stirring_velocity, at.threshold_velocity);
    EXPECT_EQ(at.mass_rate, 0);
    EXPECT_EQ(at.bedload_rate, 0);
    EXPECT_EQ(at.suspended_rate, 0);
    flow.mean_current = ucr * (1 + 1e-6);
    const ReferenceEstimate above = soulsbyVanRijn(flow);
    EXPECT_GT(above.mass_rate, 0);
    EXPECT_LT(above.mass_rate, 1e-12);
    // Waves stir a bed that the current alone leaves at rest.
    flow.mean_current = 0.3;
    EXPECT_EQ(soulsbyVanRijn(flow).mass_rate, 0);
    flow.rms_orbital_velocity = 0.3;
    EXPECT_GT(soulsbyVanRijn(flow).mass_rate, 0);

    flow.grain_size = 0.0008;
    expectRelative(soulsbyVanRijn(flow).threshold_velocity,
                   8.5 * std::pow(0.0008, 0.6) * std::log10(4 * 10 / 0.0016), 1e-14, "coarse");
    flow.grain_size = 0.0005;
    expectRelative(soulsbyVanRijn(flow).threshold_velocity,
                   0.19 * std::pow(0.0005, 0.1) * std::log10(4 * 10 / 0.001), 1e-14, "0.5 mm");
}

// A computed run carries the estimate of its own flow, with the current's
// direction and its rate over the estimate.
TEST(Reference, ComputedRunCarriesItsYardstick) {
    RunInput in = currentRun(10, 0.8, 0.00025);
    in.wave_height = 1.5;
    in.wave_period = 8;
    in.wave_direction = 60;
    const RunResult r = compute(in);
    ASSERT_EQ(r.status, RunStatus::Computed);
    ASSERT_GT(r.orbital_velocity, 0);
    ReferenceFlow flow;
    flow.depth = 10;
    flow.mean_current = depthMeanCurrent(0.8, 1, 10, 0.00025, 0);
    flow.rms_orbital_velocity = r.orbital_velocity / std::sqrt(2.0);
    flow.grain_size = 0.00025;
    const ReferenceEstimate e = soulsbyVanRijn(flow);
    EXPECT_EQ(r.reference_rate, e.mass_rate);
    EXPECT_EQ(r.reference_volume_rate, e.volume_rate);
    EXPECT_EQ(r.reference_bedload_rate, e.bedload_rate);
    EXPECT_EQ(r.reference_suspended_rate, e.suspended_rate);
    EXPECT_EQ(r.reference_mean_current, flow.mean_current);
    EXPECT_EQ(r.reference_direction, 30);
    EXPECT_TRUE(r.reference_in_range);
    EXPECT_EQ(r.rate_to_reference, r.mass_rate / r.reference_rate);
    EXPECT_GT(r.reference_rate, 0);
}

// Waves alone have no yardstick (the formula carries sediment along the
// current); a rate over a yardstick of 0 is NaN, not infinity.
TEST(Reference, NoCurrentAndZeroYardstick) {
    RunInput waves = currentRun(10, 0, 0.00025);
    waves.wave_height = 2;
    waves.wave_period = 10;
    const RunResult w = compute(waves);
    ASSERT_EQ(w.status, RunStatus::Computed);
    for (double v : {w.reference_rate, w.reference_volume_rate, w.reference_bedload_rate,
                     w.reference_suspended_rate, w.reference_direction, w.reference_mean_current,
                     w.rate_to_reference})
        EXPECT_TRUE(std::isnan(v));
    EXPECT_FALSE(w.reference_in_range);

    const RunInput slowRun = currentRun(10, 0.1, 0.00025);
    const RunResult slow = compute(slowRun);
    ASSERT_EQ(slow.status, RunStatus::Computed);
    EXPECT_EQ(slow.reference_rate, 0);
    EXPECT_TRUE(std::isnan(slow.rate_to_reference));
    // A yardstick of 0 carries nothing: no direction, and the vector 0.
    EXPECT_TRUE(std::isnan(slow.reference_direction));
    for (const char* name : {"reference_rate_east", "reference_rate_north", "reference_volume_rate_east",
                             "reference_volume_rate_north"}) {
        const double v = findField(name)->number(slowRun, slow);
        EXPECT_EQ(v, 0.0) << name;
        EXPECT_FALSE(std::signbit(v)) << name;
    }
}

// Waves that do not reach the bed (deep water: depth over the deep-water
// wavelength above 0.5) leave the run a current alone, and its yardstick
// that of the current alone.
TEST(Reference, WavesThatDoNotReachTheBed) {
    RunInput deep = currentRun(20, 0.8, 0.00025);
    deep.wave_height = 1;
    deep.wave_period = 4;  // L0 = 9.81 * 16 / (2 pi) = 24.98 m, h/L0 = 0.80
    const RunResult d = compute(deep);
    ASSERT_EQ(d.status, RunStatus::Computed);
    EXPECT_TRUE(std::isnan(d.orbital_velocity));
    const RunResult alone = compute(currentRun(20, 0.8, 0.00025));
    EXPECT_EQ(d.reference_rate, alone.reference_rate);
    EXPECT_GT(d.reference_rate, 0);
}

// Runs that were not computed have no yardstick.
TEST(Reference, RunsNotComputed) {
    const RunResult rejected = compute(currentRun(-1, 0.8, 0.00025));
    ASSERT_EQ(rejected.status, RunStatus::Rejected);
    EXPECT_TRUE(std::isnan(rejected.reference_rate));
    const RunResult fine = compute(currentRun(10, 1, 0.00002, 5));
    ASSERT_EQ(fine.status, RunStatus::NotComputable);
    EXPECT_TRUE(std::isnan(fine.reference_rate));
    EXPECT_FALSE(fine.reference_in_range);
}

// The yardstick's columns are in the field table, as results with units,
// and belong to no report field.
TEST(Reference, FieldRows) {
    struct Row {
        const char* name;
        const char* unit;
    } rows[] = {{"reference_rate", "kg/s/m"},         {"reference_volume_rate", "m3/s/m"},
                {"reference_bedload_rate", "kg/s/m"}, {"reference_suspended_rate", "kg/s/m"},
                {"reference_direction", "degrees true"}, {"reference_mean_current", "m/s"},
                {"rate_to_reference", "-"},           {"reference_in_range", "-"}};
    RunInput in = currentRun(10, 0.8, 0.00025);
    const RunResult r = compute(in);
    for (const auto& row : rows) {
        const FieldInfo* f = findField(row.name);
        ASSERT_NE(f, nullptr) << row.name;
        EXPECT_EQ(std::string(f->unit), row.unit) << row.name;
        EXPECT_EQ(f->kind, FieldInfo::Kind::Result) << row.name;
        EXPECT_EQ(std::string(f->record_name), "") << row.name;
    }
    EXPECT_EQ(findField("reference_rate")->number(in, r), r.reference_rate);
    EXPECT_EQ(findField("rate_to_reference")->number(in, r), r.rate_to_reference);
    EXPECT_EQ(findField("reference_in_range")->type, FieldInfo::Type::Boolean);
    EXPECT_EQ(findField("reference_in_range")->number(in, r), 1.0);
}

// Over values far outside any method's range (depths of a millimetre to a
// kilometre, grains of a tenth of a micron to 10 cm, currents of 1e-9 to
// 100 m/s measured from within the roughness to far above the water, ripples
// to 10 m, light and heavy grains), the estimate is either absent (every
// number NaN, not in range) or finite and not negative, with its two parts
// adding up to the whole.
TEST(Reference, ExtremeValues) {
    std::uint64_t state = 24;
    auto uniform = [&state] {  // xorshift64*, the same values on every machine
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return double((state * 0x2545F4914F6CDD1DULL) >> 11) / double(1ULL << 53);
    };
    auto logUniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, uniform()); };
    int absent = 0, zero = 0, moving = 0;
    for (int i = 0; i < 20000; ++i) {
        RunInput in;
        in.depth = logUniform(1e-3, 1e3);
        in.current_speed = logUniform(1e-9, 100);
        in.current_height = logUniform(1e-9, 1e4);
        in.current_direction = 360 * uniform();
        in.grain_size = logUniform(1e-7, 0.1);
        in.roughness_height = uniform() < 0.5 ? 0 : logUniform(1e-6, 10);
        in.water_density = logUniform(900, 1100);
        in.sediment_density = in.water_density * (1 + logUniform(1e-6, 10));
        const double ub = uniform() < 0.3 ? 0 : logUniform(1e-9, 20);
        const ReferenceEstimate e = referenceEstimate(in, ub);
        if (std::isnan(e.mass_rate)) {
            ++absent;
            for (double v : {e.volume_rate, e.bedload_rate, e.suspended_rate, e.direction,
                             e.mean_current})
                ASSERT_TRUE(std::isnan(v)) << "run " << i;
            ASSERT_FALSE(e.in_range);
            continue;
        }
        ASSERT_TRUE(std::isfinite(e.mass_rate) && e.mass_rate >= 0) << "run " << i << ": " << e.mass_rate;
        ASSERT_TRUE(std::isfinite(e.volume_rate) && e.volume_rate >= 0) << "run " << i;
        ASSERT_TRUE(std::isfinite(e.bedload_rate) && e.bedload_rate >= 0) << "run " << i;
        ASSERT_TRUE(std::isfinite(e.suspended_rate) && e.suspended_rate >= 0) << "run " << i;
        ASSERT_TRUE(std::isfinite(e.mean_current) && e.mean_current > 0) << "run " << i;
        ASSERT_NEAR(e.bedload_rate + e.suspended_rate, e.mass_rate, 1e-12 * e.mass_rate) << "run " << i;
        ASSERT_EQ(e.direction, in.current_direction);
        (e.mass_rate == 0 ? zero : moving) += 1;
    }
    EXPECT_GT(absent, 1000);
    EXPECT_GT(zero, 1000);
    EXPECT_GT(moving, 1000);
    // A current beyond any sea: (U_e - U_cr)^2.4 overflows, so no estimate.
    RunInput wild;
    wild.depth = 10;
    wild.current_speed = 1e200;
    wild.grain_size = 0.0003;
    EXPECT_TRUE(std::isnan(referenceEstimate(wild, 0).mass_rate));
    EXPECT_FALSE(referenceEstimate(wild, 0).in_range);
}
