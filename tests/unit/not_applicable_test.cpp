// Which results a computed run leaves without a value (NaN in compute(), an
// empty cell in the CSV, null in JSON Lines), for a current alone, waves
// alone, both, a rate of 0, the Smith and the cohesive methods and other
// paths, against the table "When a result is defined" of docs/library.md,
// read from the page itself. The table's conditions are judged here from the
// run's values, its warnings and its wave cycle, not from the run record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "result_rules.h"
#include "row_output.h"
#include "shoalrun/shoalrun.h"

using namespace shoalrun;

namespace {

const test::ResultRules& rules() {
    static const test::ResultRules r =
        test::readResultRules(std::filesystem::path(SHOALRUN_TEST_DATA) / ".." / "docs" / "library.md");
    return r;
}

RunInput base(double depth, double current, double height, double period, int method, int friction = 1) {
    RunInput in;
    in.depth = depth;
    in.current_speed = current;
    in.current_height = 1;
    in.current_direction = 45;
    in.wave_height = height;
    in.wave_period = period;
    in.wave_direction = 45;
    in.grain_size = 0.0003;
    in.method = method;
    in.friction = friction;
    return in;
}

struct Case {
    std::string what;
    RunInput in;
};

std::vector<Case> cases() {
    std::vector<Case> c;
    c.push_back({"current alone", base(10, 0.8, 0, 0, 1)});
    c.push_back({"waves alone, bedload only", base(10, 0, 1, 8, 1)});
    c.push_back({"waves alone, suspension", base(10, 0, 3, 10, 1)});
    c.push_back({"still water", base(10, 0, 0, 0, 1)});
    RunInput ripples = base(10, 0.8, 1, 8, 1);
    ripples.roughness_height = 0.01;
    c.push_back({"combined, Grant and Madsen over ripples", ripples});
    c.push_back({"combined, flat bed", base(10, 0.5, 1, 8, 2)});
    c.push_back({"zero rate: a current below the threshold", base(10, 0.05, 0, 0, 1)});
    c.push_back({"zero rate: waves and a weak current", base(10, 0.02, 0.2, 8, 1)});
    c.push_back({"deep water: waves that do not reach the bed", base(20, 0.8, 1, 4, 1)});
    RunInput weak = base(12, 1, 0.01, 4, 1);
    weak.current_direction = 30;
    weak.wave_direction = 0;
    weak.grain_size = 0.0002;
    weak.roughness_height = 0.02;
    c.push_back({"waves too weak for the combined flow", weak});
    c.push_back({"method 3, waves and a current", base(10, 0.5, 1, 8, 3)});
    c.push_back({"method 3, current alone", base(10, 0.8, 0, 0, 3)});
    c.push_back({"method 5, Smith friction", base(10, 0.5, 1, 8, 5, 2)});
    c.push_back({"method 5, current alone", base(10, 0.8, 0, 0, 5)});
    c.push_back({"method 6", base(10, 0.5, 1, 8, 6)});
    RunInput cohesive = base(10, 0.5, 1, 8, 7);
    cohesive.grain_size = 0.00001;
    c.push_back({"method 7 without its parameters", cohesive});
    cohesive.cohesive = {100, 0.1, 0.08, 0.0005, 0.0005, 2.5e-4};
    c.push_back({"method 7 with its parameters", cohesive});
    RunInput cohesiveAlone = cohesive;
    cohesiveAlone.wave_height = 0;
    cohesiveAlone.wave_period = 0;
    c.push_back({"method 7, current alone", cohesiveAlone});
    RunInput cohesiveWaves = cohesive;
    cohesiveWaves.current_speed = 0;
    c.push_back({"method 7, waves alone", cohesiveWaves});
    RunInput turned = base(10, 0.8, 1, 8, 1);
    turned.current_direction = 370;
    turned.wave_direction = 0;
    c.push_back({"directions more than 360 degrees apart", turned});
    return c;
}

// The conditions of the table for one computed run.
class Conditions {
public:
    Conditions(const RunInput& in, const RunResult& r) : in_(in), r_(r) {
        const double deepWavelength = 9.81 * in.wave_period * in.wave_period / (2 * std::numbers::pi);
        surfaceWaves_ = in.wave_height > 0 && in.depth <= 0.5 * deepWavelength;
        waves_ = surfaceWaves_ && !r.hasWarning("weak_waves_neglected");
        if (waves_ && in.method != 7) {
            cycle_ = waveCycle(in, r, 200);
            const auto& s = cycle_.samples;
            for (const auto& x : s) {
                anySuspension_ = anySuspension_ || x.phase == CyclePhase::Suspension;
                anyMotion_ = anyMotion_ || x.phase != CyclePhase::None;
                allSuspension_ = allSuspension_ && x.phase == CyclePhase::Suspension;
            }
            // From the crest to the trough (sample 100 of 200).
            auto stopsAndResumes = [&](auto moving) {
                int changes = 0;
                for (std::size_t k = 1; k <= s.size() / 2; ++k)
                    if (moving(s[k]) != moving(s[k - 1])) ++changes;
                return moving(s[0]) && changes >= 2 && moving(s[s.size() / 2]);
            };
            suspensionResumes_ = stopsAndResumes([](const CycleSample& x) { return x.phase == CyclePhase::Suspension; });
            bedloadResumes_ = stopsAndResumes([](const CycleSample& x) { return x.phase != CyclePhase::None; });
        }
    }

