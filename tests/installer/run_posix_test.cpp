// The installer driven by a script with the logging interpreter as COMSPEC:
// which commands it runs in which order, what it prints around the
// interpreter's own messages, and the host's own ways for a file or the
// interpreter to fail. The native build only; the scenarios that both
// hosts share are in run_test.cpp.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/installer/dialogue.h"
#include "tests/installer/installer_run.h"
#include "tests/support/harness.h"
#include "tests/support/stage_files.h"

namespace {

// The scripted runs that need the logging interpreter or a POSIX host.
class InstallerRun_posix : public installer_test::InstallerRun {};

using harness::read_file;
using harness::visible;
using namespace installer_test;
using namespace stage_files;

TEST_F(InstallerRun_posix, ShowsEveryScreenTextAndWhatTheInterpreterPrints) {
    harness::RunResult result = run_installer(lines({"y", "sigs", "bbs", "n"}));
    EXPECT_EQ(result.status, 0);
    // Without a terminal the screen gets the bare text: a clear only begins
    // a new line, and the progress row's placements show as line ends.
    const std::string not_found = "File not found\r\n";
    std::string expected = joined(screen_1_opening, "\n") + "Ready to proceed? y\n" + joined(screen_1_question, "\n") +
                           "Enter the user directory name now: sigs\n" + "\n" + joined(screen_2, "\n") +
                           "Enter directory now: bbs\n" + not_found + "\n" + joined(screen_3, "\n") +
                           "Do you have SyncEdit registered? n\n" + "Storing information to configuration file..\n" +
                           not_found + "\n" + "Storing information to configuration file..\n" +
                           "..\n..\n..\n..\n..\nDone!\n" + not_found + not_found + "\n";
    EXPECT_EQ(visible(result.out), visible(expected));
    EXPECT_EQ(result.err, "");
}

struct FilesCase {
    const char* name;
    std::vector<std::string> typed;
    std::string signatures;  // as the files and commands hold them
    std::string bbs;
    bool tool_line;
};

TEST_F(InstallerRun_posix, WritesTheThreeFilesAndRunsTheCommandsInOrder) {
    const std::vector<FilesCase> cases = {
        {"editor no", {"y", "sigs", "C:\\SBBS", "n"}, "sigs", "C:\\SBBS", true},
        {"editor NO with blanks", {"", "sigs", "bbs", "  NO  "}, "sigs", "bbs", true},
        {"editor nO quoted", {"YES", "sigs", "bbs", " \"nO\" "}, "sigs", "bbs", true},
        {"editor yes", {"Y", "sigs", "bbs", "yes"}, "sigs", "bbs", false},
        {"editor empty", {"0", "sigs", "bbs", ""}, "sigs", "bbs", false},
        {"editor NOPE", {"NOPE", "sigs", "bbs", "NOPE"}, "sigs", "bbs", false},
        {"editor N O", {"N O", "sigs", "bbs", "N O"}, "sigs", "bbs", false},
        {"blanks at both ends dropped", {"y", "   sigs   ", "  D:\\BBS  ", "n"}, "sigs", "D:\\BBS", true},
        {"quotes keep blanks and commas", {"y", "  \" sig, dir \"", "\"x,y\"", "y"}, " sig, dir ", "x,y", false},
        {"empty answers used as they are", {"y", "", "", ""}, "", "", false},
        {"trailing backslash kept", {"y", "sigs\\", "bbs\\", "n"}, "sigs\\", "bbs\\", true},
        {"CR LF line ends", {"y\r", "sigs\r", "bbs\r", "n\r"}, "sigs", "bbs", true},
    };
    for (const FilesCase& c : cases) {
        SCOPED_TRACE(c.name);
        start_afresh();
        harness::RunResult result = run_installer(lines(c.typed));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(commands(), expected_commands(c.signatures, c.bbs));
        auto files = installed_files();
        EXPECT_EQ(visible(files["orvand.cfg"]), visible(expected_configuration(c.signatures, c.bbs)));
        EXPECT_EQ(visible(files["install.bat"]), visible(expected_install_block(c.bbs, c.tool_line)));
        EXPECT_EQ(visible(files["orvwrap.bat"]), visible(expected_wrapper()));
    }
}

TEST_F(InstallerRun_posix, AnExistingSignatureDirectoryOnlyShowsTheInterpretersMessage) {
    mkdir(at("sigs").c_str(), 0777);
    harness::RunResult result = run_installer(lines({"y", "sigs", "bbs", "y"}));
    EXPECT_NE(result.out.find("Enter the user directory name now: sigs\nUnable to create directory\r\n"),
              std::string::npos)
        << visible(result.out);
    EXPECT_EQ(read_file(at("orvand.cfg")), expected_configuration("sigs", "bbs"));
}

TEST_F(InstallerRun_posix, GoesOnForEveryOtherReadyAnswer) {
    for (const char* ready : {"", "   ", "Y", "YES", "NOPE", "0", "N O", "NO NO", "\"N\"x"}) {
        SCOPED_TRACE(std::string("typed [") + ready + "]");
        std::remove(log_path().c_str());
        // A refused line gets another question: "N" then the real answer.
        bool refused = std::string(ready) == "\"N\"x";
        std::vector<std::string> typed = {ready, "sigs"};
        if (refused) typed = {ready, "y", "sigs"};
        run_installer(lines(typed));
        std::vector<std::string> ran = commands();
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran[0], "mkdir sigs");
    }
}

