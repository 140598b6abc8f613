// The places of the field table's values in a run: the members of RunResult
// named for the result columns, the offsets of the input members in
// RunInput, and the parts of a transport along its direction. Each gives
// the same value, to the bit, as the field's accessor, which a door reading
// the values of many runs relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <thread>

#include "bits.h"
#include "shoalrun/compute.h"
#include "shoalrun/fields.h"

using namespace shoalrun;

namespace {

using test::bits;

// Runs that reach every kind of result: each method, with waves and a
// current at an angle, a current alone, a run refused.
std::vector<RunInput> sampleRuns() {
    std::vector<RunInput> runs;
    for (int method = 1; method <= 7; ++method) {
        RunInput in;
        in.depth = 12;
        in.current_speed = 0.6;
        in.current_direction = 200;
        in.wave_height = 1.5;
        in.wave_period = 8;
        in.wave_direction = 250;
        in.grain_size = method == 7 ? 2e-5 : 2.5e-4;
        in.method = method;
        in.cohesive = {100, 0.2, 0.1, 1e-4, 0.5, 1e-5};
        runs.push_back(in);
    }
    RunInput current;
    current.depth = 8;
    current.current_speed = 1.1;
    current.current_direction = 90;
    current.grain_size = 3e-4;
    runs.push_back(current);
    RunInput refused;
    refused.depth = -3;
    refused.grain_size = 3e-4;
    runs.push_back(refused);
    return runs;
}

TEST(FieldMembers, ResultMembersHoldTheAccessorsValues) {
    for (const RunInput& in : sampleRuns()) {
        const RunResult r = compute(in);
        for (const FieldInfo& f : fields()) {
            if (f.result_real) {
                EXPECT_EQ(bits(r.*f.result_real), bits(f.number(in, r))) << f.name;
            }
            if (f.result_flag) {
                EXPECT_EQ(r.*f.result_flag ? 1.0 : 0.0, f.number(in, r)) << f.name;
            }
        }
    }
}

TEST(FieldMembers, OnlyComposedResultsLackAMember) {
    // The real results that no member holds as it stands: the parts of a
    // transport along its direction and the ripple dimensions of the
    // bedform classification. Every other real or boolean result names its
    // member, so that a door need not call the accessor for it.
    const std::set<std::string> ripples = {"wave_ripple_length", "wave_ripple_height", "current_ripple_length",
                                           "current_ripple_height"};
    for (const FieldInfo& f : fields()) {
        if (f.kind != FieldInfo::Kind::Result) {
            EXPECT_EQ(f.result_real, nullptr) << f.name;
            continue;
        }
        if (f.type == FieldInfo::Type::Boolean) {
            EXPECT_NE(f.result_flag, nullptr) << f.name;
        }
        if (f.type != FieldInfo::Type::Real) continue;
        const bool composed = f.direction_part.rate != nullptr || ripples.count(f.name) == 1;
        EXPECT_NE(f.result_real != nullptr, composed) << f.name;
    }
}

TEST(FieldMembers, InputOffsetsReachTheNamedMembers) {
    // Each input given a value of its own through its offset, then read back
    // by every field's accessor (which names its member): a wrong or shared
    // offset shows as another field's value.
    RunInput in;
    double next = 3;
    for (const FieldInfo& f : fields()) {
        if (f.kind != FieldInfo::Kind::Input) {
            EXPECT_EQ(f.input_offset, -1) << f.name;
            continue;
        }
        ASSERT_GE(f.input_offset, 0) << f.name;
        ASSERT_TRUE(setInput(in, f, next)) << f.name;
        next += 1;
    }
    const RunResult none;
    double expected = 3;
    for (const FieldInfo& f : fields()) {
        if (f.kind != FieldInfo::Kind::Input) continue;
        EXPECT_EQ(f.number(in, none), expected) << f.name;
        EXPECT_EQ(inputValue(in, f), expected) << f.name;
        expected += 1;
    }
    EXPECT_EQ(in.run_number, 3);
    EXPECT_EQ(in.cohesive.erosion_coefficient, expected - 1);
    EXPECT_FALSE(setInput(in, *findField("mass_rate"), 1.0));
}

// A result holding a rate and direction, and the parts of it its fields give.
struct PartCase {
    double rate;
    double direction;
    double east;
    double north;
};

TEST(FieldMembers, DirectionPartsAsTheAccessorsGiveThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // By hand: towards 90 degrees the whole rate is east and +0 north (not
    // -0: the sine of the rest of the turn is 0, its negative plus 0 is +0);
    // towards 0 a negative rate is all north; towards 225 both parts are
    // -rate/sqrt(2); a rate of 0 is the vector +0 whatever the direction; a
    // direction that is not a number has no parts.
    const double half = 2 * std::sqrt(0.5);
    const PartCase cases[] = {
        {2, 90, 2, 0},           {-3, 0, 0, -3},       {2, 225, -half, -half},
        {0, nan, 0, 0},          {0, 123, 0, 0},       {1, nan, nan, nan},
        {4, 180, 0, -4},         {4, 270, -4, 0},      {4, -90, -4, 0},
    };
    const FieldInfo& east = *findField("mass_rate_east");
    const FieldInfo& north = *findField("mass_rate_north");
    ASSERT_TRUE(east.direction_part.rate != nullptr && north.direction_part.north);
    const RunInput in;
    for (const auto& c : cases) {
        RunResult r;
        r.mass_rate = c.rate;
        r.direction = c.direction;
        for (const FieldInfo* f : {&east, &north}) {
            const double want = f == &east ? c.east : c.north;
            const double byAccessor = f->number(in, r);
            double e = 0, n = 0;
            compassParts(r.*f->direction_part.direction, e, n);
            const double byParts =
                transportPart(r.*f->direction_part.rate, f->direction_part.north ? n : e);
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(byAccessor)) << f->name << " " << c.direction;
            } else {
                EXPECT_NEAR(byAccessor, want, 1e-15) << f->name << " " << c.direction;
                if (want == 0) {
                    EXPECT_FALSE(std::signbit(byAccessor)) << f->name << " " << c.direction;
                }
            }
            EXPECT_EQ(bits(byParts), bits(byAccessor)) << f->name << " " << c.direction;
        }
    }
}

TEST(FieldMembers, ADirectionThatIsNotANumberHasNoPartsOnAFreshThread) {
    // The accessor keeps the direction asked for last on its thread; a new
    // thread's first direction, a NaN, is not taken for one kept.
    double got = 0;
    std::thread([&] {
        RunResult r;
        r.mass_rate = 1;
        r.direction = std::numeric_limits<double>::quiet_NaN();
        got = findField("mass_rate_east")->number(RunInput{}, r);
    }).join();
    EXPECT_TRUE(std::isnan(got));
}

}  // namespace
