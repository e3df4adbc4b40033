// The Win32 build of the installer on a real console: Wine, started inside a
// tmux pane, gives it a console of its own, so that the console API path is
// the one that runs (key events, line editing, cursor placement, colour,
// the timed wait, Ctrl-C). Wine's own cmd.exe is the command interpreter.
// Runs in the win32.* variant of the tests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/installer/installer_files.h"
#include "tests/installer/tmux_pane.h"
#include "tests/support/harness.h"

namespace {

using namespace installer_test;
using harness::read_file;
using harness::visible;
using Clock = std::chrono::steady_clock;

// Wine starts slowly, the more so on a loaded machine.
constexpr double wine_seconds = 30;

std::string orvinst_exe() { return harness::win32_bin_dir() + "/orvinst.exe"; }

// The same place as Wine's Windows programs see it.
std::string windows_path(const std::string& path) {
    std::string converted = "Z:" + path;
    for (char& c : converted)
        if (c == '/') c = '\\';
    return converted;
}

std::string shell_quoted(const std::string& text) { return "'" + text + "'"; }

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Wine under tmux: `wine_arguments` run in `install_dir` (COMSPEC as Wine
// sets it); the pane's shell writes down the exit status, then marks the end.
class WineConsole : public TmuxPane {
public:
    WineConsole(const std::string& install_dir, const harness::TempDir& control, const std::string& wine_arguments)
        : TmuxPane(control.path(), script(control.path(), install_dir, wine_arguments)) {}

    bool wait_for_prompt(const std::string& prompt) { return wait_for_text(prompt, wine_seconds); }
    bool wait_until_finished() { return wait_for_file("finished", wine_seconds); }
    std::string exit_status() { return control_file("status"); }

    void answer(const std::string& text) {
        type(text);
        keys({"Enter"});
    }

private:
    static std::string script(const std::string& control, const std::string& install_dir,
                              const std::string& wine_arguments) {
        std::string wine = "env -u COMSPEC";
        for (const std::string& entry : harness::wine_environment()) wine += " " + entry;
        return "cd " + install_dir + " && " + wine + " wine " + wine_arguments + "; echo $? > " + control +
               "/status; touch " + control + "/finished; exec sleep 600";
    }
};

class InstallerWineTerminal : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!harness::testing_win32_build()) return;
        // The test suite's fixture makes the prefix; a run of this program
        // alone makes it here.
        std::string prefix = harness::wine_environment()[0].substr(std::string("WINEPREFIX=").size());
        if (harness::exists(prefix + "/system.reg")) return;
        harness::RunOptions options;
        options.environment = harness::wine_environment();
        options.timeout_seconds = 300;
        harness::run({"wineboot", "-i"}, options);
    }

    void SetUp() override {
        if (!harness::testing_win32_build()) GTEST_SKIP() << "runs in the win32.* variant, under Wine";
        ASSERT_TRUE(harness::exists(orvinst_exe()));
    }

    std::string orvinst() const { return shell_quoted(orvinst_exe()); }

    void expect_rows(const std::vector<std::string>& rows, std::size_t first, const std::vector<std::string>& expected) {
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(rows[first + i], expected[i]) << "row " << first + i + 1;
    }

    void answer_up_to_done(WineConsole& console) {
        for (const auto& [prompt, answer] : std::vector<std::pair<std::string, std::string>>{
                 {"Ready to proceed? ", "y"},
                 {"Enter the user directory name now: ", "sigs"},
                 {"Enter directory now: ", "bbs"},
                 {"Do you have SyncEdit registered? ", "yes"}}) {
            ASSERT_TRUE(console.wait_for_prompt(prompt)) << console.screen();
            console.answer(answer);
        }
        ASSERT_TRUE(console.wait_for_prompt("Done!")) << console.screen();
    }

    harness::TempDir install;
    harness::TempDir control;
};

