// Test harness: temporary directories, files and program runs (harness.h).
#include "tests/support/harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

// POSIX leaves this declaration to the program; run() copies the inherited entries from here for
// each child.
extern char** environ;

namespace harness {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp writes the unique name over the six X's in place, so it needs this writable string
    // rather than a literal.
    std::string pattern = (fs::temp_directory_path() / "orv-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// Each filesystem error goes into `ignored`, because an exception leaving a destructor would end
// the whole test process.
TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may take away permissions; give them back so that removal works.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Links are passed over because permissions() follows them, and would change a directory
        // outside the temporary one.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

std::string TempDir::operator/(const std::string& relative) const { return path_ + "/" + relative; }

void write_file(const std::string& path, const std::string& bytes) {
    // Opening with "wb" already empties the file, so empty `bytes` leave a file of length zero.
    // The folder must exist; put otherwise, the open fails and throws.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string read_file(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot read " + path);
    std::string bytes;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
    std::fclose(f);
    return bytes;
}

// lstat looks at the name itself, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Folders and symbolic links get no entry, so an added empty folder does not show in a comparison.
// A `dir` that cannot be opened gives an empty map, while a file that cannot be read throws from
// read_file.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(dir, ignored); it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_regular_file(ignored) && !it->is_symlink(ignored))
            files[fs::relative(it->path(), dir).string()] = read_file(it->path().string());
    }
    return files;
}

// Makes one read of at most 4096 bytes. At the end of the stream or on an error `into` stays as it
// was, and run() takes that unchanged length as the sign to stop.
static void drain(int fd, std::string& into) {
    char chunk[4096];
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) into.append(chunk, static_cast<std::size_t>(got));
}