    bool operator()(const std::string& c) const {
        const int m = in_.method;
        const bool moving = r_.mass_rate != 0 && !std::isnan(r_.mass_rate);
        if (c == "always") return true;
        if (c == "surface waves") return surfaceWaves_;
        if (c == "waves") return waves_;
        if (c == "current") return in_.current_speed > 0;
        if (c == "no Smith friction") return in_.friction != 2;
        if (c == "ripples") return in_.roughness_height > 0;
        if (c == "method 3") return m == 3;
        if (c == "method 5") return m == 5;
        if (c == "method 7") return m == 7;
        if (c == "not method 7") return m != 7;
        if (c == "method 1, 2, 4 or 5") return m == 1 || m == 2 || m == 4 || m == 5;
        if (c == "suspension stops") return anySuspension_;
        if (c == "suspension resumes") return suspensionResumes_;
        if (c == "bedload stops")
            return cycle_.threshold_suspension > cycle_.threshold_bedload && anyMotion_ && !allSuspension_;
        if (c == "bedload resumes")
            return cycle_.threshold_suspension > cycle_.threshold_bedload && bedloadResumes_;
        if (c == "rate computable") return !(m == 7 && r_.hasWarning("cohesive_undefined"));
        if (c == "moving") return moving;
        if (c == "direction rule")
            return !(moving && waves_ && in_.current_speed > 0 && m <= 5 &&
                     std::fabs(in_.current_direction - in_.wave_direction) > 360);
        if (c == "yardstick")
            return in_.current_speed > 0 &&
                   std::isfinite(depthMeanCurrent(in_.current_speed, in_.current_height, in_.depth,
                                                  in_.grain_size, in_.roughness_height));
        if (c == "yardstick moving") return r_.reference_rate != 0 && !std::isnan(r_.reference_rate);
        ADD_FAILURE() << "a condition the test does not know: " << c;
        return false;
    }

private:
    const RunInput& in_;
    const RunResult& r_;
    bool surfaceWaves_ = false, waves_ = false;
    WaveCycle cycle_;
    bool anySuspension_ = false, anyMotion_ = false, allSuspension_ = true;
    bool suspensionResumes_ = false, bedloadResumes_ = false;
};

bool isRealResult(const FieldInfo& f) {
    return f.kind == FieldInfo::Kind::Result && f.type == FieldInfo::Type::Real;
}

// The cells of one CSV line (no quoted commas in the number cells here).
std::map<std::string, std::string> csvCells(const std::string& header, const std::string& row) {
    auto split = [](const std::string& s) {
        std::vector<std::string> out(1);
        bool quoted = false;
        for (char ch : s) {
            if (ch == '"') quoted = !quoted;
            if (ch == ',' && !quoted) out.emplace_back();
            else if (ch != '\n') out.back() += ch;
        }
        return out;
    };
    const auto names = split(header), cells = split(row);
    std::map<std::string, std::string> m;
    for (std::size_t k = 0; k < names.size() && k < cells.size(); ++k) m[names[k]] = cells[k];
    return m;
}

// The JSON value of a key in one JSON Lines row, as text.
std::string jsonValue(const std::string& row, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const auto at = row.find(key);
    if (at == std::string::npos) return "<missing>";
    const auto from = at + key.size();
    return row.substr(from, row.find_first_of(",}", from) - from);
}

}  // namespace