TEST_F(InstallerWineTerminal, ShowsTheFourScreensInCyanAndTheProgressRowAndWritesTheFiles) {
    mkdir((install / "bbs").c_str(), 0777);
    mkdir((install / "bbs/exec").c_str(), 0777);
    harness::write_file(install / "bbs/exec/orvwrap.bat", "old wrapper\r\n");
    WineConsole console(install.path(), control, orvinst());
    ASSERT_TRUE(console.wait_for_prompt("Ready to proceed? ")) << console.screen();
    EXPECT_EQ(console.rows(true)[0].find("\x1b[36mPlease complete the following questions..."), 0u)
        << visible(console.rows(true)[0]);

    console.answer("y");
    ASSERT_TRUE(console.wait_for_prompt("Enter the user directory name now: ")) << console.screen();
    expect_rows(console.rows(), 0, expected_screen_1());

    console.answer("sigs");
    ASSERT_TRUE(console.wait_for_prompt("Enter directory now: ")) << console.screen();
    expect_rows(console.rows(), 0, expected_screen_2());
    // The colour is set once and outlasts every clear.
    EXPECT_EQ(console.rows(true)[0].find("\x1b[36mNow, I need"), 0u) << visible(console.rows(true)[0]);

    console.answer("bbs");
    ASSERT_TRUE(console.wait_for_prompt("Do you have SyncEdit registered? ")) << console.screen();
    expect_rows(console.rows(), 0, expected_screen_3());

    // The row is read within the 2-second wait that follows "Done!".
    console.answer("n");
    ASSERT_TRUE(console.wait_for_prompt("Done!")) << console.screen();
    std::vector<std::string> rows = console.rows();
    ASSERT_EQ(rows[0].size(), 58u) << rows[0];
    EXPECT_EQ(rows[0].substr(0, 43), "Storing information to configuration file..");
    EXPECT_EQ(rows[0].substr(43, 10), "..........");
    EXPECT_EQ(rows[0].substr(53), "Done!");
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], "") << "row " << i + 1;

    ASSERT_TRUE(console.wait_until_finished()) << console.screen();
    EXPECT_EQ(console.exit_status(), "0\n");
    for (const std::string& row : console.rows()) EXPECT_EQ(row, "");
    EXPECT_TRUE(is_directory(install / "sigs"));
    EXPECT_FALSE(harness::exists(install / "bbs/exec/orvwrap.bat"));
    EXPECT_EQ(visible(read_file(install / "orvand.cfg")), visible(expected_configuration("sigs", "bbs")));
    EXPECT_EQ(visible(read_file(install / "install.bat")), visible(expected_install_block("bbs", true)));
    EXPECT_EQ(visible(read_file(install / "orvwrap.bat")), visible(expected_wrapper()));
}

TEST_F(InstallerWineTerminal, ANoEndsAtOnceAndKeepsTheScreen) {
    WineConsole console(install.path(), control, orvinst());
    ASSERT_TRUE(console.wait_for_prompt("Ready to proceed? ")) << console.screen();
    console.answer("  No ");
    ASSERT_TRUE(console.wait_until_finished()) << console.screen();
    EXPECT_EQ(console.exit_status(), "0\n");
    expect_rows(console.rows(), 0,
                {
                    "Please complete the following questions...",
                    "When the computer asks you for a directory name, do not use '\\' at the end!",
                    "Ready to proceed?   No",
                    "",
                });
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
}

TEST_F(InstallerWineTerminal, ARefusedLineIsFollowedByRedoFromStartOnTheNextRow) {
    // The prompt has 18 characters: lines of 61, 62 and 63 characters end one
    // column short of the row's end, exactly at it, and one row further on.
    WineConsole console(install.path(), control, orvinst());
    const std::string prompt = "Ready to proceed? ";
    ASSERT_TRUE(console.wait_for_prompt(prompt)) << console.screen();
    std::size_t row = 2;
    for (std::size_t length : {61u, 62u, 63u}) {
        SCOPED_TRACE("a line of " + std::to_string(length));
        const std::string line = "a," + std::string(length - 2, 'b');
        console.answer(line);
        const std::string shown = prompt + line;
        const std::size_t line_rows = (shown.size() + 79) / 80;
        ASSERT_TRUE(console.wait_until([&] { return console.rows()[row + line_rows + 1] == "Ready to proceed?"; },
                                       wine_seconds))
            << console.screen();
        std::vector<std::string> rows = console.rows();
        EXPECT_EQ(rows[row], shown.substr(0, 80));
        if (line_rows == 2) {
            EXPECT_EQ(rows[row + 1], shown.substr(80));
        }
        EXPECT_EQ(rows[row + line_rows], "Redo from start");
        row += line_rows + 1;
    }
    console.answer("n");
    ASSERT_TRUE(console.wait_until_finished()) << console.screen();
    EXPECT_EQ(console.exit_status(), "0\n");
    EXPECT_EQ(console.rows()[row], "Ready to proceed? n");
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
}

