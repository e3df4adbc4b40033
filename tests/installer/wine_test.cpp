// The Win32 build of the installer under Wine, answers redirected from a
// pipe and Wine's own cmd.exe as the command interpreter (Wine sets COMSPEC
// itself). Runs only when ORV_WIN32_BIN_DIR names the folder of the .exe
// files; WINEPREFIX defaults to /tmp/wine-inst.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/installer/installer_files.h"
#include "tests/support/harness.h"

namespace {

using namespace installer_test;
using harness::read_file;
using harness::visible;

class InstallerUnderWine : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("ORV_WIN32_BIN_DIR");
        if (!bin || !*bin) GTEST_SKIP() << "ORV_WIN32_BIN_DIR is not set: no Win32 build to run under Wine";
        program_ = std::string(bin) + "/orvinst.exe";
        ASSERT_TRUE(harness::exists(program_)) << program_;
    }

    harness::RunResult run_installer(const std::string& input) {
        const char* prefix = std::getenv("WINEPREFIX");
        harness::RunOptions options;
        options.dir = install.path();
        options.input = input;
        options.environment = {"WINEDEBUG=-all", std::string("WINEPREFIX=") + (prefix && *prefix ? prefix : "/tmp/wine-inst"),
                               "COMSPEC"};
        options.timeout_seconds = 120;
        return harness::run({"wine", program_}, options);
    }

    std::string at(const std::string& relative) const { return install / relative; }

    bool is_directory(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    std::string program_;
    harness::TempDir install;
};

TEST_F(InstallerUnderWine, MakesTheDirectoryRemovesOldWrappersAndWritesTheFiles) {
    mkdir(at("bbs").c_str(), 0777);
    mkdir(at("bbs/exec").c_str(), 0777);
    harness::write_file(at("bbs/exec/orvwrap.bat"), "old wrapper\r\n");
    harness::write_file(at("orvwrap.bat"), "older wrapper\r\n");
    harness::write_file(at("orvand.cfg"), "old\r\nconfiguration\r\n");
    harness::write_file(at("install.bat"), "rem kept\r\n");

    harness::RunResult result = run_installer("y\r\nsigs\r\nbbs\r\nn\r\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(is_directory(at("sigs"))) << visible(result.out);
    EXPECT_FALSE(harness::exists(at("bbs/exec/orvwrap.bat")));
    EXPECT_EQ(visible(read_file(at("orvand.cfg"))), visible(expected_configuration("sigs", "bbs")));
    EXPECT_EQ(visible(read_file(at("install.bat"))), visible("rem kept\r\n" + expected_install_block("bbs", true)));
    EXPECT_EQ(visible(read_file(at("orvwrap.bat"))), visible(expected_wrapper()));
    EXPECT_NE(result.out.find("Storing information to configuration file..\r\n..\r\n..\r\n..\r\n..\r\n..\r\nDone!\r\n"),
              std::string::npos)
        << visible(result.out);
}

TEST_F(InstallerUnderWine, ASecondRunLeavesEighteenWrapperLinesAndTwoBlocks) {
    run_installer("y\nsigs\nC:\\SBBS\nyes\n");
    harness::RunResult result = run_installer("y\nsigs\nbbs\nNO\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(visible(read_file(at("install.bat"))),
              visible(expected_install_block("C:\\SBBS", false) + expected_install_block("bbs", true)));
    EXPECT_EQ(read_file(at("orvwrap.bat")), expected_wrapper());
    EXPECT_EQ(read_file(at("orvand.cfg")), expected_configuration("sigs", "bbs"));
}

TEST_F(InstallerUnderWine, ANoEndsAtOnceAndTheEndOfInputLikeTheBreakKey) {
    harness::RunResult result = run_installer(" no \r\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
    EXPECT_EQ(result.out.find("What directory"), std::string::npos) << visible(result.out);

    result = run_installer("y\r\nsigs\r\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(is_directory(at("sigs")));
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
    EXPECT_EQ(result.out.substr(result.out.size() - 7), "Break\r\n") << visible(result.out);
}

TEST_F(InstallerUnderWine, ACommandOfMoreThan124CharactersEndsWithAnError) {
    harness::RunResult result = run_installer("y\r\n" + std::string(119, 's') + "\r\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Error: command too long: more than 124 characters\r\nPress any key to end.\r\n"),
              std::string::npos)
        << visible(result.out);
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
}

}  // namespace
