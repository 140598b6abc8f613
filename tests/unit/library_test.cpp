// The library interface: statuses instead of stops, rejected fields named,
// batches independent of the thread count, the bedform classification as
// data that agrees with the report lines, and the table of fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "channels.h"
#include "run_driver.h"
#include "shoalrun/shoalrun.h"

using namespace shoalrun;

namespace {

// The lines of OUTDATA that the batch program writes for the run.
std::vector<std::string> reportLines(const RunInput& in) {
    RunRecord r;
    putInput(in, r);
    channels().clear();
    computeBatchRun(r);
    std::vector<std::string> lines;
    const std::string& text = channels().outdata;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    channels().clear();
    return lines;
}

RunInput run(double d, double u, double wht, double per, double d50, int method, int friction = 1,
             double dir = 0, double wdir = 0) {
    RunInput in;
    in.depth = d;
    in.current_speed = u;
    in.current_height = 1;
    in.current_direction = dir;
    in.wave_height = wht;
    in.wave_period = per;
    in.wave_direction = wdir;
    in.grain_size = d50;
    in.method = method;
    in.friction = friction;
    return in;
}

// Every number of the result, for comparing two results bit for bit.
std::vector<double> numbers(const RunInput& in, const RunResult& r) {
    std::vector<double> v;
    for (const auto& f : fields())
        if (f.number) v.push_back(f.number(in, r));
    return v;
}

bool sameBits(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// A grain too fine for Ackers-White (DGR <= 1) and a Kelvin argument below
// 1e-6 are statuses of their own runs, never an exception or an exit.
TEST(Library, RunsThatCannotBeComputedAreStatuses) {
    // 0.02 mm: DGR = D50 * (g (s-1) / nu^2)^(1/3) is about 0.5 for sea water.
    const RunResult fine = compute(run(10, 1, 0, 0, 0.00002, 5));
    EXPECT_EQ(fine.status, RunStatus::NotComputable);
    // One sentence naming the grain size and why it cannot be computed.
    EXPECT_EQ(fine.message.rfind("grain_size: 2e-05 m is too fine for the Ackers-White method", 0), 0u)
        << fine.message;
    EXPECT_EQ(fine.mass_rate, 0);

    const RunResult ok = compute(run(10, 1, 0, 0, 0.0003, 5));
    EXPECT_EQ(ok.status, RunStatus::Computed);
    EXPECT_GT(ok.mass_rate, 0);
    EXPECT_TRUE(ok.message.empty());
}

// A batch with a stopping run in the middle computes every other run, each
// exactly as alone.
TEST(Library, BatchWithAStoppingRunInTheMiddle) {
    std::vector<RunInput> in = {run(10, 1, 0, 0, 0.0003, 5), run(10, 1, 0, 0, 0.00002, 5),
                                run(15, 0.4, 1.5, 8, 0.0002, 1), run(20, 0.8, 1, 8, 0.0002, 6, 2)};
    std::vector<RunResult> out(in.size());
    compute(in, out, 3);
    EXPECT_EQ(out[0].status, RunStatus::Computed);
    EXPECT_EQ(out[1].status, RunStatus::NotComputable);
    EXPECT_EQ(out[2].status, RunStatus::Computed);
    EXPECT_EQ(out[3].status, RunStatus::Computed);
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto alone = numbers(in[i], compute(in[i]));
        const auto inBatch = numbers(in[i], out[i]);
        ASSERT_EQ(alone.size(), inBatch.size());
        for (std::size_t k = 0; k < alone.size(); ++k)
            EXPECT_TRUE(sameBits(alone[k], inBatch[k])) << "run " << i << " field " << k;
    }
}

// A rejected run names each refused field, in INDATA order, and its message
// is one sentence for each: the column name, the value and the rule broken.
TEST(Library, RejectedRunNamesItsFields) {
    struct Case {
        RunInput in;
        std::vector<std::string> fields;
        std::string message;
    };
    RunInput negativeDepth = run(-5, 1, 0, 0, 0.0003, 1);
    RunInput noPeriod = run(10, 1, 1, 0, 0.0003, 1);
    RunInput lightSand = run(10, 1, 0, 0, 0.0003, 1);
    lightSand.sediment_density = 1000;
    RunInput several = run(0, -1, 0, 0, 0, 1);
    RunInput notFinite = run(10, NAN, 0, 0, 0.0003, 1);
    const Case cases[] = {
        {negativeDepth, {"D"}, "depth: -5 is not above 0"},
        {noPeriod, {"PER"}, "wave_period: 0 is not above 0 where wave_height is above 0"},
        {lightSand, {"RHOS"}, "sediment_density: 1000 is not above water_density (1025)"},
        {several, {"D", "U", "D50"},
         "depth: 0 is not above 0; current_speed: -1 is not at least 0; grain_size: 0 is not above 0"},
        {notFinite, {"U"}, "current_speed: NaN is not a finite number"}};
    for (const auto& c : cases) {
        const RunResult r = compute(c.in);
        EXPECT_EQ(r.status, RunStatus::Rejected);
        EXPECT_EQ(r.rejected_fields, c.fields);
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.hasWarning("run_rejected"));
    }
    // The Smith method (suspended load or friction) without waves: the wave
    // height of 0 is the value refused.
    for (const auto& [method, friction] : {std::pair{6, 1}, std::pair{1, 2}}) {
        const RunResult r = compute(run(10, 1, 0, 0, 0.0003, method, friction));
        EXPECT_EQ(r.status, RunStatus::Rejected) << method << " " << friction;
        EXPECT_EQ(r.rejected_fields, std::vector<std::string>{"WHT"}) << method << " " << friction;
        EXPECT_TRUE(r.hasWarning("smith_needs_waves"));
        EXPECT_EQ(r.message, method == 6 ? "wave_height: 0 is not above 0 where method is 6"
                                         : "wave_height: 0 is not above 0 where friction is 2");
    }

