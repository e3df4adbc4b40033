// Programs named on a command line (programs.h).
#include "standins/doscmd/programs.h"

#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos_path.h"
#include "standins/doscmd/console.h"
#include "standins/doscmd/dos_paths.h"

// Finds the file that a command name stands for and runs a host program as a child process. The
// search tells batch files, which the spawn here is not meant for by kind, from executables.
// Running a program blocks until it ends, and the caller's keyboard signal handling is put back
// afterwards.
extern char** environ;

namespace doscmd {

bool is_batch_name(const std::string& name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".bat") == 0;
}

// A name with a slash is looked up in its own directory only. Otherwise "" (the current directory)
// comes before PATH: "/bin:/usr/bin" gives "", "/bin", "/usr/bin".
static std::vector<std::string> search_dirs(const std::string& name) {
    if (name.find('/') != std::string::npos) return {dir_part(name)};
    std::vector<std::string> dirs = {""};
    const char* path = std::getenv("PATH");
    std::string entries = path ? path : "";
    std::size_t start = 0;
    while (path) {
        std::size_t end = entries.find(':', start);
        dirs.push_back(entries.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return dirs;
}

Found find_program(const std::string& name) {
    std::string host = platform::host_separators(name);
    std::string base = name_part(host);
    if (base.empty() || base == "." || base == "..") return {};
    for (const std::string& dir : search_dirs(host)) {
        std::vector<std::string> candidates = {base};
        // Both forms are tried in one directory before the next one: "foo" tests foo, then
        // foo.bat.
        if (!is_batch_name(base)) candidates.push_back(base + ".bat");
        for (const std::string& candidate : candidates) {
            std::string path = platform::host_path(join(dir, candidate));
            if (!is_regular_file(path)) continue;
            if (path.find('/') == std::string::npos) path = "./" + path;
            if (is_batch_name(path)) return {FoundKind::batch, path};
            // A file that is neither batch nor executable is passed over, and the search goes on.
            if (access(path.c_str(), X_OK) == 0) return {FoundKind::program, path};
        }
    }
    return {};
}

void run_program(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // While the program runs, a break at the keyboard is the program's business.
    struct sigaction ignore = {}, saved_int, saved_quit;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &saved_int);
    sigaction(SIGQUIT, &ignore, &saved_quit);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Ignored signals stay ignored across exec, so the child gets the default action back for
    // both; otherwise Ctrl-C would not stop an ordinary program.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    flush_output();
    pid_t pid;
    int failed = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself, and pid is set only on success.
    if (failed) {
        say("Bad command or file name");
    } else {
        int status;
        // A wait interrupted by a signal is repeated, so that the child is still reaped.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    sigaction(SIGINT, &saved_int, nullptr);
    sigaction(SIGQUIT, &saved_quit, nullptr);
}

}  // namespace doscmd
