// The rules of the input fields as data: the faults checkInput() and
// checkValue() find, their sentences, the batch file's reading of a code
// outside its set, and the batch reader's verdict and words from the same
// rules.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "channels.h"
#include "run_checks.h"
#include "shoalrun/compute.h"
#include "shoalrun/fields.h"
#include "shoalrun/indata.h"

using namespace shoalrun;

namespace {

// A run every rule accepts: waves and a current over sand.
RunInput goodRun() {
    RunInput in;
    in.run_number = 4;
    in.depth = 10;
    in.current_speed = 0.5;
    in.wave_height = 1;
    in.wave_period = 8;
    in.grain_size = 0.0003;
    return in;
}

std::vector<std::string> sentences(const std::vector<InputFault>& faults) {
    std::vector<std::string> s;
    for (const auto& f : faults) s.push_back(f.sentence());
    return s;
}

}  // namespace

// Every input field has its rules, the first that it holds a number the run
// can take at all; a rule that looks at another field names an input field;
// results have none.
TEST(InputRules, EveryInputFieldHasRules) {
    for (const FieldInfo& f : fields()) {
        if (f.kind == FieldInfo::Kind::Result) {
            EXPECT_TRUE(f.rules.empty()) << f.name;
            continue;
        }
        ASSERT_FALSE(f.rules.empty()) << f.name;
        EXPECT_EQ(f.rules.front().test, f.type == FieldInfo::Type::Integer ? ValueRule::Test::WholeNumber
                                                                          : ValueRule::Test::Finite)
            << f.name;
        for (const ValueRule& r : f.rules) {
            for (const char* other : {r.bound_field, r.when.field}) {
                if (!other) continue;
                const FieldInfo* o = findField(other);
                ASSERT_NE(o, nullptr) << f.name << " names " << other;
                EXPECT_EQ(o->kind, FieldInfo::Kind::Input) << f.name << " names " << other;
            }
        }
    }
}

// The faults of a run: one per field (the first of its rules broken), in the
// order of the fields; the method's requirements only once every value meets
// its own rules. Each sentence is the field, the value, the rule.
TEST(InputRules, FaultsOfARun) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<void(RunInput&)> change;
        std::vector<std::string> faults;
    };
    const Case cases[] = {
        {"a good run", [](RunInput&) {}, {}},
        {"a NaN", [&](RunInput& r) { r.depth = nan; }, {"depth: NaN is not a finite number"}},
        {"an infinite direction", [&](RunInput& r) { r.wave_direction = -inf; },
         {"wave_direction: -inf is not a finite number"}},
        {"a negative depth", [](RunInput& r) { r.depth = -3; }, {"depth: -3 is not above 0"}},
        {"a current against the bed", [](RunInput& r) { r.current_speed = -0.25; },
         {"current_speed: -0.25 is not at least 0"}},
        {"method 9", [](RunInput& r) { r.method = 9; }, {"method: 9 is not one of 1 to 7"}},
        {"method 0", [](RunInput& r) { r.method = 0; }, {"method: 0 is not one of 1 to 7"}},
        {"friction 7", [](RunInput& r) { r.friction = 7; }, {"friction: 7 is not 1 or 2"}},
        {"period 0 with waves", [](RunInput& r) { r.wave_period = 0; },
         {"wave_period: 0 is not above 0 where wave_height is above 0"}},
        {"period 0 without waves", [](RunInput& r) { r.wave_period = 0, r.wave_height = 0; }, {}},
        {"a sediment lighter than water", [](RunInput& r) { r.sediment_density = 1000; },
         {"sediment_density: 1000 is not above water_density (1025)"}},
        // A bound that is not a number is its own field's fault alone.
        {"no water density", [&](RunInput& r) { r.sediment_density = 1000, r.water_density = nan; },
         {"water_density: NaN is not a finite number"}},
        {"a cohesive parameter that is not a number",
         [&](RunInput& r) { r.cohesive.settling_velocity = nan; },
         {"settling_velocity: NaN is not a finite number"}},
        {"the Smith method without waves", [](RunInput& r) { r.method = 6, r.wave_height = 0; },
         {"wave_height: 0 is not above 0 where method is 6"}},
        {"the Smith friction without waves", [](RunInput& r) { r.friction = 2, r.wave_height = 0; },
         {"wave_height: 0 is not above 0 where friction is 2"}},
        // Negative waves are the wave height's own fault, not the method's.
        {"negative waves for Smith", [](RunInput& r) { r.method = 6, r.wave_height = -1; },
         {"wave_height: -1 is not at least 0"}},
        {"a bad depth and Smith without waves", [](RunInput& r) { r.depth = 0, r.friction = 2, r.wave_height = 0; },
         {"depth: 0 is not above 0"}},
        {"several faults", [](RunInput& r) { r.grain_size = 0, r.depth = -1, r.method = 8; },
         {"depth: -1 is not above 0", "grain_size: 0 is not above 0", "method: 8 is not one of 1 to 7"}},
    };
    for (const Case& c : cases) {
        RunInput in = goodRun();
        c.change(in);
        EXPECT_EQ(sentences(checkInput(in)), c.faults) << c.what;
    }
}

