// The installer's dialogue on a real screen, on either host: natively a
// POSIX terminal, for the Win32 build Wine's console (installer_terminal.h).
// Keys are typed into a tmux pane and the screen is read back; every wait
// polls the pane until the expected text shows, with a time limit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/installer/dialogue.h"
#include "tests/installer/installer_terminal.h"
#include "tests/support/harness.h"
#include "tests/support/stage_files.h"

namespace {

using namespace installer_test;
using namespace stage_files;
using harness::read_file;
using harness::visible;
using Clock = std::chrono::steady_clock;

// Printed lines as a terminal's rows give them: trailing blanks cut.
std::vector<std::string> as_rows(std::vector<std::string> lines) {
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

std::vector<std::string> operator+(std::vector<std::string> rows, const std::vector<std::string>& more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

void expect_rows(const std::vector<std::string>& rows, std::size_t first, const std::vector<std::string>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rows[first + i], expected[i]) << "row " << first + i + 1;
}

// Ends a dialogue that waits for an answer: the break ends like an error,
// with a line asking for a key, and the wait.
void break_and_end(InstallerScreen& screen) {
    screen.keys({"C-c"});
    ASSERT_TRUE(screen.wait_for_text("Press any key to end.")) << screen.screen();
    screen.keys({"Enter"});
    ASSERT_TRUE(screen.wait_until_finished()) << screen.screen();
    EXPECT_EQ(screen.exit_status(), "0\n");
    EXPECT_TRUE(screen.terminal_mode_restored());
}

TEST_F(InstallerTerminal, ShowsTheFourScreensInCyanAndTheProgressRowAndWritesTheFiles) {
    mkdir((install / "bbs").c_str(), 0777);
    mkdir((install / "bbs/exec").c_str(), 0777);
    harness::write_file(install / "bbs/exec/orvwrap.bat", "old wrapper\r\n");
    auto screen = start();
    ASSERT_TRUE(screen->wait_for_text("Ready to proceed? ")) << screen->screen();
    EXPECT_EQ(screen->rows(true)[0].find("\x1b[36mPlease complete the following questions..."), 0u)
        << visible(screen->rows(true)[0]);

    screen->answer("y");
    ASSERT_TRUE(screen->wait_for_text("Enter the user directory name now: ")) << screen->screen();
    expect_rows(screen->rows(), 0,
                as_rows(screen_1_opening + std::vector<std::string>{"Ready to proceed? y"} + screen_1_question +
                        std::vector<std::string>{"Enter the user directory name now:"}));

    screen->answer("sigs");
    ASSERT_TRUE(screen->wait_for_text("Enter directory now: ")) << screen->screen();
    expect_rows(screen->rows(), 0, as_rows(screen_2 + std::vector<std::string>{"Enter directory now:"}));
    // The colour is set once and outlasts every clear.
    EXPECT_EQ(screen->rows(true)[0].find("\x1b[36mNow, I need"), 0u) << visible(screen->rows(true)[0]);

    screen->answer("bbs");
    ASSERT_TRUE(screen->wait_for_text("Do you have SyncEdit registered? ")) << screen->screen();
    expect_rows(screen->rows(), 0, as_rows(screen_3 + std::vector<std::string>{"Do you have SyncEdit registered?"}));

    // The row is read within the 2-second wait that follows "Done!".
    screen->answer("n");
    ASSERT_TRUE(screen->wait_for_text("Done!")) << screen->screen();
    std::vector<std::string> rows = screen->rows();
    ASSERT_EQ(rows[0].size(), 58u) << rows[0];
    EXPECT_EQ(rows[0].substr(0, 43), "Storing information to configuration file..");
    EXPECT_EQ(rows[0].substr(43, 10), "..........");
    EXPECT_EQ(rows[0].substr(53), "Done!");
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], "") << "row " << i + 1;

    ASSERT_TRUE(screen->wait_until_finished()) << screen->screen();
    EXPECT_EQ(screen->exit_status(), "0\n");
    for (const std::string& row : screen->rows()) EXPECT_EQ(row, "");
    EXPECT_TRUE(screen->terminal_mode_restored());
    if (auto log = screen->command_log()) {
        EXPECT_EQ(*log, log_of(expected_commands("sigs", "bbs")));
    }
    EXPECT_TRUE(is_directory(install / "sigs"));
    EXPECT_FALSE(harness::exists(install / "bbs/exec/orvwrap.bat"));
    EXPECT_EQ(visible(read_file(install / "orvand.cfg")), visible(expected_configuration("sigs", "bbs")));
    EXPECT_EQ(visible(read_file(install / "install.bat")), visible(expected_install_block("bbs", true)));
    EXPECT_EQ(visible(read_file(install / "orvwrap.bat")), visible(expected_wrapper()));
}

