// Inputs outside the range of every method: a current height above the
// water depth and waves that do not reach the bed get a warning in the
// library's result exactly when their condition holds; the grain-size range
// warning of every method has its code there.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "shoalrun/shoalrun.h"

using namespace shoalrun;

namespace {

RunInput run(double depth, double u, double z, double wht, double per, double d50 = 0.0003,
             int method = 1) {
    RunInput in;
    in.depth = depth;
    in.current_speed = u;
    in.current_height = z;
    in.wave_height = wht;
    in.wave_period = per;
    in.grain_size = d50;
    in.method = method;
    return in;
}

const Warning* find(const RunResult& r, const std::string& code) {
    for (const auto& w : r.warnings)
        if (w.code == code) return &w;
    return nullptr;
}

}  // namespace

// Z above D, and only above: at the surface itself there is water.
TEST(Applicability, CurrentHeightAboveDepth) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double depth, z;
        bool warned;
    } cases[] = {
        {25, 40, true},
        {25, 25, false},
        {25, std::nextafter(25.0, inf), true},
        {25, 1, false},
        {0.5, 1, true},
    };
    for (const auto& c : cases) {
        const RunResult r = compute(run(c.depth, 0.5, c.z, 0, 0));
        ASSERT_EQ(r.status, RunStatus::Computed) << c.depth << " " << c.z;
        EXPECT_EQ(r.hasWarning("current_height_above_depth"), c.warned) << c.depth << " " << c.z;
    }
    const RunResult high = compute(run(25, 0.5, 40, 0, 0));
    const Warning* w = find(high, "current_height_above_depth");
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->text.find("at 40 m above the bed, above the water depth of 25 m"), std::string::npos)
        << w->text;
}

// The warning follows the wave step's own cut-off: present exactly where the
// run's waves leave no orbital motion and no wavelength, on a sweep of
// depths across half the deep-water wavelength, down to the neighbouring
// doubles of the bound.
TEST(Applicability, WavesThatDoNotReachTheBed) {
    const double period = 5;
    const double half = 0.5 * deepWaterWavelength(period);  // h/L0 = 0.5, the bound of the wave step
    EXPECT_NEAR(deepWaterWavelength(period), 9.81 * 25 / (2 * std::numbers::pi), 1e-5);
    int warned = 0, reached = 0;
    std::vector<double> depths = {1, 10, half * 0.9, half * 1.1, 30, 100};
    double d = half;
    for (int i = 0; i < 4; ++i) d = std::nextafter(d, 0.0);
    for (int i = 0; i < 9; ++i, d = std::nextafter(d, 1e9)) depths.push_back(d);
    for (double depth : depths) {
        const RunResult r = compute(run(depth, 0.5, 1, 1, period));
        ASSERT_EQ(r.status, RunStatus::Computed) << depth;
        // No wave: neither a wavelength nor an orbital motion (not numbers).
        const bool cutOff = std::isnan(r.wavelength) && std::isnan(r.orbital_velocity);
        EXPECT_EQ(r.hasWarning("waves_do_not_reach_bed"), cutOff) << "depth " << depth;
        EXPECT_EQ(wavesReachBed(depth, 1, period), !cutOff) << "depth " << depth;
        (cutOff ? warned : reached) += 1;
    }
    EXPECT_GE(warned, 5);
    EXPECT_GE(reached, 5);

    // No waves is no warning; waves alone in deep water leave nothing moving.
    EXPECT_FALSE(compute(run(30, 0.5, 1, 0, 0)).hasWarning("waves_do_not_reach_bed"));
    EXPECT_FALSE(compute(run(30, 0.5, 1, 0, 5)).hasWarning("waves_do_not_reach_bed"));
    const RunResult withCurrent = compute(run(20, 0.5, 1, 1, 4));
    const Warning* w = find(withCurrent, "waves_do_not_reach_bed");
    ASSERT_NE(w, nullptr);
    // L0 = 9.81 * 16 / (2 pi) = 156.96 / 6.283185 = 24.981 m
    EXPECT_EQ(w->text,
              "The waves of period 4 s do not reach the bed in 20 m of water (deeper than half "
              "their deep-water wavelength of 24.981 m): the run is computed as a current alone.");
    const RunResult stillWater = compute(run(20, 0, 1, 1, 4));
    const Warning* still = find(stillWater, "waves_do_not_reach_bed");
    ASSERT_NE(still, nullptr);
    EXPECT_NE(still->text.find("computed with no flow at the bed."), std::string::npos) << still->text;
}