// A value against the rules of its field that look at nothing else.
TEST(InputRules, CheckValueAlone) {
    const FieldInfo& method = *findField("method");
    const FieldInfo& period = *findField("wave_period");
    const FieldInfo& sediment = *findField("sediment_density");
    const FieldInfo& depth = *findField("depth");
    using T = ValueRule::Test;
    struct Case {
        const FieldInfo& field;
        double value;
        bool fault;
        T test;
    };
    const Case cases[] = {
        {method, 1.5, true, T::WholeNumber},
        {method, 2147483648.0, true, T::WholeNumber},
        {method, 9, true, T::OneOf},
        {method, 7, false, T::Finite},
        {depth, -1, true, T::Above},
        {depth, std::nan(""), true, T::Finite},
        // A conditional rule or a bound of another field is checkInput's.
        {period, 0, false, T::Finite},
        {sediment, 10, false, T::Finite},
    };
    for (const Case& c : cases) {
        const auto f = checkValue(c.field, c.value);
        ASSERT_EQ(f.has_value(), c.fault) << c.field.name << " " << c.value;
        if (f) {
            EXPECT_EQ(f->rule->test, c.test) << c.field.name << " " << c.value;
            EXPECT_EQ(f->field, &c.field);
        }
    }
    EXPECT_EQ(checkValue(method, 1.5)->sentence(),
              "method: 1.5 is not a whole number from -2147483648 to 2147483647");
}

// The batch file computes a method outside 1 to 7 as 1 and a friction other
// than 2 as 1 (Grant and Madsen); nothing else changes.
TEST(InputRules, AsTheBatchComputes) {
    for (const auto& [method, friction, wantMethod, wantFriction] :
         {std::tuple{9, 7, 1, 1}, std::tuple{0, 0, 1, 1}, std::tuple{-3, 2, 1, 2}, std::tuple{6, 1, 6, 1},
          std::tuple{7, 3, 7, 1}}) {
        RunInput in = goodRun();
        in.method = method;
        in.friction = friction;
        const RunInput b = asBatchComputes(in);
        EXPECT_EQ(b.method, wantMethod) << method;
        EXPECT_EQ(b.friction, wantFriction) << friction;
        EXPECT_EQ(b.depth, in.depth);
        EXPECT_EQ(b.run_number, in.run_number);
    }
}

// The batch reader's verdict from the same rules, in the report's words: a
// code outside its set is computed with a warning in OUTDATA alone; a run it
// refuses gets no such warning.
TEST(InputRules, BatchReaderVerdict) {
    auto accept = [](const RunInput& in, std::vector<std::string>& rejected) {
        channels().clear();
        return acceptRun(in, &rejected);
    };
    std::vector<std::string> rejected;
    RunInput in = goodRun();
    in.method = 9;
    in.friction = 0;
    EXPECT_EQ(accept(in, rejected), RunAcceptance::Accepted);
    EXPECT_TRUE(rejected.empty());
    const std::string block =
        "\n\n ***WARNING*** - IP1 = 9 IS NOT A TRANSPORT METHOD (1 TO 7)\n" + std::string(17, ' ') +
        "FOR IRUN =   4, THE RUN IS COMPUTED WITH IP1 = 1 (ENGELUND-HANSEN)\n"
        "\n\n ***WARNING*** - IP2 = 0 IS NOT A FRICTION METHOD (1 OR 2)\n" + std::string(17, ' ') +
        "FOR IRUN =   4, THE RUN IS COMPUTED WITH IP2 = 1 (GRANT AND MADSEN)\n";
    EXPECT_EQ(channels().outdata, block);
    EXPECT_EQ(channels().console, "");

    in.depth = -3;
    EXPECT_EQ(accept(in, rejected), RunAcceptance::Rejected);
    EXPECT_EQ(rejected, std::vector<std::string>{"D"});
    EXPECT_EQ(channels().outdata,
              "\n\n ***WARNING***\n FOR BT#  4 D = -3  THE WATER DEPTH MUST BE GREATER THAN 0\n"
              " THE RUN IS NOT COMPUTED\n");

    // Read as method 1, friction 2 without waves is still the Smith friction.
    rejected.clear();
    in = goodRun();
    in.method = 9;
    in.friction = 2;
    in.wave_height = 0;
    EXPECT_EQ(accept(in, rejected), RunAcceptance::SmithWithoutWaves);
    EXPECT_EQ(rejected, std::vector<std::string>{"WHT"});

    // The sediment's bound in the report's words, with the fluid density.
    rejected.clear();
    in = goodRun();
    in.sediment_density = 1000;
    EXPECT_EQ(accept(in, rejected), RunAcceptance::Rejected);
    EXPECT_NE(channels().outdata.find(
                  " FOR BT#  4 RHOS = 1000  THE SEDIMENT DENSITY MUST BE GREATER THAN THE FLUID DENSITY RHOW = 1025\n"),
              std::string::npos)
        << channels().outdata;
    channels().clear();
}

// Every message and warning of the library is one plain line: no asterisks,
// run number or line breaks of the report, and a warning names something
// (not empty), over the runs of every case folder.
TEST(InputRules, MessagesArePlainSentences) {
    namespace fs = std::filesystem;
    std::set<std::string> codes;
    std::size_t runs = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(SHOALRUN_TEST_DATA) / "cases")) {
        const fs::path indata = entry.path() / "INDATA";
        if (!fs::is_regular_file(indata)) continue;
        for (const InputRow& row : readIndata(indata.string()).rows) {
            if (row.status == RunStatus::Unreadable) continue;
            const RunResult r = compute(row.input);
            ++runs;
            std::vector<std::string> texts = {r.message};
            for (const Warning& w : r.warnings) {
                EXPECT_FALSE(w.text.empty()) << w.code;
                texts.push_back(w.text);
                codes.insert(w.code);
            }
            for (const std::string& t : texts) {
                EXPECT_EQ(t.find_first_of("*\n"), std::string::npos) << indata << ": " << t;
                EXPECT_EQ(t.find("BT#"), std::string::npos) << indata << ": " << t;
            }
        }
    }
    EXPECT_GT(runs, 400u);
    EXPECT_GE(codes.size(), 12u);  // most kinds of warning are met
}