// Starts the child on three pipes, then one poll loop feeds its input and collects both outputs,
// so a program that fills one output pipe is not left stuck while the other is being read. A
// program that cannot be started is reported as status 127, not thrown, while a failure to make
// the pipes throws.
RunResult run(const std::vector<std::string>& argv, const RunOptions& options) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // After the dup2 steps the child must drop the originals: if it kept in[1], its own standard
    // input would never reach an end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    if (!options.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.dir.c_str());

    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) env_strings.push_back(*e);
    for (const auto& extra : options.environment) {
        // For "TERM=ansi" the name is "TERM=", which removes an inherited TERM entry but leaves
        // TERMINFO alone. The new entry is then added, so a later entry for the same name replaces
        // an earlier one.
        std::string name = extra.substr(0, extra.find('=')) + "=";  // NAME alone unsets it
        std::erase_if(env_strings, [&](const std::string& s) { return s.compare(0, name.size(), name) == 0; });
        if (extra.find('=') != std::string::npos) env_strings.push_back(extra);
    }
    // These arrays point into env_strings and argv_copy, so neither may be changed between here
    // and the spawn.
    std::vector<char*> envp, args;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_copy = argv;
    for (auto& s : argv_copy) args.push_back(s.data());
    args.push_back(nullptr);

    // Children start with the default signal actions, whatever the test runner set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these two flags the signal set and the mask stored above would have no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid;
    int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent gives up the child's ends; while it held a write end, out[0] and err[0] would
    // never report the end of the output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    RunResult result;
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        result.status = 127;
        result.err = "cannot start " + argv[0];
        return result;
    }

    // Called before any input is sent or output read; the timeout starts counting only after it
    // returns.
    if (options.started) options.started(pid);
    // Writing to a child that has closed its input would otherwise kill the test runner. Now
    // write() returns -1 and the loop closes the pipe. The setting outlasts this call.
    signal(SIGPIPE, SIG_IGN);
    std::size_t fed = 0;
    int in_fd = in[1];
    // With nothing to feed, closing at once lets the child read an end of file instead of waiting.
    if (options.input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool out_open = true, err_open = true;
    // The loop ends when both outputs have closed, which is not the same as the child having
    // exited; waitpid below covers the rest.
    while (out_open || err_open) {
        struct pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
        // The 200 ms limit brings a silent child round to the timeout check. Once the input is
        // closed, only the first two entries are polled.
        poll(fds, in_fd >= 0 ? 3 : 2, 200);
        if (fds[0].revents) {
            std::size_t before = result.out.size();
            drain(out[0], result.out);
            if (result.out.size() == before) out_open = false, fds[0].fd = -1;
        }
        if (fds[1].revents) {
            std::size_t before = result.err.size();
            drain(err[0], result.err);
            if (result.err.size() == before) err_open = false;
        }
        if (in_fd >= 0 && fds[2].revents) {
            ssize_t wrote = write(in_fd, options.input.data() + fed, options.input.size() - fed);
            if (wrote > 0) fed += static_cast<std::size_t>(wrote);
            // Closing after the last byte gives the child its end of input; a failed write drops
            // whatever was left.
            if (wrote < 0 || fed == options.input.size()) close(in_fd), in_fd = -1;
        }
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Whole seconds are compared, so a limit of 60 kills when the seconds differ by 61. The
        // monotonic clock keeps changes of the system time out of it.
        if (now.tv_sec - start.tv_sec > options.timeout_seconds) {
            kill(pid, SIGKILL);
            result.err += "\n[killed after timeout]";
            break;
        }
    }
    if (in_fd >= 0) close(in_fd);
    close(out[0]);
    close(err[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A child killed by the timeout ends on SIGKILL, signal 9, and so gives 128 + 9 = 137.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}

// A variable set to the empty string counts as not set and gives the fallback.
static std::string env_or(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

bool testing_win32_build() { return env_or("ORV_TEST_HOST", "") == "win32"; }

std::string win32_bin_dir() { return env_or("ORV_WIN32_BIN_DIR", ORV_WIN32_BIN_DIR); }

std::vector<std::string> wine_environment() {
    return {"WINEPREFIX=" + env_or("WINEPREFIX", ORV_WINEPREFIX), "WINEDEBUG=-all"};
}

// Test-only programs (stand-ins, fault and test builds) lie apart from the
// delivered ones, so that no copy of bin/ carries them; a name is looked for
// among them first.
static std::string program_path(const std::string& test_program_dir, const std::string& bin_dir,
                                const std::string& file_name) {
    std::string test_program = test_program_dir + "/" + file_name;
    struct stat st;
    // stat follows links, so a link to a program counts, but a folder of the same name does not.
    bool built = stat(test_program.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return built ? test_program : bin_dir + "/" + file_name;
}

std::vector<std::string> program_command(const std::string& name) {
    if (testing_win32_build())
        return {"wine", program_path(env_or("ORV_WIN32_TEST_PROGRAM_DIR", ORV_WIN32_TEST_PROGRAM_DIR), win32_bin_dir(),
                                     name + ".exe")};
    return {program_path(ORV_NATIVE_TEST_PROGRAM_DIR, ORV_NATIVE_BIN_DIR, name)};
}

RunResult run_program(const std::string& name, const std::string& dir, const std::vector<std::string>& args,
                      const RunOptions& options) {
    std::vector<std::string> argv = program_command(name);
    argv.insert(argv.end(), args.begin(), args.end());
    RunOptions with_dir = options;
    with_dir.dir = dir;
    if (testing_win32_build()) {
        std::vector<std::string> wine = wine_environment();
        // The Wine entries go in front because run() lets later entries win: a test's own
        // WINEDEBUG replaces the default one.
        with_dir.environment.insert(with_dir.environment.begin(), wine.begin(), wine.end());
    }
    return run(argv, with_dir);
}

std::string visible(const std::string& bytes) {
    std::string shown;
    // The unsigned type keeps bytes from 0x80 up positive, so 0xff prints as \xff and does not
    // fall under the < 0x20 test as a negative number.
    for (unsigned char c : bytes) {
        if (c == '\r') shown += "\\r";
        else if (c == '\n') shown += "\\n";
        else if (c == '\\') shown += "\\\\";
        else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            shown += hex;
        } else shown += static_cast<char>(c);
    }
    return shown;
}

}  // namespace harness
