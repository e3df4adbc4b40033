// The installer driven by a script: answers as lines on standard input, a
// logging command interpreter as COMSPEC, in a fresh installation directory.
// What it prints, which commands it runs in which order, and the bytes of
// orvand.cfg, install.bat and orvwrap.bat.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/installer/installer_files.h"
#include "tests/support/harness.h"

namespace {

using harness::read_file;
using harness::visible;
using namespace installer_test;

std::string lines(const std::vector<std::string>& answers) {
    std::string text;
    for (const std::string& answer : answers) text += answer + "\n";
    return text;
}

class InstallerRun : public ::testing::Test {
protected:
    harness::RunResult run_installer(const std::string& input, std::vector<std::string> environment = {}) {
        environment.insert(environment.begin(),
                           {"COMSPEC=" LOGGING_COMSPEC, "ORV_COMMAND_LOG=" + log_path()});
        harness::RunOptions options;
        options.dir = install->path();
        options.input = input;
        options.environment = environment;
        options.timeout_seconds = 30;
        return harness::run({ORVINST}, options);
    }

    std::string log_path() const { return logs / "commands.log"; }

    // The commands that the interpreter was started for, each checked to
    // have come as exactly "/C" and one command line.
    std::vector<std::string> commands() {
        std::vector<std::string> found;
        if (!harness::exists(log_path())) return found;
        std::string log = read_file(log_path());
        std::size_t at = 0;
        auto next_line = [&]() {
            std::size_t end = log.find('\n', at);
            std::string line = log.substr(at, end - at);
            at = end + 1;
            return line;
        };
        while (at < log.size()) {
            std::string count = next_line();
            EXPECT_EQ(count, "2") << "the interpreter must get \"/C\" and the command, nothing else";
            std::vector<std::string> args;
            for (int i = 0; i < std::stoi(count); ++i) args.push_back(next_line());
            if (args.size() == 2) {
                EXPECT_EQ(args[0], "/C");
                found.push_back(args[1]);
            }
        }
        return found;
    }

    std::map<std::string, std::string> installed_files() { return harness::snapshot(install->path()); }

    // A new, empty installation directory and no commands logged yet.
    void start_afresh() {
        install = std::make_unique<harness::TempDir>();
        std::remove(log_path().c_str());
    }

    std::string at(const std::string& relative) const { return *install / relative; }

