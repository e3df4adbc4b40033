// The installer's dialogue in a real terminal: tmux runs it in an 80 x 25
// pane, keys are typed with send-keys and the screen is read with
// capture-pane; pipe-pane keeps the raw output for the bell. Every wait polls
// the pane until the expected text shows, with a time limit.
#include <gtest/gtest.h>

#include <algorithm>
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

class Terminal : public TmuxPane {
public:
    // Starts the installer in `install_dir`; `after` runs in the pane once
    // it has ended (before the pane reports that it is finished). A `locale`
    // given is the installer's only locale setting.
    Terminal(const std::string& install_dir, const harness::TempDir& control, const std::string& after = "",
             const std::string& locale = "")
        : TmuxPane(control.path(), script(control.path(), install_dir, after, locale)) {}

    bool wait_until_finished(double seconds = 10) { return wait_for_file("finished", seconds); }

    bool terminal_mode_restored() { return read_file(file("stty.before")) == read_file(file("stty.after")); }

    std::string command_log() { return control_file("commands.log"); }

private:
    static std::string script(const std::string& control, const std::string& install_dir, const std::string& after,
                              const std::string& locale) {
        std::string at = control + "/";
        std::string locale_setting = locale.empty() ? "" : "-u LC_ALL -u LC_CTYPE LANG=" + locale + " ";
        return "cd " + install_dir + " && stty -g > " + at + "stty.before; env " + locale_setting +
               "COMSPEC=" LOGGING_COMSPEC " ORV_COMMAND_LOG=" + at + "commands.log " ORVINST "; stty -g > " + at +
               "stty.after; " + after + " touch " + at + "finished; exec sleep 600";
    }
};

std::string log_of(const std::vector<std::string>& commands) {
    std::string log;
    for (const std::string& command : commands) log += "2\n/C\n" + command + "\n";
    return log;
}

class InstallerTerminal : public ::testing::Test {
protected:
    harness::TempDir install;
    harness::TempDir control;
};

TEST_F(InstallerTerminal, ShowsTheFourScreensInCyanAndTheProgressRow) {
    Terminal terminal(install.path(), control);
    ASSERT_TRUE(terminal.wait_for_text("Ready to proceed? ")) << terminal.screen();
    std::vector<std::string> coloured = terminal.rows(true);
    EXPECT_NE(coloured[0].find("\x1b[36mPlease complete the following questions..."), std::string::npos)
        << visible(coloured[0]);

    terminal.type("y");
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_for_text("Enter the user directory name now: ")) << terminal.screen();
    const std::vector<std::string>& screen_1 = expected_screen_1();
    std::vector<std::string> rows = terminal.rows();
    for (std::size_t i = 0; i < screen_1.size(); ++i) EXPECT_EQ(rows[i], screen_1[i]) << "row " << i + 1;

    terminal.type("sigs");
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_for_text("Enter directory now: ")) << terminal.screen();
    const std::vector<std::string>& screen_2 = expected_screen_2();
    rows = terminal.rows();
    for (std::size_t i = 0; i < screen_2.size(); ++i) EXPECT_EQ(rows[i], screen_2[i]) << "row " << i + 1;

    terminal.type("bbs");
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_for_text("Do you have SyncEdit registered? ")) << terminal.screen();
    const std::vector<std::string>& screen_3 = expected_screen_3();
    rows = terminal.rows();
    for (std::size_t i = 0; i < screen_3.size(); ++i) EXPECT_EQ(rows[i], screen_3[i]) << "row " << i + 1;

    terminal.type("n");
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_for_text("Done!")) << terminal.screen();
    rows = terminal.rows();
    ASSERT_EQ(rows[0].size(), 58u) << rows[0];
    EXPECT_EQ(rows[0].substr(0, 43), "Storing information to configuration file..");
    EXPECT_EQ(rows[0].substr(43, 10), "..........");
    EXPECT_EQ(rows[0].substr(53), "Done!");
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], "") << "row " << i + 1;

    ASSERT_TRUE(terminal.wait_until_finished()) << terminal.screen();
    for (const std::string& row : terminal.rows()) EXPECT_EQ(row, "");
    EXPECT_TRUE(terminal.terminal_mode_restored());
    EXPECT_EQ(terminal.command_log(), log_of(expected_commands("sigs", "bbs")));
    EXPECT_EQ(read_file(install / "orvand.cfg"), expected_configuration("sigs", "bbs"));
    EXPECT_EQ(read_file(install / "install.bat"), expected_install_block("bbs", true));
    EXPECT_EQ(read_file(install / "orvwrap.bat"), expected_wrapper());
}