TEST_F(InstallerRun_posix, ARefusedLineIsAskedAgainBelowRedoFromStart) {
    harness::RunResult result =
        run_installer(lines({"y", "C:\\A,C:\\B", "\"x\" y", "\"C:\\A,C:\\B\"", "bbs", "n"}));
    const std::string prompt = "Enter the user directory name now: ";
    std::string expected = prompt + "C:\\A,C:\\B\nRedo from start\n" + prompt + "\"x\" y\nRedo from start\n" + prompt +
                           "\"C:\\A,C:\\B\"\n";
    EXPECT_NE(result.out.find(expected), std::string::npos) << visible(result.out);
    EXPECT_EQ(commands(), expected_commands("C:\\A,C:\\B", "bbs"));
}

TEST_F(InstallerRun_posix, The256thCharacterOfAnAnswerIsRefused) {
    // 255 blanks and an "n": the "n" is refused, so the answer is empty and
    // does not mean no. Had it been taken, the installer would end here.
    harness::RunResult result = run_installer(lines({std::string(255, ' ') + "n", "sigs", "bbs", "n"}));
    EXPECT_EQ(commands(), expected_commands("sigs", "bbs"));
    EXPECT_NE(result.out.find("Ready to proceed? " + std::string(255, ' ') + "\a\n"), std::string::npos);

    // The 255 characters before it are all taken.
    std::remove(log_path().c_str());
    std::string dir(100, 'd');
    run_installer(lines({"y", dir, std::string(255, 'b') + "BEYOND", "n"}));
    std::vector<std::string> ran = commands();
    ASSERT_EQ(ran.size(), 1u);  // "del " + 255 characters is too long a command
    EXPECT_EQ(ran[0], "mkdir " + dir);
}

TEST_F(InstallerRun_posix, ALastAnswerWithoutLineEndIsStillAnAnswer) {
    run_installer("y\nsigs\nbbs\nn");
    EXPECT_EQ(read_file(at("install.bat")), expected_install_block("bbs", true));
}

TEST_F(InstallerRun_posix, AFileThatCannotBeOpenedEndsWithAnErrorKeepingWhatWasWritten) {
    harness::write_file(at("install.bat"), "rem old\r\n");
    chmod(at("install.bat").c_str(), 0444);
    harness::RunResult result = run_installer(lines({"y", "sigs", "bbs", "n", "any key"}));
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Done!\nError: install.bat: access denied\nPress any key to end.\n"), std::string::npos)
        << visible(result.out);
    EXPECT_EQ(commands(), (std::vector<std::string>{"mkdir sigs", "del bbs\\exec\\orvwrap.bat", "del orvand.cfg"}));
    EXPECT_EQ(read_file(at("orvand.cfg")), expected_configuration("sigs", "bbs"));
    EXPECT_EQ(read_file(at("install.bat")), "rem old\r\n");
    EXPECT_FALSE(harness::exists(at("orvwrap.bat")));
}

TEST_F(InstallerRun_posix, AFullDiskAtTheEndTakesTheErrorEnding) {
    // Every line fits in the file's buffer; the writing out at the end is
    // where the disk turns out to be full, and the sysop is told and asked.
    ASSERT_EQ(symlink("/dev/full", at("install.bat").c_str()), 0);
    harness::RunResult result = run_installer(lines({"y", "sigs", "bbs", "n", "any key"}));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.ends_with("\nError: install.bat: disk full\nPress any key to end.\n")) << visible(result.out);
    EXPECT_EQ(read_file(at("orvand.cfg")), expected_configuration("sigs", "bbs"));
    EXPECT_EQ(read_file(at("orvwrap.bat")), expected_wrapper());
}

TEST_F(InstallerRun_posix, AnInterpreterThatCannotBeStartedEndsWithAnError) {
    harness::RunResult result =
        run_installer(lines({"y", "sigs", "bbs", "n"}), {"COMSPEC=" + (logs / "no-such-interpreter")});
    EXPECT_EQ(result.status, 0);
    // The console was lent to the interpreter, so the message begins a new line.
    std::string expected = "Enter the user directory name now: sigs\n\nError: command interpreter cannot be started: " +
                           (logs / "no-such-interpreter") + ": No such file or directory\nPress any key to end.\n";
    EXPECT_EQ(result.out.substr(result.out.size() - std::min(result.out.size(), expected.size())), expected)
        << visible(result.out);
    EXPECT_TRUE(installed_files().empty());
}

TEST_F(InstallerRun_posix, WithoutComspecTheStandInBesideTheInstallerRuns) {
    std::string doscmd = native_bin_dir() + "/doscmd";
    if (!harness::exists(doscmd)) GTEST_SKIP() << "no doscmd beside orvinst in " << doscmd;
    harness::write_file(at("orvwrap.bat"), "older\r\n");
    harness::RunResult result = run_installer(lines({"y", "sigs", "bbs", "n"}), {"COMSPEC"});
    EXPECT_EQ(result.status, 0);
    struct stat st;
    EXPECT_TRUE(stat(at("sigs").c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << visible(result.out);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(read_file(at("orvwrap.bat")), expected_wrapper());
    EXPECT_EQ(read_file(at("orvand.cfg")), expected_configuration("sigs", "bbs"));
}

}  // namespace
