// The installer's screen on both hosts (installer_terminal.h).
#include "tests/installer/installer_terminal.h"

#include <sys/stat.h>

namespace installer_test {

namespace {

// Wine starts slowly, the more so on a loaded machine.
constexpr double native_patience = 10;
constexpr double wine_patience = 30;

std::string orvinst_exe() { return harness::win32_bin_dir() + "/orvinst.exe"; }

}  // namespace

std::unique_ptr<InstallerScreen> InstallerScreen::start(const std::string& install_dir, const std::string& control) {
    if (harness::testing_win32_build()) return std::make_unique<WineConsole>(install_dir, control);
    return std::make_unique<PosixTerminal>(install_dir, control);
}

// The order of the shell line matters to those who wait on its files: the status is written before
// stty.after, which ends_within watches, and `finished` comes last, once `after` has run. A
// non-empty `after` must end with its own separator, such as ";", because "touch" follows
// directly. The closing sleep keeps the pane's shell process alive so that the screen can still be
// read. Paths are put in unquoted and must hold no blanks.
InstallerScreen::InstallerScreen(const std::string& install_dir, const std::string& control,
                                 const std::string& program, const std::string& after, double patience)
    : pane_(control, "cd " + install_dir + " && stty -g > " + control + "/stty.before; " + program + "; echo $? > " +
                         control + "/status; stty -g > " + control + "/stty.after; " + after + " touch " + control +
                         "/finished; exec sleep 600"),
      patience_(patience) {}

void InstallerScreen::answer(const std::string& text) {
    type(text);
    keys({"Enter"});
}

// Two empty readings would also compare equal, so the settings noted before the run must not be
// empty.
bool InstallerScreen::terminal_mode_restored() const {
    return pane_.control_file("stty.before") == pane_.control_file("stty.after") &&
           !pane_.control_file("stty.before").empty();
}

// LC_ALL and LC_CTYPE take precedence over LANG, so both are unset when a locale is given; an
// empty `locale` leaves the host's settings alone.
PosixTerminal::PosixTerminal(const std::string& install_dir, const std::string& control, const std::string& after,
                             const std::string& locale)
    : InstallerScreen(install_dir, control,
                      "env " + (locale.empty() ? "" : "-u LC_ALL -u LC_CTYPE LANG=" + locale + " ") +
                          "COMSPEC=" LOGGING_COMSPEC " ORV_COMMAND_LOG=" + control + "/commands.log " ORVINST,
                      after, native_patience) {}

std::optional<std::string> PosixTerminal::command_log() const { return pane_.control_file("commands.log"); }

namespace {

// Arguments given go into the shell command as they stand, so the caller quotes them; only the
// default path is quoted here.
std::string under_wine(const std::string& wine_arguments) {
    std::string wine = "env -u COMSPEC";
    for (const std::string& entry : harness::wine_environment()) wine += " " + entry;
    return wine + " wine " + (wine_arguments.empty() ? shell_quoted(orvinst_exe()) : wine_arguments);
}

}  // namespace

WineConsole::WineConsole(const std::string& install_dir, const std::string& control, const std::string& wine_arguments)
    : InstallerScreen(install_dir, control, under_wine(wine_arguments), "", wine_patience) {}

// Names are sent one at a time, so that Home and End keep their place among the other keys.
void WineConsole::keys(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (name == "Home")
            pane_.type("\x1b[H");
        else if (name == "End")
            pane_.type("\x1b[F");
        else
            pane_.keys({name});
    }
}

// Wine maps drive Z: to the root of the host's file system, so an absolute path "/tmp/a" becomes
// "Z:\tmp\a".
std::string windows_path(const std::string& path) {
    std::string converted = "Z:" + path;
    for (char& c : converted)
        if (c == '/') c = '\\';
    return converted;
}

// The text must hold no single quote, which would end the quoting early.
std::string shell_quoted(const std::string& text) { return "'" + text + "'"; }

// Follows symbolic links, so a link to a directory counts; a path that cannot be examined gives
// false.
bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void InstallerTerminal::SetUpTestSuite() {
    if (!harness::testing_win32_build()) return;
    // Relies on WINEPREFIX being the first entry of wine_environment().
    std::string prefix = harness::wine_environment()[0].substr(std::string("WINEPREFIX=").size());
    // A prefix that already has its registry file is used as it is.
    if (harness::exists(prefix + "/system.reg")) return;
    harness::RunOptions options;
    options.environment = harness::wine_environment();
    options.timeout_seconds = 300;
    harness::run({"wineboot", "-i"}, options);
}

// Waits for each prompt before typing its answer. A failed ASSERT leaves only this function, so a
// caller that must not go on has to check for the failure itself.
void InstallerTerminal::answer_up_to_done(InstallerScreen& screen) {
    for (const auto& [prompt, answer] : std::vector<std::pair<std::string, std::string>>{
             {"Ready to proceed? ", "y"},
             {"Enter the user directory name now: ", "sigs"},
             {"Enter directory now: ", "bbs"},
             {"Do you have SyncEdit registered? ", "yes"}}) {
        ASSERT_TRUE(screen.wait_for_text(prompt)) << screen.screen();
        screen.answer(answer);
    }
    ASSERT_TRUE(screen.wait_for_text("Done!")) << screen.screen();
}

}  // namespace installer_test