TEST_F(InstallerTerminal, ANoEndsAtOnceAndKeepsTheScreen) {
    Terminal terminal(install.path(), control);
    ASSERT_TRUE(terminal.wait_for_text("Ready to proceed? ")) << terminal.screen();
    terminal.type("  No ");
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_until_finished()) << terminal.screen();
    std::vector<std::string> rows = terminal.rows();
    EXPECT_EQ(rows[0], "Please complete the following questions...");
    EXPECT_EQ(rows[2], "Ready to proceed?   No");
    EXPECT_EQ(rows[3], "");
    EXPECT_TRUE(terminal.terminal_mode_restored());
    EXPECT_EQ(terminal.command_log(), "");
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
}

TEST_F(InstallerTerminal, The256thCharacterRingsTheBell) {
    Terminal terminal(install.path(), control);
    ASSERT_TRUE(terminal.wait_for_text("Ready to proceed? ")) << terminal.screen();
    terminal.type(std::string(255, 'x'));
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.rows()[5].size() == 33; })) << terminal.screen();
    EXPECT_EQ(terminal.raw_output().find('\a'), std::string::npos);
    terminal.type("n");
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.raw_output().find('\a') != std::string::npos; }))
        << visible(terminal.raw_output());
    terminal.keys({"Enter"});
    // The 255 x's wrap over four rows behind the prompt; the "n" was not taken.
    ASSERT_TRUE(terminal.wait_for_text("Enter the user directory name now: ")) << terminal.screen();
    std::vector<std::string> rows = terminal.rows();
    EXPECT_EQ(rows[2] + rows[3] + rows[4] + rows[5], "Ready to proceed? " + std::string(255, 'x'));
    EXPECT_EQ(rows[6], "What directory do you wish to have all user signatures in?");
    std::string raw = terminal.raw_output();
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\a'), 1);
    terminal.keys({"C-c"});
    // The break ends like an error: a line asking for a key, and the wait.
    ASSERT_TRUE(terminal.wait_for_text("Press any key to end.")) << terminal.screen();
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_until_finished()) << terminal.screen();
}

TEST_F(InstallerTerminal, EditsTheAnswerAtTheCursor) {
    Terminal terminal(install.path(), control);
    ASSERT_TRUE(terminal.wait_for_text("Ready to proceed? ")) << terminal.screen();
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_for_text("Enter the user directory name now: ")) << terminal.screen();
    // "abd", Left, "c" -> "abcd"; Home "X" -> "Xabcd"; End, BSpace -> "Xabc";
    // Home, Right, Delete -> "Xbc" with the cursor after the X; there the
    // line is made to wrap, and it is edited at its start and its end.
    terminal.type("abd");
    terminal.keys({"Left"});
    terminal.type("c");
    terminal.keys({"Home"});
    terminal.type("X");
    terminal.keys({"End", "BSpace", "Home", "Right", "DC"});
    terminal.type(std::string(60, 'w'));
    terminal.keys({"Home"});
    terminal.type("<");
    terminal.keys({"End"});
    terminal.type(">");
    const std::string answer = "<X" + std::string(60, 'w') + "bc>";
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.rows()[12] + terminal.rows()[13] ==
                                                 "Enter the user directory name now: " + answer; }))
        << terminal.screen();
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_for_text("Enter directory now: ")) << terminal.screen();
    terminal.keys({"C-c"});
    // The break ends like an error: a line asking for a key, and the wait.
    ASSERT_TRUE(terminal.wait_for_text("Press any key to end.")) << terminal.screen();
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_until_finished()) << terminal.screen();
    EXPECT_EQ(terminal.command_log(), log_of({"mkdir " + answer}));
}