TEST_F(InstallerTerminal, ANoEndsAtOnceAndKeepsTheScreen) {
    auto screen = start();
    ASSERT_TRUE(screen->wait_for_text("Ready to proceed? ")) << screen->screen();
    screen->answer("  No ");
    ASSERT_TRUE(screen->wait_until_finished()) << screen->screen();
    EXPECT_EQ(screen->exit_status(), "0\n");
    expect_rows(screen->rows(), 0, screen_1_opening + std::vector<std::string>{"Ready to proceed?   No", ""});
    EXPECT_TRUE(screen->terminal_mode_restored());
    if (auto log = screen->command_log()) {
        EXPECT_EQ(*log, "");
    }
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
}

TEST_F(InstallerTerminal, The256thCharacterIsRefusedWithABeep) {
    auto screen = start();
    ASSERT_TRUE(screen->wait_for_text("Ready to proceed? ")) << screen->screen();
    screen->type(std::string(255, 'x'));
    ASSERT_TRUE(screen->wait_until([&] { return screen->rows()[5].size() == 33; })) << screen->screen();
    EXPECT_EQ(screen->raw_output().find('\a'), std::string::npos);
    screen->type("n");
    if (screen->shows_bell()) {
        ASSERT_TRUE(screen->wait_until([&] { return screen->raw_output().find('\a') != std::string::npos; }))
            << visible(screen->raw_output());
    }
    screen->keys({"Left"});
    screen->type("y");  // refused as well: the line is full wherever the cursor is
    screen->answer("");
    // The 255 x's wrap over four rows behind the prompt; neither key was taken.
    ASSERT_TRUE(screen->wait_for_text("Enter the user directory name now: ")) << screen->screen();
    std::vector<std::string> rows = screen->rows();
    EXPECT_EQ(rows[2] + rows[3] + rows[4] + rows[5], "Ready to proceed? " + std::string(255, 'x'));
    EXPECT_EQ(rows[6], "What directory do you wish to have all user signatures in?");
    std::string raw = screen->raw_output();
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\a'), screen->shows_bell() ? 2 : 0);
    break_and_end(*screen);
}

TEST_F(InstallerTerminal, ARefusedLineIsFollowedByRedoFromStartOnTheNextRow) {
    // The prompt has 18 characters: lines of 61, 62 and 63 characters end one
    // column short of the row's end, exactly at it, and one row further on.
    auto screen = start();
    const std::string prompt = "Ready to proceed? ";
    ASSERT_TRUE(screen->wait_for_text(prompt)) << screen->screen();
    std::size_t row = 2;
    for (std::size_t length : {61u, 62u, 63u}) {
        SCOPED_TRACE("a line of " + std::to_string(length));
        const std::string line = "a," + std::string(length - 2, 'b');
        screen->answer(line);
        const std::string shown = prompt + line;
        const std::size_t line_rows = (shown.size() + 79) / 80;
        ASSERT_TRUE(screen->wait_until([&] { return screen->rows()[row + line_rows + 1] == "Ready to proceed?"; }))
            << screen->screen();
        std::vector<std::string> rows = screen->rows();
        EXPECT_EQ(rows[row], shown.substr(0, 80));
        if (line_rows == 2) {
            EXPECT_EQ(rows[row + 1], shown.substr(80));
        }
        EXPECT_EQ(rows[row + line_rows], "Redo from start");
        row += line_rows + 1;
    }
    screen->answer("n");
    ASSERT_TRUE(screen->wait_until_finished()) << screen->screen();
    EXPECT_EQ(screen->exit_status(), "0\n");
    EXPECT_EQ(screen->rows()[row], "Ready to proceed? n");
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
}

