// The installer's dialogue on a POSIX terminal, where only that host has
// the thing tested: the terminal's character set given by the locale, and
// the terminal's own input queue after the installer has ended.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/installer/dialogue.h"
#include "tests/installer/installer_terminal.h"
#include "tests/support/harness.h"
#include "tests/support/stage_files.h"

namespace {

// Registered for the native build alone.
class InstallerTerminal_posix : public installer_test::InstallerTerminal {};

using namespace installer_test;
using harness::read_file;
using harness::visible;
using Clock = std::chrono::steady_clock;

TEST_F(InstallerTerminal_posix, OnAUtf8TerminalTheAnswerHoldsTheCharactersShown) {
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
        PosixTerminal terminal(install_dir.path(), control_dir.path(), "", locale);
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
        EXPECT_EQ(terminal.command_log(), log_of({"mkdir " + answer})) << visible(*terminal.command_log());
        EXPECT_EQ(terminal.raw_output().find('\a'), std::string::npos);
    }
}

TEST_F(InstallerTerminal_posix, OnAUtf8TerminalEnterOrTheBreakShowsACharacterCutShortBeforeActing) {
    // The first byte of an é waits for the rest; Enter or Ctrl-C puts it in
    // as it came, and it reaches the screen before the line is used or the
    // break ends the installer.
    for (const char* key : {"Enter", "C-c"}) {
        SCOPED_TRACE(key);
        harness::TempDir install_dir;
        harness::TempDir control_dir;
        PosixTerminal terminal(install_dir.path(), control_dir.path(), "", "C.UTF-8");
        ASSERT_TRUE(terminal.wait_for_text("Ready to proceed? ")) << terminal.screen();
        terminal.keys({"Enter"});
        ASSERT_TRUE(terminal.wait_for_text("Enter the user directory name now: ")) << terminal.screen();
        terminal.type("sig");
        ASSERT_TRUE(terminal.wait_for_text("Enter the user directory name now: sig")) << terminal.screen();
        terminal.type("\xc3");
        terminal.keys({key});
        const bool broken = std::string(key) == "C-c";
        ASSERT_TRUE(terminal.wait_for_text(broken ? "Press any key to end." : "Enter directory now: ")) << terminal.screen();
        std::string raw = terminal.raw_output();
        std::size_t typed = raw.rfind("now: sig");
        ASSERT_NE(typed, std::string::npos) << visible(raw);
        std::size_t next = raw.find(broken ? "Break" : "Now, I need", typed);
        ASSERT_NE(next, std::string::npos) << visible(raw);
        EXPECT_NE(raw.substr(typed, next - typed).find('\xc3'), std::string::npos) << visible(raw.substr(typed));
        if (!broken) terminal.keys({"C-c"});
        ASSERT_TRUE(terminal.wait_for_text("Press any key to end.")) << terminal.screen();
        terminal.keys({"Enter"});
        ASSERT_TRUE(terminal.wait_until_finished()) << terminal.screen();
        EXPECT_EQ(terminal.command_log(), broken ? log_of({}) : log_of({"mkdir sig\xc3"})) << visible(*terminal.command_log());
    }
}

TEST_F(InstallerTerminal_posix, AKeyEndsTheWaitAndStaysUnread) {
    // After the installer, the pane reads one byte without waiting for Enter.
    harness::TempDir leftover_dir;
    PosixTerminal terminal(install.path(), control.path(),
                           "stty -icanon min 0 time 20; dd bs=1 count=1 of=" + (leftover_dir / "key") + " 2>/dev/null;");
    answer_up_to_done(terminal);
    auto done_seen = Clock::now();
    terminal.type("q");
    ASSERT_TRUE(terminal.ends_within(10));
    double waited = std::chrono::duration<double>(Clock::now() - done_seen).count();
    EXPECT_LT(waited, 1.2) << "the wait of 2 seconds should have ended with the key";
    ASSERT_TRUE(terminal.wait_until_finished()) << terminal.screen();
    EXPECT_EQ(read_file(leftover_dir / "key"), "q");
    EXPECT_EQ(read_file(install / "orvwrap.bat"), stage_files::expected_wrapper());
}

}  // namespace
