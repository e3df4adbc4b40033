// The Win32 build of the installer under Wine, answers redirected from a
// pipe and Wine's own cmd.exe as the command interpreter (Wine sets COMSPEC
// itself). Runs in the win32.* variant of the tests, when the Win32 build
// is under test.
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

// Feeds whole dialogues to the installer as one input string and checks its exit status, its
// output and the files it leaves behind. Each test prepares the temporary directory, calls
// run_installer, which works in that directory, and then reads the results back through at(). The
// directory outlives a run, so a second call within one test meets what the first left there.
// Since refusals, errors and early ends of input also give status 0, the tests tell them apart by
// output and files.
class InstallerUnderWine : public ::testing::Test {
protected:
    // The skip returns before the assertion, so a native run doesn't fail for want of orvinst.exe.
    void SetUp() override {
        if (!harness::testing_win32_build()) GTEST_SKIP() << "runs in the win32.* variant, under Wine";
        ASSERT_TRUE(harness::exists(harness::win32_bin_dir() + "/orvinst.exe"));
    }

    harness::RunResult run_installer(const std::string& input) {
        harness::RunOptions options;
        options.input = input;
        options.environment = {"COMSPEC"};  // Wine sets its own cmd.exe
        options.timeout_seconds = 120;
        return harness::run_program("orvinst", install.path(), {}, options);
    }

    std::string at(const std::string& relative) const { return install / relative; }

    bool is_directory(const std::string& path) {
        struct stat st;
        // The mode is checked too, so that a plain file of the same name doesn't count.
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    harness::TempDir install;
};

TEST_F(InstallerUnderWine, MakesTheDirectoryRemovesOldWrappersAndWritesTheFiles) {
    mkdir(at("bbs").c_str(), 0777);
    mkdir(at("bbs/exec").c_str(), 0777);
    harness::write_file(at("bbs/exec/orvwrap.bat"), "old wrapper\r\n");
    // The three files in the install directory meet different fates: orvwrap.bat and orvand.cfg
    // are replaced, while install.bat keeps its line and gets the new block behind it.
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
    // Without a console the five pairs of dots after the message come out on lines of their own,
    // not on one row.
    EXPECT_NE(result.out.find("Storing information to configuration file..\r\n..\r\n..\r\n..\r\n..\r\n..\r\nDone!\r\n"),
              std::string::npos)
        << visible(result.out);
}

TEST_F(InstallerUnderWine, ASecondRunLeavesEighteenWrapperLinesAndTwoBlocks) {
    run_installer("y\nsigs\nC:\\SBBS\nyes\n");
    // The answers differ from the first run's, so the order of the blocks shows that install.bat
    // is appended to, and orvand.cfg must hold the second run's "bbs" alone.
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

    // The input stops after the second answer, when the directory is already made but no file is
    // written.
    result = run_installer("y\r\nsigs\r\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(is_directory(at("sigs")));
    // Holds although sigs exists: the snapshot doesn't list an empty directory.
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
    const std::string ending = "Break\r\nPress any key to end.\r\n";
    EXPECT_EQ(result.out.substr(result.out.size() - ending.size()), ending) << visible(result.out);
}

TEST_F(InstallerUnderWine, ACommandOfMoreThan124CharactersEndsWithAnError) {
    // Behind the six characters of "mkdir " the 119 make 125, one over the limit.
    harness::RunResult result = run_installer("y\r\n" + std::string(119, 's') + "\r\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Error: command too long: more than 124 characters\r\nPress any key to end.\r\n"),
              std::string::npos)
        << visible(result.out);
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
}

}  // namespace