    std::unique_ptr<harness::TempDir> install = std::make_unique<harness::TempDir>();
    harness::TempDir logs;
};

const std::string screen_1 =
    "Please complete the following questions...\n"
    "When the computer asks you for a directory name, do not use '\\' at the end!\n";

const std::string screen_1_after_ready =
    "What directory do you wish to have all user signatures in?\n"
    " This directory is where the users will be uploading their personally made \n"
    " signatures. It is STRONGLY suggested that this is an empty directory! If the\n"
    " directory you input does not exist, ORVD (Orvandel) will\n"
    " automatically create it.\n"
    "\n"
    "Remember! When you enter the directory name, do not make it end in an '\\'!\n"
    " An example of the proper syntax is:  C:\\USERSIGS\n"
    "\n";

const std::string screen_2 =
    "Now, I need the directory for Synchronet. Remember, I am just asking you for the\n"
    "directory...nothing more. Also keep in mind not to use the '\\'!\n"
    "Here is an example of what you should enter:  C:\\SBBS\n"
    "\n";

const std::string screen_3 =
    "Do you have the program SyncEdit? If so, is it registered (answer 'N' to the\n"
    "following question if you do not have SyncEdit at all.\n"
    "\n";

TEST_F(InstallerRun, ShowsEveryScreenTextAndWhatTheInterpreterPrints) {
    harness::RunResult result = run_installer(lines({"y", "sigs", "bbs", "n"}));
    EXPECT_EQ(result.status, 0);
    // Without a terminal the screen gets the bare text: a clear only begins
    // a new line, and the progress row's placements show as line ends.
    const std::string not_found = "File not found\r\n";
    std::string expected = screen_1 + "Ready to proceed? y\n" + screen_1_after_ready +
                           "Enter the user directory name now: sigs\n" + "\n" + screen_2 +
                           "Enter directory now: bbs\n" + not_found + "\n" + screen_3 +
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

TEST_F(InstallerRun, WritesTheThreeFilesAndRunsTheCommandsInOrder) {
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

TEST_F(InstallerRun, MakesTheSignatureDirectoryAndRemovesOlderWrappers) {
    mkdir(at("bbs").c_str(), 0777);
    mkdir(at("bbs/exec").c_str(), 0777);
    harness::write_file(at("bbs/exec/orvwrap.bat"), "old wrapper\r\n");
    harness::write_file(at("orvwrap.bat"), "older wrapper\r\n");
    harness::write_file(at("orvand.cfg"), "a\r\nb\r\nc\r\nd\r\ne\r\n");
    run_installer(lines({"y", "sigs", "bbs", "y"}));
    struct stat st;
    EXPECT_TRUE(stat(at("sigs").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    EXPECT_FALSE(harness::exists(at("bbs/exec/orvwrap.bat")));
    EXPECT_EQ(read_file(at("orvwrap.bat")), expected_wrapper());
    EXPECT_EQ(read_file(at("orvand.cfg")), expected_configuration("sigs", "bbs"));
}

TEST_F(InstallerRun, AnExistingSignatureDirectoryOnlyShowsTheInterpretersMessage) {
    mkdir(at("sigs").c_str(), 0777);
    harness::RunResult result = run_installer(lines({"y", "sigs", "bbs", "y"}));
    EXPECT_NE(result.out.find("Enter the user directory name now: sigs\nUnable to create directory\r\n"),
              std::string::npos)
        << visible(result.out);
    EXPECT_EQ(read_file(at("orvand.cfg")), expected_configuration("sigs", "bbs"));
}

TEST_F(InstallerRun, EndsAtOnceWhenTheReadyAnswerMeansNo) {
    for (const char* no : {"n", "N", "no", "No", "nO", "NO", "  n", "N   ", "  no  ", "\"No\"", "NO\r"}) {
        SCOPED_TRACE(std::string("typed [") + no + "]");
        harness::RunResult result = run_installer(lines({no, "sigs", "bbs", "n"}));
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(commands().empty());
        EXPECT_TRUE(installed_files().empty());
        std::string typed = no;
        if (!typed.empty() && typed.back() == '\r') typed.pop_back();
        EXPECT_EQ(visible(result.out), visible(screen_1 + "Ready to proceed? " + typed + "\n"));
    }
}

TEST_F(InstallerRun, GoesOnForEveryOtherReadyAnswer) {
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

TEST_F(InstallerRun, ARefusedLineIsAskedAgainBelowRedoFromStart) {
    harness::RunResult result =
        run_installer(lines({"y", "C:\\A,C:\\B", "\"x\" y", "\"C:\\A,C:\\B\"", "bbs", "n"}));
    const std::string prompt = "Enter the user directory name now: ";
    std::string expected = prompt + "C:\\A,C:\\B\nRedo from start\n" + prompt + "\"x\" y\nRedo from start\n" + prompt +
                           "\"C:\\A,C:\\B\"\n";
    EXPECT_NE(result.out.find(expected), std::string::npos) << visible(result.out);
    EXPECT_EQ(commands(), expected_commands("C:\\A,C:\\B", "bbs"));
}

TEST_F(InstallerRun, The256thCharacterOfAnAnswerIsRefused) {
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

TEST_F(InstallerRun, ACommandOfMoreThan124CharactersEndsWithAnError) {
    struct LongCase {
        std::string signatures;
        std::string bbs;
        std::vector<std::string> ran;
        bool finished;
    };
    const std::string s118(118, 's'), s119(119, 's'), b103(103, 'b'), b104(104, 'b');
    const std::vector<LongCase> cases = {
        {s118, "bbs", expected_commands(s118, "bbs"), true},
        {s119, "bbs", {}, false},
        {"sigs", b103, expected_commands("sigs", b103), true},
        {"sigs", b104, {"mkdir sigs"}, false},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE("signatures " + std::to_string(c.signatures.size()) + ", bbs " + std::to_string(c.bbs.size()));
        start_afresh();
        harness::RunResult result = run_installer(lines({"y", c.signatures, c.bbs, "n"}));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(commands(), c.ran);
        auto files = installed_files();
        if (c.finished) {
            EXPECT_EQ(files["orvand.cfg"], expected_configuration(c.signatures, c.bbs));
        } else {
            EXPECT_TRUE(files.empty()) << "no file may be written before the error";
            EXPECT_NE(result.out.find("\nError: command too long: more than 124 characters\nPress any key to end.\n"),
                      std::string::npos)
                << visible(result.out);
        }
    }
}

TEST_F(InstallerRun, ASecondRunAppendsToTheInstallScriptAndReplacesTheRest) {
    harness::write_file(at("install.bat"), "rem kept\r\n");
    run_installer(lines({"y", "sigs", "C:\\SBBS", "n"}));
    run_installer(lines({"y", "other", "D:\\BBS", "yes"}));
    EXPECT_EQ(visible(read_file(at("install.bat"))),
              visible("rem kept\r\n" + expected_install_block("C:\\SBBS", true) +
                      expected_install_block("D:\\BBS", false)));
    EXPECT_EQ(read_file(at("orvwrap.bat")), expected_wrapper());
    EXPECT_EQ(read_file(at("orvand.cfg")), expected_configuration("other", "D:\\BBS"));
}

TEST_F(InstallerRun, TheEndOfTheInputBeforeAnAnswerEndsLikeTheBreakKey) {
    const std::vector<std::string> all = {"y", "sigs", "bbs", "n"};
    const std::vector<std::vector<std::string>> ran = {
        {}, {}, {"mkdir sigs"}, {"mkdir sigs", "del bbs\\exec\\orvwrap.bat"}};
    for (std::size_t given = 0; given < all.size(); ++given) {
        SCOPED_TRACE(std::to_string(given) + " answers given");
        std::remove(log_path().c_str());
        harness::RunResult result =
            run_installer(lines(std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(given))));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(commands(), ran[given]);
        EXPECT_TRUE(installed_files().empty());
        const std::string ending = "Break\nPress any key to end.\n";
        EXPECT_EQ(result.out.substr(result.out.size() - ending.size()), ending) << visible(result.out);
        EXPECT_EQ(result.out.find("Redo from start"), std::string::npos);
    }
}

TEST_F(InstallerRun, ALastAnswerWithoutLineEndIsStillAnAnswer) {
    run_installer("y\nsigs\nbbs\nn");
    EXPECT_EQ(read_file(at("install.bat")), expected_install_block("bbs", true));
}

TEST_F(InstallerRun, AFileThatCannotBeOpenedEndsWithAnErrorKeepingWhatWasWritten) {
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

TEST_F(InstallerRun, AFullDiskAtTheEndTakesTheErrorEnding) {
    // Every line fits in the file's buffer; the writing out at the end is
    // where the disk turns out to be full, and the sysop is told and asked.
    ASSERT_EQ(symlink("/dev/full", at("install.bat").c_str()), 0);
    harness::RunResult result = run_installer(lines({"y", "sigs", "bbs", "n", "any key"}));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.ends_with("\nError: install.bat: disk full\nPress any key to end.\n")) << visible(result.out);
    EXPECT_EQ(read_file(at("orvand.cfg")), expected_configuration("sigs", "bbs"));
    EXPECT_EQ(read_file(at("orvwrap.bat")), expected_wrapper());
}

TEST_F(InstallerRun, AnInterpreterThatCannotBeStartedEndsWithAnError) {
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

TEST_F(InstallerRun, WithoutComspecTheStandInBesideTheInstallerRuns) {
    std::string doscmd = std::string(ORVINST).substr(0, std::string(ORVINST).rfind('/')) + "/doscmd";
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