    // The Smith method without waves is refused too.
    const RunResult smith = compute(run(10, 1, 0, 0, 0.0003, 6));
    EXPECT_EQ(smith.status, RunStatus::Rejected);
    EXPECT_TRUE(smith.hasWarning("smith_needs_waves"));
}

// The results of a batch do not depend on the number of threads, and a run
// never reads a value of the run before it.
TEST(Library, ThreadCountAndOrderDoNotChangeResults) {
    std::vector<RunInput> in;
    for (int i = 0; i < 300; ++i) {
        const int method = 1 + i % 6;
        const double wht = i % 3 == 0 ? 0 : 0.5 + (i % 7) * 0.3;
        in.push_back(run(8 + i % 13, (i % 5) * 0.2, wht, 6 + i % 5, 0.00015 + (i % 9) * 0.0001,
                         method, 1 + (i / 2) % 2, 10 * (i % 36), 5 * (i % 72)));
        in.back().run_number = i + 1;
    }
    std::vector<RunResult> one(in.size()), many(in.size()), reversed(in.size());
    compute(in, one, 1);
    compute(in, many, 7);
    std::vector<RunInput> rin(in.rbegin(), in.rend());
    compute(rin, reversed, 2);
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto a = numbers(in[i], one[i]);
        const auto b = numbers(in[i], many[i]);
        const auto c = numbers(in[i], reversed[in.size() - 1 - i]);
        for (std::size_t k = 0; k < a.size(); ++k) {
            ASSERT_TRUE(sameBits(a[k], b[k])) << "run " << i << " field " << fields()[k].name;
            ASSERT_TRUE(sameBits(a[k], c[k])) << "run " << i << " field " << fields()[k].name;
        }
        EXPECT_EQ(one[i].warnings.size(), many[i].warnings.size());
    }
}

// Warnings carry their code and a sentence naming the values concerned.
TEST(Library, WarningsAsCodeAndText) {
    // 2 m waves of 10 s in 2 m of water break (H/d well above the limit).
    const RunResult r = compute(run(2, 0.3, 2, 10, 0.0003, 1));
    ASSERT_TRUE(r.hasWarning("breaking_waves"));
    EXPECT_TRUE(r.breaking);
    for (const auto& w : r.warnings) {
        if (w.code == "breaking_waves") {
            EXPECT_EQ(w.text.rfind("wave_height: 2 m breaks in 2 m of water (wavelength ", 0), 0u) << w.text;
            EXPECT_NE(w.text.find("): linear wave theory is not valid"), std::string::npos) << w.text;
        }
    }
    // A grain-size warning of the method (Einstein-Brown below 0.3 mm).
    EXPECT_TRUE(compute(run(10, 1, 0, 0, 0.0002, 2)).hasWarning("grain_size_outside_range"));
    EXPECT_FALSE(compute(run(10, 1, 0, 0, 0.0005, 2)).hasWarning("grain_size_outside_range"));
}

