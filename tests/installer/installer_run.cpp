// The installer driven by a script, on both hosts (installer_run.h).
#include "tests/installer/installer_run.h"

#include <cstdio>

namespace installer_test {

// The defaults go in front of the caller's entries, so a test that passes its own "COMSPEC=..." or
// a bare "COMSPEC" has the later word on it.
harness::RunResult InstallerRun::run_installer(const std::string& input, std::vector<std::string> environment) {
    harness::RunOptions options;
    options.dir = install->path();
    options.input = input;
    if (harness::testing_win32_build()) {
        environment.insert(environment.begin(), "COMSPEC");  // Wine sets its own cmd.exe
        options.environment = environment;
        options.timeout_seconds = 120;
        return harness::run_program("orvinst", install->path(), {}, options);
    }
    environment.insert(environment.begin(), {"COMSPEC=" LOGGING_COMSPEC, "ORV_COMMAND_LOG=" + log_path()});
    options.environment = environment;
    options.timeout_seconds = 30;
    return harness::run({ORVINST}, options);
}

std::string InstallerRun::line_end() { return harness::testing_win32_build() ? "\r\n" : "\n"; }

std::string InstallerRun::lines(const std::vector<std::string>& answers) {
    std::string text;
    for (const std::string& answer : answers) text += answer + "\n";
    return text;
}

// Cuts ORVINST before its last slash, so that path has to contain one.
std::string InstallerRun::native_bin_dir() {
    const std::string installer = ORVINST;
    return installer.substr(0, installer.rfind('/'));
}

bool InstallerRun::logs_commands() { return !harness::testing_win32_build(); }

// Reads back the interpreter's records, a count line and then that many argument lines.
// "2\n/C\nmkdir sigs\n" yields "mkdir sigs". Without a log file the result is empty, as when
// nothing was run.
std::vector<std::string> InstallerRun::commands() {
    std::vector<std::string> found;
    if (!harness::exists(log_path())) return found;
    std::string log = harness::read_file(log_path());
    std::size_t at = 0;
    auto next_line = [&]() {
        std::size_t end = log.find('\n', at);
        std::string line = log.substr(at, end - at);
        // Steps over the line feed, so every line of the log has to end with one.
        at = end + 1;
        return line;
    };
    while (at < log.size()) {
        std::string count = next_line();
        EXPECT_EQ(count, "2") << "the interpreter must get \"/C\" and the command, nothing else";
        std::vector<std::string> args;
        // Takes as many lines as the record announces even when the count is not 2, so that the
        // next record is still read from its start.
        for (int i = 0; i < std::stoi(count); ++i) args.push_back(next_line());
        if (args.size() == 2) {
            EXPECT_EQ(args[0], "/C");
            found.push_back(args[1]);
        }
    }
    return found;
}

// The log lies outside the installation directory and the interpreter appends to it, so it has to
// be removed separately.
void InstallerRun::start_afresh() {
    install = std::make_unique<harness::TempDir>();
    std::remove(log_path().c_str());
}

}  // namespace installer_test