TEST_F(InstallerTerminal, OnAUtf8TerminalTheAnswerHoldsTheCharactersShown) {
    const std::string e_acute = "\xc3\xa9";
    std::string many;
    for (int i = 0; i < 45; ++i) many += e_acute;
    // "sigé", Left, "x", 45 more é's (the line wraps), Home "<", End ">".
    // Byte by byte, Left steps into the é and the x splits it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C.UTF-8", "<sigx" + many + e_acute + ">"},
        {"C", "<sig\xc3x" + many + "\xa9>"},
    };
    for (const auto& [locale, answer] : cases) {
        SCOPED_TRACE(locale);
        harness::TempDir install_dir;
        harness::TempDir control_dir;
        Terminal terminal(install_dir.path(), control_dir, "", locale);
        ASSERT_TRUE(terminal.wait_for_text("Ready to proceed? ")) << terminal.screen();
        terminal.keys({"Enter"});
        ASSERT_TRUE(terminal.wait_for_text("Enter the user directory name now: ")) << terminal.screen();
        terminal.type("sig" + e_acute);
        terminal.keys({"Left"});
        terminal.type("x" + many);
        terminal.keys({"Home"});
        terminal.type("<");
        terminal.keys({"End"});
        terminal.type(">");
        if (locale == "C.UTF-8") {
            // 35 columns of prompt and 52 characters: the last seven stand on the next row.
            ASSERT_TRUE(terminal.wait_until([&] { return terminal.rows()[12] + terminal.rows()[13] ==
                                                         "Enter the user directory name now: " + answer; }))
                << terminal.screen();
            std::string last_seven;
            for (int i = 0; i < 6; ++i) last_seven += e_acute;
            EXPECT_EQ(terminal.rows()[13], last_seven + ">");
        }
        terminal.keys({"Enter"});
        ASSERT_TRUE(terminal.wait_for_text("Enter directory now: ")) << terminal.screen();
        terminal.keys({"C-c"});
        ASSERT_TRUE(terminal.wait_for_text("Press any key to end.")) << terminal.screen();
        terminal.keys({"Enter"});
        ASSERT_TRUE(terminal.wait_until_finished()) << terminal.screen();
        EXPECT_EQ(terminal.command_log(), log_of({"mkdir " + answer})) << visible(terminal.command_log());
        EXPECT_EQ(terminal.raw_output().find('\a'), std::string::npos);
    }
}

TEST_F(InstallerTerminal, TheBreakKeyEndsWhileAnAnswerIsTyped) {
    Terminal terminal(install.path(), control);
    ASSERT_TRUE(terminal.wait_for_text("Ready to proceed? ")) << terminal.screen();
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_for_text("Enter the user directory name now: ")) << terminal.screen();
    terminal.type("sigs");
    terminal.keys({"Left", "C-c"});
    // The break ends like an error: a line asking for a key, and the wait.
    ASSERT_TRUE(terminal.wait_for_text("Press any key to end.")) << terminal.screen();
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_until_finished()) << terminal.screen();
    std::vector<std::string> rows = terminal.rows();
    EXPECT_EQ(rows[12], "Enter the user directory name now: sigs");
    EXPECT_EQ(rows[13], "Break");
    EXPECT_EQ(rows[14], "Press any key to end.");
    EXPECT_TRUE(terminal.terminal_mode_restored());
    EXPECT_EQ(terminal.command_log(), "");
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
}

TEST_F(InstallerTerminal, AnErrorWaitsForAKeyAndGivesTheTerminalBack) {
    Terminal terminal(install.path(), control);
    ASSERT_TRUE(terminal.wait_for_text("Ready to proceed? ")) << terminal.screen();
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_for_text("Enter the user directory name now: ")) << terminal.screen();
    terminal.type(std::string(119, 's'));
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_for_text("Press any key to end.")) << terminal.screen();
    std::vector<std::string> rows = terminal.rows();
    // The answer fills rows 13 and 14; the message stands on the next row.
    EXPECT_EQ(rows[14], "Error: command too long: more than 124 characters");
    EXPECT_EQ(rows[15], "Press any key to end.");
    EXPECT_FALSE(harness::exists(terminal.file("stty.after"))) << "the installer must wait for the key";
    terminal.keys({"Left"});  // a key that comes as several bytes
    ASSERT_TRUE(terminal.wait_until_finished()) << terminal.screen();
    EXPECT_TRUE(terminal.terminal_mode_restored());
    EXPECT_EQ(terminal.command_log(), "");
    EXPECT_TRUE(harness::snapshot(install.path()).empty());
}