TEST_F(InstallerWineTerminal, ALineTypedOnTheLastRowScrollsTheScreenAndStaysEditable) {
    // Eleven refused lines bring the prompt down to row 25; the next line
    // wraps past it, the screen scrolls up by one row, and edits at both
    // sides of the wrap land where the line now stands.
    WineConsole console(install.path(), control, orvinst());
    ASSERT_TRUE(console.wait_for_prompt("Ready to proceed? ")) << console.screen();
    for (int refused = 0; refused < 11; ++refused) console.answer("a,b");
    ASSERT_TRUE(console.wait_until([&] { return console.rows()[24] == "Ready to proceed?"; }, wine_seconds))
        << console.screen();
    // A refused line that fills the last row exactly: "Redo from start" and
    // the prompt follow on the next rows, with no empty row between.
    const std::string full_row = "a," + std::string(60, 'b');
    console.answer(full_row);
    ASSERT_TRUE(console.wait_until([&] { return console.rows()[22] == "Ready to proceed? " + full_row; }, wine_seconds))
        << console.screen();
    EXPECT_EQ(console.rows()[23], "Redo from start");
    EXPECT_EQ(console.rows()[24], "Ready to proceed?");
    const std::string line = std::string(62, 'p') + std::string(30, 'q');
    console.type(line);
    ASSERT_TRUE(console.wait_until([&] { return console.rows()[24] == std::string(30, 'q'); }, wine_seconds))
        << console.screen();
    EXPECT_EQ(console.rows()[23], "Ready to proceed? " + std::string(62, 'p'));
    EXPECT_EQ(console.rows()[22], "Redo from start");
    EXPECT_EQ(console.rows()[21], "Ready to proceed? " + full_row);
    // Back over the wrap: 31 to the left puts the cursor on the last p.
    std::vector<std::string> back(31, "Left");
    back.push_back("BSpace");
    console.keys(back);
    console.type("<>");
    const std::string edited = std::string(60, 'p') + "<>p" + std::string(30, 'q');
    ASSERT_TRUE(console.wait_until(
        [&] { return console.rows()[23] + console.rows()[24] == "Ready to proceed? " + edited; }, wine_seconds))
        << console.screen();
    console.keys({"Enter"});
    ASSERT_TRUE(console.wait_for_prompt("Enter the user directory name now: ")) << console.screen();
    std::vector<std::string> rows = console.rows();
    // The nine lines and the prompt scrolled the typed line up by ten rows.
    EXPECT_EQ(rows[13] + rows[14], "Ready to proceed? " + edited);
    EXPECT_EQ(rows[15], "What directory do you wish to have all user signatures in?");
    EXPECT_EQ(rows[24], "Enter the user directory name now:");
    console.keys({"C-c"});
    // The break ends like an error: a line asking for a key, and the wait.
    ASSERT_TRUE(console.wait_for_text("Press any key to end.", wine_seconds)) << console.screen();
    console.keys({"Enter"});
    ASSERT_TRUE(console.wait_until_finished()) << console.screen();
    EXPECT_EQ(console.exit_status(), "0\n");
}

TEST_F(InstallerWineTerminal, The256thCharacterIsRefused) {
    // Wine's console drops the bell of processed output (it only notes it in
    // its debug channel), so only the refusal itself shows in the pane.
    WineConsole console(install.path(), control, orvinst());
    ASSERT_TRUE(console.wait_for_prompt("Ready to proceed? ")) << console.screen();
    console.type(std::string(255, 'x'));
    ASSERT_TRUE(console.wait_until([&] { return console.rows()[5].size() == 33; }, wine_seconds)) << console.screen();
    console.type("n");
    console.keys({"Left"});
    console.type("y");  // refused as well: the line is full wherever the cursor is
    console.answer("");
    // The 255 x's wrap over four rows behind the prompt; neither key was taken.
    ASSERT_TRUE(console.wait_for_prompt("Enter the user directory name now: ")) << console.screen();
    std::vector<std::string> rows = console.rows();
    EXPECT_EQ(rows[2] + rows[3] + rows[4] + rows[5], "Ready to proceed? " + std::string(255, 'x'));
    EXPECT_EQ(rows[6], "What directory do you wish to have all user signatures in?");
    console.keys({"C-c"});
    // The break ends like an error: a line asking for a key, and the wait.
    ASSERT_TRUE(console.wait_for_text("Press any key to end.", wine_seconds)) << console.screen();
    console.keys({"Enter"});
    ASSERT_TRUE(console.wait_until_finished()) << console.screen();
    EXPECT_EQ(console.exit_status(), "0\n");
}

