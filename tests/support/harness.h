// Test harness shared by every test: scoped temporary directories, whole-file
// reads and writes, and running a real program in a directory. The same
// tables run the native build, or with ORV_TEST_HOST=win32 in the
// environment the Win32 .exe files under Wine (with WINEDEBUG=-all and the
// build's own Wine prefix).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace harness {

/// A fresh directory under the system's temporary folder, removed with its
/// contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    /// `path()/relative`, with relative in POSIX form.
    std::string operator/(const std::string& relative) const;

private:
    std::string path_;
};

/// Writes `bytes` to `path`, creating or replacing the file.
void write_file(const std::string& path, const std::string& bytes);

/// The bytes of `path`; fails the test when it cannot be read.
std::string read_file(const std::string& path);

bool exists(const std::string& path);

/// Every regular file below `dir` (relative names) with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir);

struct RunResult {
    int status = -1;           ///< exit status, or 128 + signal number
    std::string out;           ///< everything written to standard output
    std::string err;           ///< everything written to standard error
};

struct RunOptions {
    std::string dir;                        ///< current directory of the program
    std::string input;                      ///< standard input (a pipe)
    std::vector<std::string> environment;   ///< extra NAME=value entries
    int timeout_seconds = 60;               ///< killed after this
    std::function<void(int)> started;       ///< told the process id once it runs
};

/// Runs `argv` (argv[0] a path or a name on PATH) and waits for it.
RunResult run(const std::vector<std::string>& argv, const RunOptions& options);

/// True when the programs under test are the Win32 build.
bool testing_win32_build();

/// The folder of the Win32 build's programs; empty when none was given.
std::string win32_bin_dir();

/// The environment entries that every Wine start needs (WINEPREFIX, WINEDEBUG).
std::vector<std::string> wine_environment();

/// The command that starts program `name` of the build under test, with
/// "wine" in front for the Win32 build: a test-only program from the
/// build's test program folder, any other from its bin/.
std::vector<std::string> program_command(const std::string& name);

/// Runs program `name` of the build under test with `args` in `dir`.
RunResult run_program(const std::string& name, const std::string& dir,
                      const std::vector<std::string>& args = {}, const RunOptions& options = {});

/// Shows control bytes as \r, \n, \x1a ... so that failed byte comparisons read well.
std::string visible(const std::string& bytes);

}  // namespace harness
