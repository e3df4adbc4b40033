// The installer's dialogue on a real screen, for its tests: natively the
// POSIX terminal of a tmux pane, with the logging interpreter as COMSPEC;
// for the Win32 build Wine's own console inside such a pane, with Wine's
// cmd.exe. One interface for both, so that a scenario is written once and
// runs on either host; the fixture starts the one of the build under test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/tmux_pane.h"
#include "tests/support/harness.h"

namespace installer_test {

class InstallerScreen {
public:
    /// Starts the installer of the build under test in `install_dir` on this
    /// host's terminal; the test's own files (markers, logs) live in `control`.
    static std::unique_ptr<InstallerScreen> start(const std::string& install_dir, const std::string& control);

    virtual ~InstallerScreen() = default;

    /// Types `text` as it stands.
    void type(const std::string& text) { pane_.type(text); }
    /// Presses keys by their tmux names: Enter, Left, Right, Home, End, BSpace, DC, C-c.
    virtual void keys(const std::vector<std::string>& names) { pane_.keys(names); }
    /// Types `text` and presses Enter.
    void answer(const std::string& text);

    /// The 25 rows from the top, trailing blanks dropped; with the escape
    /// sequences of their colours on request.
    std::vector<std::string> rows(bool with_escapes = false) { return pane_.rows(with_escapes); }
    std::string screen() { return pane_.screen(); }
    /// Every byte written to the terminal so far.
    std::string raw_output() const { return pane_.raw_output(); }

    /// Polls until `ready` holds, as long as this host may take for a step.
    bool wait_until(const std::function<bool()>& ready) { return pane_.wait_until(ready, patience_); }
    bool wait_for_text(const std::string& text) { return pane_.wait_for_text(text, patience_); }
    /// Until the installer has ended and the pane has noted all it needs.
    bool wait_until_finished() { return pane_.wait_for_file("finished", patience_); }
    /// True when the installer ends within `seconds`.
    bool ends_within(double seconds) { return pane_.wait_for_file("stty.after", seconds); }

    /// The installer's exit status with a line end, once it has ended.
    std::string exit_status() const { return pane_.control_file("status"); }
    /// The terminal's settings after the installer are those before it.
    bool terminal_mode_restored() const;
    /// The record of the logging interpreter; none where the host's own
    /// interpreter runs the commands (their effects show in the files).
    virtual std::optional<std::string> command_log() const = 0;
    /// Whether the beep of a refused key reaches the terminal's output.
    virtual bool shows_bell() const = 0;

protected:
    /// Runs `program` (a shell command) in `install_dir`, noting the terminal's
    /// settings around it and its exit status; `after` runs once it has ended.
    InstallerScreen(const std::string& install_dir, const std::string& control, const std::string& program,
                    const std::string& after, double patience);

    harness::TmuxPane pane_;
    double patience_;
};

/// The native installer on a POSIX terminal.
class PosixTerminal : public InstallerScreen {
public:
    /// A `locale` given is the installer's only locale setting.
    PosixTerminal(const std::string& install_dir, const std::string& control, const std::string& after = "",
                  const std::string& locale = "");
    std::optional<std::string> command_log() const override;
    bool shows_bell() const override { return true; }
};

/// The Win32 build on Wine's console: `wine_arguments` (the installer's
/// .exe unless given) run under wine, with COMSPEC as Wine sets it.
class WineConsole : public InstallerScreen {
public:
    WineConsole(const std::string& install_dir, const std::string& control, const std::string& wine_arguments = "");
    /// tmux sends Home and End as ESC [1~ and ESC [4~, which Wine's console
    /// does not decode; they go as the other common form.
    void keys(const std::vector<std::string>& names) override;
    std::optional<std::string> command_log() const override { return std::nullopt; }
    /// Wine's console drops the bell of processed output.
    bool shows_bell() const override { return false; }
};

/// The same place as Wine's Windows programs see it.
std::string windows_path(const std::string& path);

std::string shell_quoted(const std::string& text);

bool is_directory(const std::string& path);

class InstallerTerminal : public ::testing::Test {
protected:
    /// A run of one test program alone under Wine makes its prefix here;
    /// the suite's own set-up test makes it otherwise.
    static void SetUpTestSuite();

    std::unique_ptr<InstallerScreen> start() { return InstallerScreen::start(install.path(), control.path()); }

    /// Answers every question, up to the progress row's "Done!".
    void answer_up_to_done(InstallerScreen& screen);

    harness::TempDir install;
    harness::TempDir control;
};

}  // namespace installer_test