TEST_F(InstallerTerminal, ALineTypedOnTheLastRowScrollsTheScreenAndStaysEditable) {
    // Eleven refused lines bring the prompt down to row 25; the next line
    // wraps past it, the screen scrolls up by one row, and edits at both
    // sides of the wrap land where the line now stands.
    auto screen = start();
    ASSERT_TRUE(screen->wait_for_text("Ready to proceed? ")) << screen->screen();
    for (int refused = 0; refused < 11; ++refused) screen->answer("a,b");
    ASSERT_TRUE(screen->wait_until([&] { return screen->rows()[24] == "Ready to proceed?"; })) << screen->screen();
    // A refused line that fills the last row exactly: "Redo from start" and
    // the prompt follow on the next rows, with no empty row between.
    const std::string full_row = "a," + std::string(60, 'b');
    screen->answer(full_row);
    ASSERT_TRUE(screen->wait_until([&] { return screen->rows()[22] == "Ready to proceed? " + full_row; }))
        << screen->screen();
    EXPECT_EQ(screen->rows()[23], "Redo from start");
    EXPECT_EQ(screen->rows()[24], "Ready to proceed?");
    const std::string line = std::string(62, 'p') + std::string(30, 'q');
    screen->type(line);
    ASSERT_TRUE(screen->wait_until([&] { return screen->rows()[24] == std::string(30, 'q'); })) << screen->screen();
    EXPECT_EQ(screen->rows()[23], "Ready to proceed? " + std::string(62, 'p'));
    EXPECT_EQ(screen->rows()[22], "Redo from start");
    EXPECT_EQ(screen->rows()[21], "Ready to proceed? " + full_row);
    // Back over the wrap: 31 to the left puts the cursor on the last p.
    std::vector<std::string> back(31, "Left");
    back.push_back("BSpace");
    screen->keys(back);
    screen->type("<>");
    const std::string edited = std::string(60, 'p') + "<>p" + std::string(30, 'q');
    ASSERT_TRUE(screen->wait_until(
        [&] { return screen->rows()[23] + screen->rows()[24] == "Ready to proceed? " + edited; }))
        << screen->screen();
    screen->keys({"Enter"});
    ASSERT_TRUE(screen->wait_for_text("Enter the user directory name now: ")) << screen->screen();
    std::vector<std::string> rows = screen->rows();
    // The nine lines and the prompt scrolled the typed line up by ten rows.
    EXPECT_EQ(rows[13] + rows[14], "Ready to proceed? " + edited);
    EXPECT_EQ(rows[15], "What directory do you wish to have all user signatures in?");
    EXPECT_EQ(rows[24], "Enter the user directory name now:");
    break_and_end(*screen);
}

TEST_F(InstallerTerminal, EditsTheAnswerAtTheCursor) {
    auto screen = start();
    ASSERT_TRUE(screen->wait_for_text("Ready to proceed? ")) << screen->screen();
    screen->answer("");
    ASSERT_TRUE(screen->wait_for_text("Enter the user directory name now: ")) << screen->screen();
    // "abd", Left, "c" -> "abcd"; Home "X" -> "Xabcd"; End, BSpace -> "Xabc";
    // Home, Right, Delete -> "Xbc" with the cursor after the X; there the
    // line is made to wrap, and it is edited at its start and its end.
    screen->type("abd");
    screen->keys({"Left"});
    screen->type("c");
    screen->keys({"Home"});
    screen->type("X");
    screen->keys({"End", "BSpace", "Home", "Right", "DC"});
    screen->type(std::string(60, 'w'));
    screen->keys({"Home"});
    screen->type("[");
    screen->keys({"End"});
    screen->type("]");
    const std::string answer = "[X" + std::string(60, 'w') + "bc]";
    ASSERT_TRUE(screen->wait_until(
        [&] { return screen->rows()[12] + screen->rows()[13] == "Enter the user directory name now: " + answer; }))
        << screen->screen();
    // Backspace at the row's start takes the last character of the row above.
    const std::size_t row_start = 80 - 35;
    std::vector<std::string> to_row_start = {"Home"};
    to_row_start.insert(to_row_start.end(), row_start, "Right");
    to_row_start.push_back("BSpace");
    screen->keys(to_row_start);
    const std::string edited = answer.substr(0, row_start - 1) + answer.substr(row_start);
    ASSERT_TRUE(screen->wait_until(
        [&] { return screen->rows()[12] + screen->rows()[13] == "Enter the user directory name now: " + edited; }))
        << screen->screen();
    screen->keys({"Enter"});
    ASSERT_TRUE(screen->wait_for_text("Enter directory now: ")) << screen->screen();
    EXPECT_TRUE(is_directory(install / edited)) << "mkdir " << edited;
    break_and_end(*screen);
    if (auto log = screen->command_log()) {
        EXPECT_EQ(*log, log_of({"mkdir " + edited}));
    }
}

TEST_F(InstallerTerminal, TheBreakKeyEndsWhileAnAnswerIsTyped) {
    auto screen = start();
    ASSERT_TRUE(screen->wait_for_text("Ready to proceed? ")) << screen->screen();
    screen->answer("");
    ASSERT_TRUE(screen->wait_for_text("Enter the user directory name now: ")) << screen->screen();
    // Ctrl-C typed ahead of the line editor would be a break before the
    // answer, so it follows the echo of the answer.
    screen->type("sigs");
    ASSERT_TRUE(screen->wait_for_text("Enter the user directory name now: sigs")) << screen->screen();
    screen->keys({"Left"});
    break_and_end(*screen);
    std::vector<std::string> rows = screen->rows();
    EXPECT_EQ(rows[12], "Enter the user directory name now: sigs");
    EXPECT_EQ(rows[13], "Break");
    EXPECT_EQ(rows[14], "Press any key to end.");
    if (auto log = screen->command_log()) {
        EXPECT_EQ(*log, "");
    }
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
    EXPECT_FALSE(is_directory(install / "sigs"));
}

