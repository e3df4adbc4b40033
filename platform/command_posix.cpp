// The command interpreter on POSIX hosts (command.h). The interpreter gets
// exactly three arguments: its own name, "/C" and the command line.
#include "platform/command.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {

// doscmd substitutes %0 to %9, %% and %NAME% in a batch line; it splits a
// line at nothing else.
const std::string_view special_in_commands = "%";

namespace {

// The stand-in interpreter in the directory of this program.
std::string interpreter_beside_program() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "doscmd";
    std::string self(path, static_cast<std::size_t>(n));
    return self.substr(0, self.rfind('/') + 1) + "doscmd";
}

}  // namespace

std::vector<std::string> extensions_run_by_name() { return {}; }

CommandRun run_command_line(const std::string& command) {
    const char* comspec = std::getenv("COMSPEC");
    std::string interpreter = comspec && *comspec ? comspec : interpreter_beside_program();
    std::string switch_text = "/C";
    std::string command_text = command;
    char* argv[] = {interpreter.data(), switch_text.data(), command_text.data(), nullptr};

    // The interpreter starts with the default signal actions: the program
    // ignores SIGPIPE and SIGXFSZ for itself, and that would be inherited.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t child;
    int error = posix_spawn(&child, interpreter.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    CommandRun run;
    if (error != 0) {
        run.why_not = interpreter + ": " + std::strerror(error);
        return run;
    }
    run.started = true;
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return run;
}

}  // namespace platform