// The classification as data, for every size class and kind of flow: the
// class follows from D50 by the Wentworth bounds, the flow from the wave and
// current motion at the bed, the named bedforms stand in the report lines
// under their heading, and the ripple dimensions are the printed ones, from
// the formulas of Boyd et al (length 557 AB (UB AB / nu)^-0.68), Yalin (a
// thousand grains) and Allen (height 0.00074 (100 L)^1.19).
TEST(Library, BedformClassificationAgreesWithItsLines) {
    using S = BedformClassification::SizeClass;
    using F = BedformClassification::FlowKind;
    struct Case {
        RunInput in;
        S size;
        F flow;
    };
    const Case cases[] = {
        {run(20, 0.8, 0, 0, 0.004, 1), S::Gravel, F::CurrentOnly},
        {run(20, 0.7, 0, 0, 0.0015, 1), S::VeryCoarseSand, F::CurrentOnly},
        {run(15, 0, 1.5, 8, 0.0015, 1), S::VeryCoarseSand, F::WavesOnly},
        {run(15, 0.4, 1.5, 8, 0.0007, 1, 1, 0, 10), S::CoarseSand, F::CoDirectional},
        {run(15, 0.4, 1.5, 8, 0.0007, 1, 1, 0, 90), S::CoarseSand, F::Orthogonal},
        {run(20, 0.5, 0, 0, 0.0003, 1), S::MediumSand, F::CurrentOnly},
        {run(15, 0, 1.5, 8, 0.0003, 1), S::MediumSand, F::WavesOnly},
        {run(15, 0.4, 1.5, 8, 0.0003, 1, 1, 0, 20), S::MediumSand, F::CoDirectional},
        {run(15, 0.4, 1.5, 8, 0.0003, 1, 1, 0, 80), S::MediumSand, F::Orthogonal},
        {run(20, 0.5, 0, 0, 0.0002, 1), S::FineSand, F::CurrentOnly},
        {run(15, 0, 1.5, 8, 0.0002, 1), S::FineSand, F::WavesOnly},
        {run(15, 0.4, 1.5, 8, 0.0002, 1, 1, 0, 30), S::FineSand, F::CoDirectional},
        {run(15, 0.4, 1.5, 8, 0.0002, 1, 1, 0, 70), S::FineSand, F::Orthogonal},
        {run(20, 0.5, 0, 0, 0.0001, 1), S::VeryFineSandOrFiner, F::CurrentOnly},
        {run(20, 0.5, 0, 0, 0.000005, 7), S::Cohesive, F::CurrentOnly},
    };
    std::set<std::pair<int, int>> seen;
    for (const auto& c : cases) {
        const RunResult r = compute(c.in);
        ASSERT_EQ(r.status, RunStatus::Computed);
        const auto& b = r.bedforms;
        EXPECT_EQ(b.sizeClass, c.size) << c.in.grain_size;
        EXPECT_EQ(b.flow, c.flow) << c.in.grain_size << " " << c.in.wave_direction;
        seen.insert({static_cast<int>(b.sizeClass), static_cast<int>(b.flow)});
        // The report of the same run, as the batch program writes it.
        const std::vector<std::string> lines = reportLines(c.in);
        ASSERT_FALSE(lines.empty());

        auto hasLine = [&](const std::string& text) {
            for (const auto& l : lines)
                if (l.size() >= 20 && l.substr(20) == text) return true;
            return false;
        };
        // Every named bedform stands in the report, as a line of its own.
        for (const std::string* names : {&b.waveBedforms, &b.currentBedforms}) {
            std::size_t start = 0;
            while (start < names->size()) {
                const std::size_t end = names->find("; ", start);
                const std::string name = names->substr(start, end - start);
                EXPECT_TRUE(hasLine(name)) << name;
                start = end == std::string::npos ? names->size() : end + 2;
            }
        }
        if (c.flow == F::WavesOnly && c.size != S::Gravel && c.size != S::VeryFineSandOrFiner) {
            EXPECT_FALSE(b.waveBedforms.empty());
        }
        if (c.flow == F::CurrentOnly && (c.size == S::MediumSand || c.size == S::FineSand)) {
            EXPECT_FALSE(b.currentBedforms.empty());
        }

        auto printed = [](double v) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%7.3f", v);
            return std::string(buf) + "M";
        };
        const double nu = 0.0013 / c.in.water_density;
        if (!std::isnan(b.waveRippleLength)) {
            const double AB = r.orbital_excursion, UB = r.orbital_velocity;
            EXPECT_NEAR(b.waveRippleLength, 557 * AB * std::pow(UB * AB / nu, -0.68),
                        1e-6 * b.waveRippleLength);
            EXPECT_NEAR(b.waveRippleHeight, 0.00074 * std::pow(100 * b.waveRippleLength, 1.19),
                        1e-6 * b.waveRippleHeight);
            EXPECT_TRUE(hasLine("WAVE RIPPLE LENGTH FROM BOYD ET AL (1988) = " +
                                printed(b.waveRippleLength)));
        }
        if (!std::isnan(b.currentRippleLength)) {
            EXPECT_NEAR(b.currentRippleLength, 1000 * c.in.grain_size, 1e-12);
            EXPECT_TRUE(hasLine("CURRENT RIPPLE LENGTH FROM YALIN (1964) = " +
                                printed(b.currentRippleLength)));
        }
        if (c.flow == F::Orthogonal && (c.size == S::MediumSand || c.size == S::FineSand)) {
            EXPECT_FALSE(b.mixedBedforms.empty());
        }
    }
    EXPECT_EQ(seen.size(), std::size(cases));
}