// The new warnings come after the model's own, and only for runs whose
// values were accepted; a run that could not be computed keeps them.
TEST(Applicability, WhichRunsGetThem) {
    const RunResult both = compute(run(20, 0.5, 30, 1, 4, 0.0001, 2));
    ASSERT_EQ(both.status, RunStatus::Computed);
    ASSERT_GE(both.warnings.size(), 3u);
    EXPECT_EQ(both.warnings[0].code, "grain_size_outside_range");
    EXPECT_EQ(both.warnings[both.warnings.size() - 2].code, "current_height_above_depth");
    EXPECT_EQ(both.warnings.back().code, "waves_do_not_reach_bed");

    RunInput rejected = run(20, 0.5, 30, 1, 4);
    rejected.grain_size = -1;
    const RunResult r = compute(rejected);
    ASSERT_EQ(r.status, RunStatus::Rejected);
    EXPECT_FALSE(r.hasWarning("current_height_above_depth"));
    EXPECT_FALSE(r.hasWarning("waves_do_not_reach_bed"));

    // 0.02 mm is too fine for Ackers-White.
    const RunResult fine = compute(run(5, 1, 8, 0, 0, 0.00002, 5));
    ASSERT_EQ(fine.status, RunStatus::NotComputable);
    EXPECT_TRUE(fine.hasWarning("current_height_above_depth"));
}

// Every method's grain-size range warning has its code in the result, just
// beyond each bound of its range, and none just inside.
TEST(Applicability, GrainSizeWarningsHaveTheirCode) {
    struct Case {
        int method;
        double outside, inside;
    } cases[] = {
        {1, 0.00014, 0.00016}, {2, 0.00029, 0.00031}, {2, 0.0287, 0.0285},
        {3, 0.00017, 0.00019}, {3, 0.00046, 0.00044}, {4, 0.00019, 0.00021},
        {5, 0.000049, 0.000051}, {5, 0.0292, 0.029}, {6, 0.00006, 0.000065},
        {7, 0.000011, 0.000009},
    };
    for (const auto& c : cases) {
        // Waves for the Smith method, which needs them.
        const RunResult out = compute(run(10, 0.5, 1, 1, 8, c.outside, c.method));
        const RunResult in = compute(run(10, 0.5, 1, 1, 8, c.inside, c.method));
        EXPECT_TRUE(out.hasWarning("grain_size_outside_range")) << c.method << " " << c.outside;
        EXPECT_FALSE(in.hasWarning("grain_size_outside_range")) << c.method << " " << c.inside;
        const Warning* w = find(out, "grain_size_outside_range");
        // The warning is a sentence that names the grain size given.
        if (w) {
            EXPECT_EQ(w->text.rfind("grain_size: ", 0), 0u) << w->text;
            EXPECT_EQ(w->text.find('\n'), std::string::npos) << w->text;
        }
    }
}

// The methods that apply: 1 to 5 always, 6 with waves, 7 with any cohesive
// parameter; the run's own method plays no part.
TEST(Applicability, MethodsThatApply) {
    using M = std::vector<std::int32_t>;
    RunInput in = run(10, 0.5, 1, 0, 0);
    in.method = 6;
    EXPECT_EQ(applicableMethods(in), (M{1, 2, 3, 4, 5}));
    in.wave_height = 0.5;
    in.wave_period = 6;
    EXPECT_EQ(applicableMethods(in), (M{1, 2, 3, 4, 5, 6}));
    double CohesiveInput::*parameters[] = {
        &CohesiveInput::initial_concentration, &CohesiveInput::erosion_stress,
        &CohesiveInput::deposition_stress,     &CohesiveInput::settling_velocity,
        &CohesiveInput::resuspension_probability, &CohesiveInput::erosion_coefficient};
    for (auto p : parameters) {
        RunInput c = in;
        c.cohesive.*p = 1e-6;
        EXPECT_EQ(applicableMethods(c), (M{1, 2, 3, 4, 5, 6, 7}));
        c.wave_height = 0;
        EXPECT_EQ(applicableMethods(c), (M{1, 2, 3, 4, 5, 7}));
    }
}