TEST_F(InstallerTerminal, AnErrorWaitsForAKeyAndGivesTheTerminalBack) {
    // Natively a signature directory too long for its mkdir command ends the
    // installer; on Win32 such an answer is refused as it is typed, and a
    // configuration file that can be neither removed nor written (read-only
    // to Wine) ends it.
    const bool win32 = harness::testing_win32_build();
    std::map<std::string, std::string> kept;
    if (win32) {
        kept["orvand.cfg"] = "an older run's\r\n";
        harness::write_file(install / "orvand.cfg", kept["orvand.cfg"]);
        chmod((install / "orvand.cfg").c_str(), 0444);
    }
    auto screen = start();
    ASSERT_TRUE(screen->wait_for_text("Ready to proceed? ")) << screen->screen();
    screen->answer("");
    ASSERT_TRUE(screen->wait_for_text("Enter the user directory name now: ")) << screen->screen();
    if (win32) {
        screen->answer("sigs");
        ASSERT_TRUE(screen->wait_for_text("Enter directory now: ")) << screen->screen();
        screen->answer("bbs");
        ASSERT_TRUE(screen->wait_for_text("Do you have SyncEdit registered? ")) << screen->screen();
        screen->answer("n");
    } else {
        screen->answer(std::string(119, 's'));
    }
    ASSERT_TRUE(screen->wait_for_text("Press any key to end.")) << screen->screen();
    std::vector<std::string> rows = screen->rows();
    if (win32) {
        auto error = std::find_if(rows.begin(), rows.end(), [](const std::string& row) { return row.rfind("Error: ", 0) == 0; });
        ASSERT_NE(error, rows.end()) << screen->screen();
        EXPECT_NE(error->find("orvand.cfg"), std::string::npos) << *error;
        ASSERT_NE(error + 1, rows.end());
        EXPECT_EQ(*(error + 1), "Press any key to end.");
    } else {
        // The answer fills rows 13 and 14; the message stands on the next row.
        EXPECT_EQ(rows[14], "Error: command too long: more than 124 characters");
        EXPECT_EQ(rows[15], "Press any key to end.");
    }
    EXPECT_FALSE(screen->ends_within(1)) << "the installer must wait for the key";
    screen->keys({"Left"});  // a key that comes as several bytes
    ASSERT_TRUE(screen->wait_until_finished()) << screen->screen();
    EXPECT_EQ(screen->exit_status(), "0\n");
    EXPECT_TRUE(screen->terminal_mode_restored());
    if (auto log = screen->command_log()) {
        EXPECT_EQ(*log, "");
    }
    EXPECT_EQ(harness::snapshot(install.path()), kept);
}

TEST_F(InstallerTerminal, TheBreakKeyEndsTheWaitAfterTheInstallScriptWithTheFilesClosed) {
    auto screen = start();
    answer_up_to_done(*screen);
    break_and_end(*screen);
    std::vector<std::string> rows = screen->rows();
    EXPECT_EQ(rows[0], "Storing information to configuration file............Done!");
    EXPECT_EQ(rows[1], "Break");
    EXPECT_EQ(rows[2], "Press any key to end.");
    if (auto log = screen->command_log()) {
        EXPECT_EQ(*log, log_of({"mkdir sigs", "del bbs\\exec\\orvwrap.bat", "del orvand.cfg"}));
    }
    EXPECT_EQ(visible(read_file(install / "orvand.cfg")), visible(expected_configuration("sigs", "bbs")));
    EXPECT_EQ(visible(read_file(install / "install.bat")), visible(expected_install_block("bbs", false)));
    EXPECT_FALSE(harness::exists(install / "orvwrap.bat"));
}

TEST_F(InstallerTerminal, WithoutAKeyTheWaitLastsTwoSeconds) {
    auto screen = start();
    answer_up_to_done(*screen);
    auto done_seen = Clock::now();
    ASSERT_TRUE(screen->wait_until_finished()) << screen->screen();
    double waited = std::chrono::duration<double>(Clock::now() - done_seen).count();
    EXPECT_GT(waited, 1.7);
    // Wine's end and the pane's notes after it take seconds more.
    EXPECT_LT(waited, harness::testing_win32_build() ? 8.0 : 4.0);
    EXPECT_EQ(screen->exit_status(), "0\n");
    EXPECT_EQ(visible(read_file(install / "orvwrap.bat")), visible(expected_wrapper()));
}

}  // namespace