void answer_up_to_done(Terminal& terminal) {
    for (const auto& [prompt, answer] : std::vector<std::pair<std::string, std::string>>{
             {"Ready to proceed? ", "y"},
             {"Enter the user directory name now: ", "sigs"},
             {"Enter directory now: ", "bbs"},
             {"Do you have SyncEdit registered? ", "yes"}}) {
        ASSERT_TRUE(terminal.wait_for_text(prompt)) << terminal.screen();
        terminal.type(answer);
        terminal.keys({"Enter"});
    }
}

TEST_F(InstallerTerminal, TheBreakKeyEndsTheWaitAfterTheInstallScript) {
    Terminal terminal(install.path(), control);
    answer_up_to_done(terminal);
    ASSERT_TRUE(terminal.wait_for_text("Done!")) << terminal.screen();
    terminal.keys({"C-c"});
    // The break ends like an error: a line asking for a key, and the wait.
    ASSERT_TRUE(terminal.wait_for_text("Press any key to end.")) << terminal.screen();
    terminal.keys({"Enter"});
    ASSERT_TRUE(terminal.wait_until_finished()) << terminal.screen();
    EXPECT_EQ(terminal.rows()[1], "Break");
    EXPECT_EQ(terminal.rows()[2], "Press any key to end.");
    EXPECT_TRUE(terminal.terminal_mode_restored());
    EXPECT_EQ(terminal.command_log(), log_of({"mkdir sigs", "del bbs\\exec\\orvwrap.bat", "del orvand.cfg"}));
    EXPECT_EQ(read_file(install / "install.bat"), expected_install_block("bbs", false));
    EXPECT_EQ(read_file(install / "orvand.cfg"), expected_configuration("sigs", "bbs"));
    EXPECT_FALSE(harness::exists(install / "orvwrap.bat"));
}

TEST_F(InstallerTerminal, AKeyEndsTheWaitAndStaysUnread) {
    // After the installer, the pane reads one byte without waiting for Enter.
    harness::TempDir leftover_dir;
    Terminal terminal(install.path(), control,
                      "stty -icanon min 0 time 20; dd bs=1 count=1 of=" + (leftover_dir / "key") + " 2>/dev/null;");
    answer_up_to_done(terminal);
    ASSERT_TRUE(terminal.wait_for_text("Done!")) << terminal.screen();
    auto done_seen = Clock::now();
    terminal.type("q");
    ASSERT_TRUE(terminal.wait_until([&] { return harness::exists(terminal.file("stty.after")); }));
    double waited = std::chrono::duration<double>(Clock::now() - done_seen).count();
    EXPECT_LT(waited, 1.2) << "the wait of 2 seconds should have ended with the key";
    ASSERT_TRUE(terminal.wait_until_finished()) << terminal.screen();
    EXPECT_EQ(read_file(leftover_dir / "key"), "q");
    EXPECT_EQ(read_file(install / "orvwrap.bat"), expected_wrapper());
}

TEST_F(InstallerTerminal, WithoutAKeyTheWaitLastsTwoSeconds) {
    Terminal terminal(install.path(), control);
    answer_up_to_done(terminal);
    ASSERT_TRUE(terminal.wait_for_text("Done!")) << terminal.screen();
    auto done_seen = Clock::now();
    ASSERT_TRUE(terminal.wait_until_finished()) << terminal.screen();
    double waited = std::chrono::duration<double>(Clock::now() - done_seen).count();
    EXPECT_GT(waited, 1.7);
    EXPECT_LT(waited, 4.0);
}

}  // namespace
