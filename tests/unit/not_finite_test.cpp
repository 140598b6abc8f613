// Runs whose arithmetic leaves the range of a double: not computed in the
// library (and so in every door), the first quantity that is not finite
// named; the batch program keeps its report and warns.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "shoalrun/compute.h"
#include "shoalrun/cycle.h"
#include "test_files.h"

using namespace shoalrun;
using shoalrun::test::slurp;
using shoalrun::test::TempFolder;
using shoalrun::test::writeFile;

namespace {

RunInput current(double depth, double speed, double height, double grain) {
    RunInput in;
    in.depth = depth;
    in.current_speed = speed;
    in.current_height = height;
    in.grain_size = grain;
    return in;
}

}  // namespace

TEST(NotFinite, RunsPastTheRangeOfADoubleAreNotComputable) {
    struct Case {
        const char* what;
        RunInput input;
        const char* first;  // the quantity named first
    } cases[] = {
        // A flat bed of 3 m grains has the roughness length 3/30 = 0.1 m:
        // the current given at 0.1 m stands at the roughness length, the log
        // profile's ln(z/z0) is 0 and the current's speed in the boundary
        // layer divides by it.
        {"grain 3 m, current at 0.1 m", current(10, 0.5, 0.1, 3), "current_speed_bl (UA,"},
        // A grain of 1e-300 m: a dimensionless grain size of about 1e-295,
        // whose negative power in the threshold of motion overflows.
        {"grain 1e-300 m", current(10, 0.5, 1, 1e-300), "ustar_critical_bedload (USTCR,"},
        // A current of 1e200 m/s: its square, in the drag law, is past 1e308.
        {"current 1e200 m/s", current(10, 1e200, 1, 0.0003), "ustar_current_sternberg (USTCS1,"},
        // 0.3 mm/s over 30 m blocks in 0.4 m of water: the current given at
        // 1 m stands at the roughness length 30/30 = 1 m, as above.
        {"depth 0.4 m, current 0.0003 m/s, grain 30 m", current(0.4, 0.0003, 1, 30), "current_speed_bl (UA,"},
    };
    for (const auto& c : cases) {
        const RunResult r = compute(c.input);
        EXPECT_EQ(r.status, RunStatus::NotComputable) << c.what;
        EXPECT_EQ(r.message.rfind(std::string("the result ") + c.first, 0), 0u) << c.what << ": " << r.message;
        EXPECT_NE(r.message.find("not a finite number"), std::string::npos) << c.what;
        EXPECT_TRUE(r.hasWarning("result_not_finite")) << c.what;
        const WaveCycle cycle = waveCycle(c.input, 4);
        EXPECT_EQ(cycle.status, RunStatus::NotComputable) << c.what;
        EXPECT_TRUE(cycle.samples.empty()) << c.what;
    }
    // The same currents on a sand bed are computed, with finite results.
    for (const RunInput& in : {current(10, 0.5, 1, 0.0003), current(0.4, 0.3, 0.2, 0.0003)}) {
        const RunResult r = compute(in);
        EXPECT_EQ(r.status, RunStatus::Computed) << r.message;
        EXPECT_FALSE(r.hasWarning("result_not_finite"));
        EXPECT_TRUE(std::isfinite(r.mass_rate));
    }
}

TEST(NotFinite, TheBatchKeepsItsReportAndWarns) {
    TempFolder dir;
    // Run 1 on sand, run 2 with grains of 3 m and the current at their
    // roughness length (UA infinite), run 3 on sand again.
    writeFile(dir.path() / "INDATA",
              " IRUN D U Z DIR WHT PER WDIR D50 RH F RHOS RHOW IP1 IP2\n"
              "1 10 0.5 1 0 0 0 0 0.0003 0 1 2650 1025 1 1\n"
              "2 10 0.5 0.1 0 0 0 0 3 0 1 2650 1025 1 1\n"
              "3 10 0.5 1 0 0 0 0 0.0003 0 1 2650 1025 1 1\n");
    const std::string cmd = "cd '" + dir.path().string() + "' && timeout 120 '" SHRBATCH_PATH "' > CONSOLE";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    const std::string warning =
        " ***WARNING***\n"
        " FOR BT#  2 THE RESULT UA IS NOT A FINITE NUMBER:\n"
        " THE VALUES OF THIS RUN LIE OUTSIDE THE RANGE THE FORMULAS CAN COMPUTE;\n"
        " ITS RESULTS BELOW ARE NOT TO BE USED\n";
    const std::string outdata = slurp(dir.path() / "OUTDATA");
    const std::string console = slurp(dir.path() / "CONSOLE");
    EXPECT_NE(console.find(warning), std::string::npos) << console;
    const auto at = outdata.find(warning);
    ASSERT_NE(at, std::string::npos) << outdata;
    // Once, and within the report of run 2: after its input echo, before run 3.
    EXPECT_EQ(outdata.find(warning, at + 1), std::string::npos);
    EXPECT_EQ(outdata.find("FOR BT#  1 THE RESULT"), std::string::npos);
    EXPECT_EQ(outdata.find("FOR BT#  3 THE RESULT"), std::string::npos);
    // The table still has all three runs.
    const std::string sedout = slurp(dir.path() / "SEDOUT");
    EXPECT_EQ(std::count(sedout.begin(), sedout.end(), '\n'), 4) << sedout;
}
