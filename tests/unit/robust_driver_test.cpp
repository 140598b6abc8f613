// SHRBATCH when its results cannot be written: a full disk must end the batch
// with a message and an error status, never with the closing line and the
// status of a complete batch.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "test_files.h"

using shoalrun::test::slurp;

namespace fs = std::filesystem;

namespace {

const std::string kIndata =
    " #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2\r\n"
    "  1  20.0  0.50  1.0   45.0  0.0   0.0    0.0  0.0003  0.0   1  2650  1025  1  1\r\n"
    "  2  15.0  0.0   1.0    0.0  1.5   8.0   90.0  0.0003  0.0   1  2650  1025  3  1\r\n";

TEST(RobustDriver, FullDiskEndsTheBatchWithAnError) {
    // /dev/full fails every write with "no space left on device".
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const char* full : {"OUTDATA", "SEDOUT"}) {
        char tmpl[] = "/tmp/shr_robust_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        const fs::path dir = tmpl;
        std::ofstream(dir / "INDATA", std::ios::binary) << kIndata;
        fs::create_symlink("/dev/full", dir / full);
        const std::string cmd = "cd '" + dir.string() + "' && timeout 60 '" SHRBATCH_PATH
                                "' > CONSOLE";
        const int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << full;
        EXPECT_EQ(WEXITSTATUS(raw), 1) << full;
        const std::string console = slurp(dir / "CONSOLE");
        EXPECT_NE(console.find(" CANNOT WRITE THE OUTPUT FILES OUTDATA AND SEDOUT IN " +
                               dir.string() + ": "),
                  std::string::npos)
            << full << "\n" << console;
        EXPECT_EQ(console.find("ALL DONE"), std::string::npos) << full;
        fs::remove_all(dir);
    }
}

TEST(RobustDriver, IndataThatIsAFolderIsAnInputError) {
    // A folder in the place of INDATA: the batch must end with its
    // input-error status and message, not abort, and create no output.
    char tmpl[] = "/tmp/shr_robust_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    fs::create_directory(dir / "INDATA");
    const std::string cmd = "cd '" + dir.string() + "' && timeout 60 '" SHRBATCH_PATH "' > CONSOLE";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(slurp(dir / "CONSOLE"), " INPUT FILE INDATA IN " + dir.string() +
                                          " CANNOT BE OPENED FOR READING: IT IS A FOLDER\n");
    EXPECT_FALSE(fs::exists(dir / "OUTDATA"));
    EXPECT_FALSE(fs::exists(dir / "SEDOUT"));
    fs::remove_all(dir);
}

}  // namespace