TEST_F(InstallerWineTerminal, EditsTheAnswerAtTheCursor) {
    // tmux sends Home and End as ESC [1~ and ESC [4~, which Wine's console
    // does not decode; it takes the other common form.
    const std::string home = "\x1b[H", end = "\x1b[F";
    WineConsole console(install.path(), control, orvinst());
    ASSERT_TRUE(console.wait_for_prompt("Ready to proceed? ")) << console.screen();
    console.answer("");
    ASSERT_TRUE(console.wait_for_prompt("Enter the user directory name now: ")) << console.screen();
    // "abd", Left, "c" -> "abcd"; Home "X" -> "Xabcd"; End, BSpace -> "Xabc";
    // Home, Right, Delete -> "Xbc" with the cursor after the X; there the
    // line is made to wrap, and it is edited at its start and its end.
    console.type("abd");
    console.keys({"Left"});
    console.type("c");
    console.type(home);
    console.type("X");
    console.type(end);
    console.keys({"BSpace"});
    console.type(home);
    console.keys({"Right", "DC"});
    console.type(std::string(60, 'w'));
    console.type(home);
    console.type("[");
    console.type(end);
    console.type("]");
    const std::string answer = "[X" + std::string(60, 'w') + "bc]";
    ASSERT_TRUE(console.wait_until(
        [&] { return console.rows()[12] + console.rows()[13] == "Enter the user directory name now: " + answer; },
        wine_seconds))
        << console.screen();
    // Backspace at the row's start takes the last character of the row above.
    const std::size_t row_start = 80 - 35;
    console.type(home);
    std::vector<std::string> to_row_start(row_start, "Right");
    to_row_start.push_back("BSpace");
    console.keys(to_row_start);
    const std::string edited = answer.substr(0, row_start - 1) + answer.substr(row_start);
    ASSERT_TRUE(console.wait_until(
        [&] { return console.rows()[12] + console.rows()[13] == "Enter the user directory name now: " + edited; },
        wine_seconds))
        << console.screen();
    console.keys({"Enter"});
    ASSERT_TRUE(console.wait_for_prompt("Enter directory now: ")) << console.screen();
    EXPECT_TRUE(is_directory(install / edited)) << "mkdir " << edited;
    console.keys({"C-c"});
    // The break ends like an error: a line asking for a key, and the wait.
    ASSERT_TRUE(console.wait_for_text("Press any key to end.", wine_seconds)) << console.screen();
    console.keys({"Enter"});
    ASSERT_TRUE(console.wait_until_finished()) << console.screen();
    EXPECT_EQ(console.exit_status(), "0\n");
}

TEST_F(InstallerWineTerminal, TheBreakKeyEndsWhileAnAnswerIsTyped) {
    WineConsole console(install.path(), control, orvinst());
    ASSERT_TRUE(console.wait_for_prompt("Ready to proceed? ")) << console.screen();
    console.answer("");
    ASSERT_TRUE(console.wait_for_prompt("Enter the user directory name now: ")) << console.screen();
    // Ctrl-C typed ahead of the line editor would be a break before the
    // answer, so it follows the echo of the answer.
    console.type("sigs");
    ASSERT_TRUE(console.wait_for_prompt("Enter the user directory name now: sigs")) << console.screen();
    console.keys({"Left", "C-c"});
    // The break ends like an error: a line asking for a key, and the wait.
    ASSERT_TRUE(console.wait_for_text("Press any key to end.", wine_seconds)) << console.screen();
    console.keys({"Enter"});
    ASSERT_TRUE(console.wait_until_finished()) << console.screen();
    EXPECT_EQ(console.exit_status(), "0\n");
    std::vector<std::string> rows = console.rows();
    EXPECT_EQ(rows[12], "Enter the user directory name now: sigs");
    EXPECT_EQ(rows[13], "Break");
    EXPECT_EQ(rows[14], "Press any key to end.");
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
    EXPECT_FALSE(is_directory(install / "sigs"));
}