// Every column has a unique name, a unit and a meaning; inputs can be set
// through the table and read back.
TEST(Library, FieldTable) {
    std::set<std::string> names;
    int inputs = 0;
    for (const auto& f : fields()) {
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_NE(std::string(f.unit), "") << f.name;
        EXPECT_NE(std::string(f.meaning), "") << f.name;
        EXPECT_TRUE((f.number != nullptr) != (f.text != nullptr)) << f.name;
        if (f.kind == FieldInfo::Kind::Input) {
            ++inputs;
            RunInput in;
            ASSERT_TRUE(setInput(in, f, 7));
            EXPECT_EQ(f.number(in, RunResult{}), 7) << f.name;
        }
    }
    EXPECT_EQ(inputs, 21);  // fifteen run values and six cohesive parameters
    for (const char* n : {"mass_rate", "direction", "ustar_combined_skin", "status", "warning_codes"})
        EXPECT_NE(findField(n), nullptr) << n;
    EXPECT_EQ(std::string(findField("mass_rate")->record_name), "SEDM");
    EXPECT_EQ(findField("no_such_column"), nullptr);
}

// The net transport as a vector: the rate (signed where the method gives a
// sign) along the compass direction it points to, east = rate sin(direction),
// north = rate cos(direction); along a compass axis the other part is exactly
// 0, never a rounding residue or a negative zero.
TEST(Library, TransportVectorFromRateAndDirection) {
    const FieldInfo* east = findField("mass_rate_east");
    const FieldInfo* north = findField("mass_rate_north");
    const FieldInfo* veast = findField("volume_rate_east");
    const FieldInfo* vnorth = findField("volume_rate_north");
    ASSERT_TRUE(east && north && veast && vnorth);
    EXPECT_EQ(std::string(east->unit), "kg/s/m");
    EXPECT_EQ(std::string(veast->unit), "m3/s/m");
    struct Case {
        double rate, direction, east, north;
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {2, 0, 0, 2},       {2, 90, 2, 0},     {2, 180, 0, -2},   {2, 270, -2, 0},
        {2, 360, 0, 2},     {2, -90, -2, 0},   {2, 450, 2, 0},    {-2, 90, -2, 0},
        {-2, 0, 0, -2},     {0, 135, 0, 0},    {1, 30, 0.5, std::sqrt(3.0) / 2},
        {1, 225, -h, -h},   {1, 300, -std::sqrt(3.0) / 2, 0.5},
    };
    const RunInput in;
    for (const auto& c : cases) {
        RunResult r;
        r.mass_rate = c.rate;
        r.volume_rate = c.rate / 2650;
        r.direction = c.direction;
        const double e = east->number(in, r), n = north->number(in, r);
        EXPECT_NEAR(e, c.east, 1e-15) << c.rate << " towards " << c.direction;
        EXPECT_NEAR(n, c.north, 1e-15) << c.rate << " towards " << c.direction;
        if (c.east == 0) {
            EXPECT_FALSE(std::signbit(e)) << c.direction;
        }
        if (c.north == 0) {
            EXPECT_FALSE(std::signbit(n)) << c.direction;
        }
        if (c.east == 0) {
            EXPECT_EQ(e, 0.0) << c.direction;
        }
        if (c.north == 0) {
            EXPECT_EQ(n, 0.0) << c.direction;
        }
        EXPECT_NEAR(veast->number(in, r), c.east / 2650, 1e-18) << c.direction;
        EXPECT_NEAR(vnorth->number(in, r), c.north / 2650, 1e-18) << c.direction;
        // The yardstick's vector from its own rate and direction.
        RunResult y;
        y.reference_rate = c.rate;
        y.reference_volume_rate = c.rate / 2650;
        y.reference_direction = c.direction;
        y.direction = c.direction + 45;  // not the model's direction
        EXPECT_NEAR(findField("reference_rate_east")->number(in, y), c.east, 1e-15) << c.direction;
        EXPECT_NEAR(findField("reference_rate_north")->number(in, y), c.north, 1e-15) << c.direction;
        EXPECT_NEAR(findField("reference_volume_rate_east")->number(in, y), c.east / 2650, 1e-18);
        EXPECT_NEAR(findField("reference_volume_rate_north")->number(in, y), c.north / 2650, 1e-18);
    }
    // A run without a yardstick (no current) has NaN for its rate and
    // direction: its vector is NaN too, never a number made from a NaN angle.
    {
        RunResult none;
        none.reference_rate = none.reference_volume_rate = std::numeric_limits<double>::quiet_NaN();
        none.reference_direction = std::numeric_limits<double>::quiet_NaN();
        for (const char* name : {"reference_rate_east", "reference_rate_north", "reference_volume_rate_east",
                                 "reference_volume_rate_north"}) {
            EXPECT_TRUE(std::isnan(findField(name)->number(in, none))) << name;
        }
        const RunResult waves = compute(run(10, 0, 1.2, 8, 0.0003, 1, 1, 0, 290));
        ASSERT_EQ(waves.status, RunStatus::Computed);
        EXPECT_TRUE(std::isnan(findField("reference_rate_east")->number(in, waves)));
    }
    // A computed run: the vector's length is the rate, its bearing the
    // direction.
    const RunResult ok = compute(run(10, 0.8, 1.2, 8, 0.0003, 1, 1, 100, 290));
    ASSERT_EQ(ok.status, RunStatus::Computed);
    const double e = east->number(in, ok), n = north->number(in, ok);
    EXPECT_NEAR(std::hypot(e, n), std::fabs(ok.mass_rate), 1e-12 * std::fabs(ok.mass_rate));
    double bearing = std::atan2(e, n) * 180 / 3.14159265358979323846;
    if (bearing < 0) bearing += 360;
    EXPECT_NEAR(bearing, ok.direction, 1e-9);
}

