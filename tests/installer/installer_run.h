// The installer driven by a script, for its tests: answers as lines on
// standard input, in a fresh installation directory. Natively the logging
// interpreter is COMSPEC and writes down every command; the Win32 build
// runs under Wine with Wine's own cmd.exe, whose work shows in the files.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace installer_test {

class InstallerRun : public ::testing::Test {
protected:
    /// Runs the installer of the build under test with `input` as its
    /// keyboard; `environment` adds to or overrides the host's settings.
    harness::RunResult run_installer(const std::string& input, std::vector<std::string> environment = {});

    /// The line end of what the installer prints into a pipe on this host.
    static std::string line_end();

    /// Answers as typed lines, each ended by a line feed.
    static std::string lines(const std::vector<std::string>& answers);

    /// Whether the commands the installer ran are written down (natively).
    static bool logs_commands();

    /// The commands the logging interpreter was started for, each checked
    /// to have come as exactly "/C" and one command line.
    std::vector<std::string> commands();

    /// The folder of the native installer.
    static std::string native_bin_dir();

    std::string log_path() const { return logs / "commands.log"; }

    std::map<std::string, std::string> installed_files() { return harness::snapshot(install->path()); }

    /// A new, empty installation directory and no commands logged yet.
    void start_afresh();

    std::string at(const std::string& relative) const { return *install / relative; }

    std::unique_ptr<harness::TempDir> install = std::make_unique<harness::TempDir>();
    harness::TempDir logs;
};

}  // namespace installer_test