TEST_F(InstallerWineTerminal, TheBreakKeyEndsTheWaitWithTheFilesClosed) {
    WineConsole console(install.path(), control, orvinst());
    answer_up_to_done(console);
    console.keys({"C-c"});
    // The break ends like an error: a line asking for a key, and the wait.
    ASSERT_TRUE(console.wait_for_text("Press any key to end.", wine_seconds)) << console.screen();
    console.keys({"Enter"});
    ASSERT_TRUE(console.wait_until_finished()) << console.screen();
    EXPECT_EQ(console.exit_status(), "0\n");
    std::vector<std::string> rows = console.rows();
    EXPECT_EQ(rows[0], "Storing information to configuration file............Done!");
    EXPECT_EQ(rows[1], "Break");
    EXPECT_EQ(rows[2], "Press any key to end.");
    EXPECT_EQ(visible(read_file(install / "orvand.cfg")), visible(expected_configuration("sigs", "bbs")));
    EXPECT_EQ(visible(read_file(install / "install.bat")), visible(expected_install_block("bbs", false)));
    EXPECT_FALSE(harness::exists(install / "orvwrap.bat"));
}

TEST_F(InstallerWineTerminal, AnErrorWaitsForAKey) {
    WineConsole console(install.path(), control, orvinst());
    ASSERT_TRUE(console.wait_for_prompt("Ready to proceed? ")) << console.screen();
    console.answer("");
    ASSERT_TRUE(console.wait_for_prompt("Enter the user directory name now: ")) << console.screen();
    console.answer(std::string(119, 's'));
    ASSERT_TRUE(console.wait_for_prompt("Press any key to end.")) << console.screen();
    std::vector<std::string> rows = console.rows();
    // The answer fills rows 13 and 14; the message stands on the next row.
    EXPECT_EQ(rows[14], "Error: command too long: more than 124 characters");
    EXPECT_EQ(rows[15], "Press any key to end.");
    EXPECT_FALSE(console.wait_for_file("finished", 1)) << "the installer must wait for the key";
    console.keys({"Left"});
    ASSERT_TRUE(console.wait_until_finished()) << console.screen();
    EXPECT_EQ(console.exit_status(), "0\n");
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
}

TEST_F(InstallerWineTerminal, AKeyEndsTheWaitAndStaysForTheNextReader) {
    // cmd.exe runs the installer from a batch file and then reads a line from
    // the same console: the key pressed during the wait must be its start.
    const std::string run_bat = control / "run.bat";
    harness::write_file(run_bat, crlf_lines({
                                     "@echo off",
                                     windows_path(orvinst_exe()),
                                     "echo ended>" + windows_path(control / "ended"),
                                     "set /p KEY=",
                                     "echo %KEY%>" + windows_path(control / "key"),
                                 }));
    WineConsole console(install.path(), control, "cmd /c " + shell_quoted(windows_path(run_bat)));
    answer_up_to_done(console);
    auto done_seen = Clock::now();
    console.type("q");
    ASSERT_TRUE(console.wait_for_file("ended", wine_seconds)) << console.screen();
    double waited = std::chrono::duration<double>(Clock::now() - done_seen).count();
    EXPECT_LT(waited, 1.5) << "the wait of 2 seconds should have ended with the key";
    console.keys({"Enter"});
    ASSERT_TRUE(console.wait_until_finished()) << console.screen();
    EXPECT_EQ(visible(console.control_file("key")), "q\\r\\n");
    EXPECT_EQ(visible(read_file(install / "orvwrap.bat")), visible(expected_wrapper()));
}

TEST_F(InstallerWineTerminal, WithoutAKeyTheWaitLastsTwoSeconds) {
    WineConsole console(install.path(), control, orvinst());
    answer_up_to_done(console);
    auto done_seen = Clock::now();
    ASSERT_TRUE(console.wait_until_finished()) << console.screen();
    double waited = std::chrono::duration<double>(Clock::now() - done_seen).count();
    EXPECT_GT(waited, 1.7);
    EXPECT_LT(waited, 8.0);
    EXPECT_EQ(console.exit_status(), "0\n");
    EXPECT_EQ(visible(read_file(install / "orvwrap.bat")), visible(expected_wrapper()));
}

}  // namespace
