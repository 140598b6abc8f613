// The real SHRBATCH program in temporary folders: exit statuses, the files it
// leaves, and the order in which the reader's decisions appear.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "test_files.h"

using shoalrun::test::slurp;

namespace fs = std::filesystem;

namespace {

const std::string kSedoutHeader =
    " BT  FCWS    USTCS1  USTCS    USTWS  USTCWS  USTCWSM  USTCW   SEDM    SEDIR\n";
const std::string kClosing = "\nALL DONE, THANK YOU FOR USING SHOALRUN92.\n";

struct Result {
    int status = -1;
    std::string console, outdata, sedout;
};

void spill(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/shr_driver_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        dir = root / "case";
        fs::create_directory(dir);
    }
    void TearDown() override { fs::remove_all(root); }

    Result run() {
        const std::string cmd = "cd '" + dir.string() + "' && timeout 120 '" SHRBATCH_PATH "' > '" +
                                (root / "console").string() + "'";
        const int raw = std::system(cmd.c_str());
        Result r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.console = slurp(root / "console");
        r.outdata = slurp(dir / "OUTDATA");
        r.sedout = slurp(dir / "SEDOUT");
        return r;
    }

    fs::path root, dir;
};

const std::string kHeader = " #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2";

// An INDATA that cannot start a batch: missing, empty, a folder, a name that
// cannot be opened (a loop of symbolic links, which stops root as well), and
// a file without read permission (not for root, who reads it anyway). The
// console says which; existing OUTDATA and SEDOUT stay byte for byte, and
// none is created where there was none.
TEST_F(Driver, IndataThatCannotStartABatchLeavesTheOutputsAlone) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string message;  // the console line, after " INPUT FILE INDATA "
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, "NOT FOUND IN "},
        {"empty", [](const fs::path& d) { spill(d / "INDATA", ""); }, "IN "},
        {"a folder", [](const fs::path& d) { fs::create_directory(d / "INDATA"); }, "IN "},
        {"a loop of links", [](const fs::path& d) { fs::create_symlink("INDATA", d / "INDATA"); },
         "IN "},
        {"not readable",
         [](const fs::path& d) {
             spill(d / "INDATA", kHeader + "\r\n1 20 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 1 1\r\n");
             fs::permissions(d / "INDATA", fs::perms::none);
         },
         "IN "},
    };
    const char* const tails[] = {"", " IS EMPTY: IT HAS NO HEADER LINE\n",
                                 " CANNOT BE OPENED FOR READING: IT IS A FOLDER\n",
                                 " CANNOT BE OPENED FOR READING: ", " CANNOT BE OPENED FOR READING: "};
    const std::string oldReport = "RESULTS OF YESTERDAY\n" + std::string(3000, 'x') + "\n";
    const std::string oldTable = kSedoutHeader + "  1  0.0060 and more\n";
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        if (std::string(c.what) == "not readable" && geteuid() == 0) {
            // (root reads a file whatever its permissions: nothing to test)
            continue;
        }
        for (bool outputsThere : {true, false}) {
            fs::remove_all(dir);
            fs::create_directory(dir);
            c.make(dir);
            if (outputsThere) {
                spill(dir / "OUTDATA", oldReport);
                spill(dir / "SEDOUT", oldTable);
            }
            const Result r = run();
            EXPECT_EQ(r.status, 1) << c.what;
            const std::string folder = fs::canonical(dir).string();
            const std::string message = " INPUT FILE INDATA " + c.message + folder + tails[k];
            EXPECT_EQ(r.console.substr(0, message.size()), message) << c.what;
            EXPECT_EQ(r.console.find("ALL DONE"), std::string::npos) << c.what;
            if (outputsThere) {
                EXPECT_EQ(slurp(dir / "OUTDATA"), oldReport) << c.what;
                EXPECT_EQ(slurp(dir / "SEDOUT"), oldTable) << c.what;
            } else {
                EXPECT_FALSE(fs::exists(dir / "OUTDATA")) << c.what;
                EXPECT_FALSE(fs::exists(dir / "SEDOUT")) << c.what;
            }
        }
    }
    if (geteuid() == 0) std::cout << "(run as root: the unreadable-file case is skipped)\n";
}

