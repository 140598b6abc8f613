// The real SHRBATCH program in temporary folders: exit statuses, the files it
// leaves, and the order in which the reader's decisions appear.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kSedoutHeader =
    " BT  FCWS    USTCS1  USTCS    USTWS  USTCWS  USTCWSM  USTCW   SEDM    SEDIR\n";
const std::string kClosing = "\nALL DONE, THANK YOU FOR USING SHOALRUN92.\n";

struct Result {
    int status = -1;
    std::string console, outdata, sedout;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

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

TEST_F(Driver, MissingIndataIsNotCreated) {
    const Result r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fs::exists(dir / "OUTDATA"));
    EXPECT_EQ(r.outdata, "");
    EXPECT_EQ(r.sedout, kSedoutHeader);
    EXPECT_NE(r.console.find("INDATA"), std::string::npos);
    EXPECT_EQ(r.console.find("ALL DONE"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "INDATA"));
}

TEST_F(Driver, IndataWithoutAHeaderLine) {
    spill(dir / "INDATA", "");
    const Result r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.outdata, "");
    EXPECT_EQ(r.sedout, kSedoutHeader);
    EXPECT_NE(r.console.find("INDATA"), std::string::npos);
    EXPECT_EQ(r.console.find("ALL DONE"), std::string::npos);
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
              "these notes are not a run\r\n"                          // skipped silently
              "4 20 0.5 1 45 0 0 0 0.0002 0 1 2650 1025 2 1 0\r\n"    // computed, grain warned
              "0 0 0 0 0\r\n");                                        // incomplete: dropped
    const Result r = run();
    EXPECT_EQ(r.status, 0);

    const std::string reject =
        "\n\n ***WARNING***\n FOR BT#  2 D = -5  THE WATER DEPTH MUST BE GREATER THAN 0\n"
        " THE RUN IS NOT COMPUTED\n";
    const std::string smith =
        "\n\n THE SMITH METHOD CANNOT BE USED WITH ONLY CURRENTS   AND NO WAVES\n";
    const std::string grain = "\n\n ***WARNING*** - EINSTEIN-BROWN FORMULA IS BASED ON LABORATORY\n";

    // Console: banner of run 1, the two rejections in order, the closing lines last.
    EXPECT_EQ(r.console.rfind(kClosing), r.console.size() - kClosing.size());
    const std::size_t c1 = at(r.console, "SHR92:  A SEDIMENT TRANSPORT MODEL");
    const std::size_t c2 = at(r.console, reject);
    const std::size_t c3 = at(r.console, smith);
    EXPECT_LT(c1, c2);
    EXPECT_LT(c2, c3);
    EXPECT_EQ(r.console.find("EINSTEIN-BROWN"), std::string::npos);  // OUTDATA only

    // OUTDATA: banner and run 1, then the rejections and the grain-size warning
    // ahead of run 4's section; rejected and skipped runs have no section.
    EXPECT_EQ(r.outdata.find(
                  "\n          SHR92:  A SEDIMENT TRANSPORT MODEL \n"),
              0u);
    const std::size_t o1 = at(r.outdata, "\n\n                    RUN NUMBER         1\n   INPUT DATA:\n");
    const std::size_t o2 = at(r.outdata, reject, o1);
    const std::size_t o3 = at(r.outdata, smith, o2);
    const std::size_t o4 = at(r.outdata, grain, o3);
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
