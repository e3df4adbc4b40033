// The Win32 build's dialogue on Wine's console, where only that host has the
// thing tested: the console's input buffer, shared with the cmd.exe that
// runs the installer from a batch file.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/installer/installer_terminal.h"
#include "tests/support/harness.h"
#include "tests/support/stage_files.h"

namespace {

// Registered under Wine alone.
class InstallerTerminal_win32 : public installer_test::InstallerTerminal {};

using namespace installer_test;
using harness::visible;
using Clock = std::chrono::steady_clock;

TEST_F(InstallerTerminal_win32, AKeyEndsTheWaitAndStaysForTheNextReader) {
    // cmd.exe runs the installer from a batch file and then reads a line from
    // the same console: the key pressed during the wait must be its start.
    const std::string run_bat = control / "run.bat";
    harness::write_file(run_bat, stage_files::crlf_lines({
                                     "@echo off",
                                     windows_path(harness::win32_bin_dir() + "/orvinst.exe"),
                                     "echo ended>" + windows_path(control / "ended"),
                                     "set /p KEY=",
                                     "echo %KEY%>" + windows_path(control / "key"),
                                 }));
    WineConsole console(install.path(), control.path(), "cmd /c " + shell_quoted(windows_path(run_bat)));
    answer_up_to_done(console);
    auto done_seen = Clock::now();
    console.type("q");
    ASSERT_TRUE(console.wait_until([&] { return harness::exists(control / "ended"); })) << console.screen();
    double waited = std::chrono::duration<double>(Clock::now() - done_seen).count();
    EXPECT_LT(waited, 1.5) << "the wait of 2 seconds should have ended with the key";
    console.keys({"Enter"});
    ASSERT_TRUE(console.wait_until_finished()) << console.screen();
    EXPECT_EQ(visible(harness::read_file(control / "key")), "q\\r\\n");
    EXPECT_EQ(visible(harness::read_file(install / "orvwrap.bat")), visible(stage_files::expected_wrapper()));
}

}  // namespace