// An output that cannot be opened (a folder in its place) leaves the other
// output as it was, and a missing one is not created.
TEST_F(Driver, OutputThatCannotBeOpenedLeavesTheOtherAlone) {
    const std::string oldReport = "RESULTS OF YESTERDAY\n";
    for (const char* blocked : {"OUTDATA", "SEDOUT"}) {
        for (bool otherThere : {true, false}) {
            fs::remove_all(dir);
            fs::create_directory(dir);
            spill(dir / "INDATA", kHeader + "\r\n1 20 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 1 1\r\n");
            fs::create_directory(dir / blocked);
            const fs::path other = dir / (std::string(blocked) == "OUTDATA" ? "SEDOUT" : "OUTDATA");
            if (otherThere) spill(other, oldReport);
            const Result r = run();
            EXPECT_EQ(r.status, 1) << blocked;
            EXPECT_NE(r.console.find(" CANNOT OPEN THE OUTPUT FILES OUTDATA AND SEDOUT IN "),
                      std::string::npos)
                << blocked;
            if (otherThere)
                EXPECT_EQ(slurp(other), oldReport) << blocked;
            else
                EXPECT_FALSE(fs::exists(other)) << blocked;
        }
    }
}

TEST_F(Driver, HeaderOnlyWithAnyLineEnd) {
    for (const std::string& text :
         {kHeader + "\r\n", kHeader + "\n", kHeader + "\r", kHeader, std::string("\n"),
          // A header longer than 80 characters, with numbers in it, is still one line.
          kHeader + kHeader + " 1 10 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 1 1\r\n"}) {
        spill(dir / "INDATA", text);
        const Result r = run();
        EXPECT_EQ(r.status, 0) << text;
        EXPECT_EQ(r.outdata, "") << text;
        EXPECT_EQ(r.sedout, kSedoutHeader) << text;
        EXPECT_EQ(r.console, kClosing) << text;
    }
}

TEST_F(Driver, EarlierOutputIsTruncated) {
    spill(dir / "OUTDATA", std::string(5000, 'x') + "\n");
    spill(dir / "SEDOUT", kSedoutHeader + std::string(5000, 'y') + "\n");
    spill(dir / "INDATA", kHeader + "\r\n");
    const Result r = run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.outdata, "");
    EXPECT_EQ(r.sedout, kSedoutHeader);
}