// Rows computed in file order take a null roughness height from the
// caller's own results. The results here are made up, so the expected
// heights follow from the carrying rule alone: a readable row takes the
// height the last accepted row's friction step left; an unreadable row shows
// the height that row was given until a readable row has taken it; a row
// the reader did not accept is never the one the height comes from; a
// method code the batch reads as 1 is computed as 1 for the rows after it
// (method 9 with the grain-roughness friction of combined flow, IP2 = 2,
// which leaves the grain diameter whatever height was given).
TEST(Library, RoughnessCarriedInFileOrder) {
    auto row = [](double given, bool carried, bool unreadable) {
        InputRow r;
        r.input.roughness_height = given;
        r.roughness_carried = carried;
        if (unreadable) r.status = RunStatus::Unreadable;
        return r;
    };
    auto result = [](RunStatus status, double used) {
        RunResult r;
        r.status = status;
        r.roughness_height_used = used;
        return r;
    };
    RoughnessCarry carry;
    struct Step {
        InputRow row;
        bool accepted;
        RunResult result;
        double expected;  // the row's height after fill
    };
    Step steps[] = {
        {row(0.5, true, false), false, result(RunStatus::Rejected, 0), 0.0},  // before any accepted row
        {row(0.02, false, false), true, result(RunStatus::Computed, 0.03), 0.02},
        {row(0.09, true, true), false, {}, 0.02},                               // nobody took 0.03 yet
        {row(0.02, true, false), false, result(RunStatus::Rejected, 0), 0.03},  // takes it, not accepted
        {row(0.09, true, true), false, {}, 0.03},                               // taken now
        {row(0.02, true, false), true, result(RunStatus::NotComputable, 0.04), 0.03},
        {row(0.07, true, true), false, {}, 0.03},  // that row was given 0.03 (filled)
        {row(0.03, true, false), true, result(RunStatus::Computed, 0.05), 0.04},
    };
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        Step& s = steps[k];
        carry.fill(s.row);
        EXPECT_EQ(s.row.input.roughness_height, s.expected) << "row " << k;
        if (s.row.status != RunStatus::Unreadable) carry.note(s.row, s.accepted, s.result);
    }
    EXPECT_EQ(carry.roughness(), 0.05);

    RunInput nine;
    nine.depth = 10;
    nine.current_speed = 0.5;
    nine.wave_height = 1;
    nine.wave_period = 8;
    nine.grain_size = 0.0005;
    nine.roughness_height = 0.01;
    nine.method = 9;
    nine.friction = 2;
    InputRow refused;
    refused.input = nine;
    const RunResult own = compute(nine);
    ASSERT_EQ(own.status, RunStatus::Rejected);
    carry.note(refused, true, own);
    EXPECT_EQ(carry.roughness(), 0.0005);
}