TEST(NotApplicable, TheTableCoversEveryRealResult) {
    ASSERT_EQ(rules().error, "");
    for (const auto& f : fields()) {
        if (!isRealResult(f)) continue;
        EXPECT_TRUE(rules().definedWhen.count(f.name)) << f.name << " is not in the table";
    }
    for (const auto& [name, when] : rules().definedWhen) {
        const FieldInfo* f = findField(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_TRUE(isRealResult(*f)) << name;
    }
}

// compute(), the CSV row and the JSON Lines row of every case: a value
// exactly where the table's conditions all hold.
TEST(NotApplicable, EachPathAgainstTheTable) {
    ASSERT_EQ(rules().error, "");
    const std::string header = csvHeader({});
    std::map<std::string, std::pair<bool, bool>> seen;  // condition -> (held somewhere, failed somewhere)
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.what);
        const RunResult r = compute(c.in);
        ASSERT_EQ(r.status, RunStatus::Computed) << r.message;
        InputRow row;
        row.line = 2;
        row.input = c.in;
        std::string csv, json;
        appendRow(csv, RowFormat::Csv, row, {}, {}, r);
        appendRow(json, RowFormat::JsonLines, row, {}, {}, r);
        const auto cells = csvCells(header, csv);
        const Conditions holds(c.in, r);
        for (const auto& f : fields()) {
            if (!isRealResult(f)) continue;
            const auto rule = rules().definedWhen.find(f.name);
            ASSERT_NE(rule, rules().definedWhen.end()) << f.name;
            if (std::find(rule->second.begin(), rule->second.end(), "bedforms") != rule->second.end())
                continue;  // the ripple dimensions: see bedform_test
            for (const auto& cond : rule->second) {
                auto& s = seen[cond];
                (holds(cond) ? s.first : s.second) = true;
            }
            const bool defined = test::holdsAll(rule->second, holds);
            const double v = f.number(c.in, r);
            EXPECT_EQ(std::isnan(v), !defined) << f.name << " = " << v;
            EXPECT_EQ(cells.at(f.name).empty(), !defined) << f.name << ": CSV \"" << cells.at(f.name) << "\"";
            EXPECT_EQ(jsonValue(json, f.name) == "null", !defined) << f.name << ": JSON " << jsonValue(json, f.name);
        }
    }
    // The cases reach each condition both holding and not.
    for (const auto& [cond, s] : seen) {
        if (cond == "always") continue;
        EXPECT_TRUE(s.first) << "no case where \"" << cond << "\" holds";
        EXPECT_TRUE(s.second) << "no case where \"" << cond << "\" fails";
    }
}

// The cases the complaints were about, by hand: the combined-flow shear
// velocities of a current alone, the direction of a rate of 0, whose
// transport vector stays 0 (+0) rather than NaN.
TEST(NotApplicable, CurrentAloneAndZeroRate) {
    const RunInput alone = base(10, 0.8, 0, 0, 1);
    const RunResult a = compute(alone);
    for (double v : {a.ustar_combined_skin, a.ustar_combined, a.ustar_wave_skin, a.orbital_velocity,
                     a.angle_bl, a.time_suspension_off, a.ustar_combined_gm})
        EXPECT_TRUE(std::isnan(v)) << v;
    EXPECT_GT(a.mass_rate, 0);
    EXPECT_EQ(a.direction, 45);
    EXPECT_EQ(a.friction_factor, static_cast<double>(0.006f));  // Sternberg's drag, always given

    const RunInput slow = base(10, 0.05, 0, 0, 1);
    const RunResult z = compute(slow);
    EXPECT_EQ(z.mass_rate, 0);
    EXPECT_EQ(z.volume_rate, 0);
    EXPECT_TRUE(std::isnan(z.direction));
    EXPECT_EQ(z.percent_bedload, 0);  // nothing moves: 0 % is a value
    for (const char* name : {"mass_rate_east", "mass_rate_north", "volume_rate_east", "volume_rate_north"}) {
        const double v = findField(name)->number(slow, z);
        EXPECT_EQ(v, 0.0) << name;
        EXPECT_FALSE(std::signbit(v)) << name;
    }

    // The cohesive method without its parameters: no concentration and no
    // rate (the report prints 0 for both), so no vector either.
    RunInput cohesive = base(10, 0.5, 1, 8, 7);
    cohesive.grain_size = 0.00001;
    const RunResult k = compute(cohesive);
    ASSERT_TRUE(k.hasWarning("cohesive_undefined"));
    EXPECT_TRUE(std::isnan(k.mass_rate));
    EXPECT_TRUE(std::isnan(k.concentration));
    EXPECT_TRUE(std::isnan(findField("mass_rate_east")->number(cohesive, k)));
    EXPECT_TRUE(std::isnan(k.rate_to_reference));
}

// A run that is not computed keeps 0 in its results, as before; its CSV
// cells are empty and its JSON values null.
TEST(NotApplicable, RunsNotComputedKeepTheirZeros) {
    RunInput bad = base(-1, 0.8, 0, 0, 1);
    const RunResult r = compute(bad);
    ASSERT_EQ(r.status, RunStatus::Rejected);
    EXPECT_EQ(r.mass_rate, 0);
    EXPECT_EQ(r.orbital_velocity, 0);
    InputRow row;
    row.input = bad;
    std::string csv;
    appendRow(csv, RowFormat::Csv, row, {}, {}, r);
    const auto cells = csvCells(csvHeader({}), csv);
    EXPECT_EQ(cells.at("mass_rate"), "");
    EXPECT_EQ(cells.at("orbital_velocity"), "");
    EXPECT_EQ(cells.at("depth"), "-1");
    // Nor does it name a bedform or a kind of flow: its text results other
    // than why it was not computed are empty.
    for (const FieldInfo& f : fields()) {
        const std::string name = f.name;
        if (f.kind != FieldInfo::Kind::Result || f.type != FieldInfo::Type::Text || name == "status" ||
            name == "message" || name == "rejected_fields" || name == "warning_codes" || name == "warnings")
            continue;
        EXPECT_EQ(cells.at(name), "") << name;
    }
}