std::size_t at(const std::string& text, const std::string& what, std::size_t from = 0) {
    const std::size_t p = text.find(what, from);
    EXPECT_NE(p, std::string::npos) << "missing: " << what;
    return p;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST_F(Driver, RejectedAndSkippedRunsInOrder) {
    spill(dir / "INDATA",
          kHeader + "\r\n" +
              "1 20 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 1 1\r\n"      // computed
              "2 -5 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 1 1\r\n"      // depth: rejected
              "3 20 0.5 1 45 0 0 0 0.0003 0 1 2650 1025 6 1\r\n"      // Smith without waves
              "these notes are not a run\r\n"                          // dropped with a warning
              "4 20 0.5 1 45 0 0 0 0.0002 0 1 2650 1025 2 1 0\r\n"    // computed, grain warned
              "0 0 0 0 0\r\n");                                        // incomplete: dropped
    const Result r = run();
    EXPECT_EQ(r.status, 2);

    const std::string reject =
        "\n\n ***WARNING***\n FOR BT#  2 D = -5  THE WATER DEPTH MUST BE GREATER THAN 0\n"
        " THE RUN IS NOT COMPUTED\n";
    const std::string smith =
        "\n\n THE SMITH METHOD CANNOT BE USED WITH ONLY CURRENTS   AND NO WAVES\n";
    const std::string grain = "\n\n ***WARNING*** - EINSTEIN-BROWN FORMULA IS BASED ON LABORATORY\n";
    const std::string notes =
        "\n\n ***WARNING***\n INDATA LINE 5: \"these\" CANNOT BE READ AS IRUN (AN INTEGER)\n"
        " THE RUN OF LINE 5 IS DROPPED; READING GOES ON AT LINE 6\n";
    // Five runs read (the incomplete last line is no run): runs 1 and 4
    // computed, 2 and 3 rejected, the notes dropped.
    const std::string counts =
        " RUNS READ 5, COMPUTED 2, REJECTED 2, DROPPED 1, NOT COMPUTED 0\n" + kClosing;

    // Console: banner of run 1, the rejections and the dropped line in
    // order, the count line and the closing lines last.
    EXPECT_EQ(r.console.rfind(counts), r.console.size() - counts.size());
    const std::size_t c1 = at(r.console, "SHR92:  A SEDIMENT TRANSPORT MODEL");
    const std::size_t c2 = at(r.console, reject);
    const std::size_t c3 = at(r.console, smith);
    const std::size_t c4 = at(r.console, notes);
    EXPECT_LT(c1, c2);
    EXPECT_LT(c2, c3);
    EXPECT_LT(c3, c4);
    EXPECT_EQ(r.console.find("EINSTEIN-BROWN"), std::string::npos);  // OUTDATA only

    // OUTDATA: banner and run 1, then the rejections and the grain-size warning
    // ahead of run 4's section; rejected and skipped runs have no section.
    EXPECT_EQ(r.outdata.find(
                  "\n          SHR92:  A SEDIMENT TRANSPORT MODEL \n"),
              0u);
    const std::size_t o1 = at(r.outdata, "\n\n                    RUN NUMBER         1\n   INPUT DATA:\n");
    const std::size_t o2 = at(r.outdata, reject, o1);
    const std::size_t o3 = at(r.outdata, smith, o2);
    const std::size_t o4 = at(r.outdata, grain, at(r.outdata, notes, o3));
    const std::size_t o5 = at(r.outdata, "\n\n                    RUN NUMBER         4\n", o4);
    EXPECT_LT(o4, o5);
    EXPECT_EQ(count(r.outdata, "RUN NUMBER"), 2u);
    EXPECT_EQ(count(r.outdata, "SHR92:"), 1u);
    EXPECT_NE(r.outdata.find("          SEDIMENT GRAIN SIZE =.00020 M \n", o5), std::string::npos);

    // SEDOUT: the header and one line per computed run.
    std::istringstream table(r.sedout);
    std::string line;
    ASSERT_TRUE(static_cast<bool>(std::getline(table, line)));
    EXPECT_EQ(line + "\n", kSedoutHeader);
    ASSERT_TRUE(static_cast<bool>(std::getline(table, line)));
    EXPECT_EQ(line.substr(0, 3), "  1");
    ASSERT_TRUE(static_cast<bool>(std::getline(table, line)));
    EXPECT_EQ(line.substr(0, 3), "  4");
    EXPECT_FALSE(static_cast<bool>(std::getline(table, line)));
}

TEST_F(Driver, FrontEndFile) {
    // The front end's one-run file: CR LF, sixteen values, an incomplete last line.
    spill(dir / "INDATA", kHeader +
                              "\r\n 1   2   0   1   0   0   0   0   0.0005   0   1   2650   1025  "
                              " 1  1  0  \r\n0 0 0 0 0\r\n");
    const Result r = run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console.rfind(kClosing), r.console.size() - kClosing.size());
    EXPECT_NE(r.outdata.find("          WATER DEPTH =   2.00 M\n"), std::string::npos);
    EXPECT_NE(r.outdata.find("          SEDIMENT GRAIN SIZE =.00050 M \n"), std::string::npos);
    EXPECT_EQ(count(r.sedout, "\n"), 2u);
}

}  // namespace
