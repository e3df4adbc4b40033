// Starting programs on POSIX hosts (program.h).
#include "platform/program.h"

#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform {

namespace {

std::vector<std::string> environment_with_path(const std::string& search_path) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "PATH=", 5) != 0) entries.emplace_back(*entry);
    }
    entries.push_back("PATH=" + search_path);
    return entries;
}

}  // namespace

ProgramRun run_program(const ProgramStart& start) {
    std::vector<char*> argv{const_cast<char*>(start.program.c_str())};
    for (const std::string& word : start.arguments) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> environment;
    std::vector<char*> envp;
    if (!start.search_path.empty()) {
        environment = environment_with_path(start.search_path);
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (start.input_from_nothing) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!start.output_file.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, start.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // POSIX.1-2024 names this posix_spawn_file_actions_addchdir; the C
    // libraries of today (glibc 2.36, musl, the BSDs) have it by its older name.
    if (!start.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, start.directory.c_str());

    // The program starts with the default signal actions: this one may
    // ignore SIGPIPE and SIGXFSZ, and that would be inherited.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    struct sigaction ignore = {}, saved_int, saved_quit;
    ignore.sa_handler = SIG_IGN;
    if (start.break_is_its_own) {
        sigaction(SIGINT, &ignore, &saved_int);
        sigaction(SIGQUIT, &ignore, &saved_quit);
    }

    pid_t child;
    int error = posix_spawn(&child, start.program.c_str(), &actions, &attributes, argv.data(),
                            envp.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ProgramRun run;
    if (error != 0) {
        run.why_not = start.program + ": " + std::strerror(error);
    } else {
        run.started = true;
        pass_stop_requests_to(child);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        pass_stop_requests_to(0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (start.break_is_its_own) {
        sigaction(SIGINT, &saved_int, nullptr);
        sigaction(SIGQUIT, &saved_quit, nullptr);
    }
    return run;
}

}  // namespace platform
