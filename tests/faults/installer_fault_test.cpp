// The installer's fault build with each of its file operations failed in
// turn, once or from then on, with each kind of error. Every run must end
// with exit status 0; a failure during the run must end with the error
// message and the line asking for a key (a file's lines that cannot be
// written out at the end included); the commands run and the lines written
// before the failure stay; what fails after that, while the files are
// closed, gets its notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tests/faults/stage_run.h"
#include "tests/support/error_kinds.h"

namespace {

const char* const installer_files[] = {"orvand.cfg", "install.bat", "orvwrap.bat"};
const std::string answers = "y\nsigs\nbbs\nn\nany key\n";

struct InstallerRun {
    harness::RunResult result;
    std::map<std::string, std::string> files;
    std::vector<faults::Operation> operations;
    std::vector<std::string> commands;  ///< as the logging interpreter wrote them down
    unsigned long allocations = 0;
};

std::vector<std::string> commands_in(const std::string& path) {
    std::vector<std::string> commands;
    if (!harness::exists(path)) return commands;
    std::string log = harness::read_file(path);
    // Per start: the number of arguments, then each on a line; the command is the last.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < log.size();) {
        std::size_t end = log.find('\n', at);
        lines.push_back(log.substr(at, end - at));
        at = end + 1;
    }
    for (std::size_t i = 0; i < lines.size(); i += 1 + std::stoul(lines[i])) commands.push_back(lines[i + std::stoul(lines[i])]);
    return commands;
}

InstallerRun run_installer(const harness::TempDir& root, const std::string& program, const std::string& faults,
                           const std::string& allocations = "") {
    const std::string dir = root / "install", log = root / "operations.log", commands = root / "commands.log",
                      allocations_log = root / "allocations.log";
    std::remove(allocations_log.c_str());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::remove(log.c_str());
    std::remove(commands.c_str());
    harness::RunOptions options;
    options.input = answers;
    options.timeout_seconds = 20;
    options.environment = {"COMSPEC=" LOGGING_COMSPEC, "ORV_COMMAND_LOG=" + commands,
                           "ORV_FAULTS=log=" + log + faults, "ORV_ALLOCATIONS=log=" + allocations_log + allocations};
    InstallerRun run;
    run.result = harness::run_program(program, dir, {}, options);
    run.files = harness::snapshot(dir);
    run.operations = faults::read_log(log);
    run.commands = commands_in(commands);
    run.allocations = faults::count_lines(allocations_log);
    return run;
}

bool is_prefix(const std::string& part, const std::string& whole) {
    return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::vector<std::string> broken_promises(const InstallerRun& reference, const InstallerRun& run,
                                         const std::string& cause, bool once) {
    std::vector<std::string> broken;
    if (run.result.status != 0) broken.push_back("exit status " + std::to_string(run.result.status));
    if (!run.result.err.empty()) broken.push_back("standard error: " + harness::visible(run.result.err));
    if (run.commands.size() > reference.commands.size() ||
        !std::equal(run.commands.begin(), run.commands.end(), reference.commands.begin()))
        broken.push_back("the commands are not those of the run without a fault");

    const faults::Operation* first_failure = nullptr;
    for (const faults::Operation& op : run.operations)
        if (!op.ok() && !first_failure) first_failure = &op;
    // The files are written out before the end, so a write that fails takes
    // the error ending too; only closing comes after it.
    bool failed_during_run = first_failure && first_failure->call != "close";

    std::string notices;  // written at the end, the file opened last first
    for (const char* name : installer_files) {
        const faults::Operation* open = nullptr;
        for (const faults::Operation& op : run.operations)
            if (op.call == "open_for_update" && op.name == name && op.ok()) open = &op;
        auto found = run.files.find(name);
        if (!open) {
            if (found != run.files.end()) broken.push_back(std::string(name) + " exists but was never opened");
            continue;
        }
        std::string now = found == run.files.end() ? "" : found->second;
        const std::string& whole = reference.files.at(name);
        std::size_t reached = 0;
        bool own_failure = false, flush_or_close_failed = false;
        for (const faults::Operation& op : run.operations) {
            if (op.handle != open->handle || op.number < open->number) continue;
            if (!op.ok()) own_failure = true;
            if (op.call == "write") {
                reached += op.second;
                if (!op.ok() && &op != first_failure) flush_or_close_failed = true;
            }
            if (op.call == "close" && !op.ok()) flush_or_close_failed = true;
        }
        if (!is_prefix(now, whole)) broken.push_back(std::string(name) + " holds what the installer never wrote");
        if (now.size() != reached) broken.push_back(std::string(name) + ": not all that reached it is there");
        // Lines written before the failure stay: a file whose lines were all
        // written before it (the next file was being opened, or the end had
        // come) is whole when nothing of its own failed.
        bool written_before_failure = false;
        for (const faults::Operation& op : run.operations)
            if (first_failure && op.number > open->number && op.number <= first_failure->number &&
                (op.call == "open_for_update" || op.call == "write" || op.call == "close"))
                written_before_failure = true;
        if (once && !own_failure && (written_before_failure || !first_failure) && now != whole)
            broken.push_back(std::string(name) + " lost lines written before the failure: " + harness::visible(now));
        if (flush_or_close_failed) notices = "Error writing " + std::string(name) + ": " + cause + "\r\n" + notices;
    }

    const std::string& out = run.result.out;
    const std::string ending = ": " + cause + "\nPress any key to end.\n";
    std::size_t message = out.rfind("\nError: ");
    if (failed_during_run) {
        if (message == std::string::npos || out.find(ending, message) == std::string::npos)
            broken.push_back("no error message and key line: " + harness::visible(out.substr(out.size() > 200 ? out.size() - 200 : 0)));
    } else if (message != std::string::npos && !first_failure) {
        broken.push_back("an error message without a failure");
    }
    if (!out.ends_with(notices) || occurrences(out, "Error writing ") != occurrences(notices, "Error writing "))
        broken.push_back("the notices at the end are not those of the buffers that failed: " +
                         harness::visible(out.substr(out.size() > 200 ? out.size() - 200 : 0)));
    return broken;
}

using error_kinds::Kind;
using error_kinds::kinds;

TEST(InstallerFaults, EveryFileOperationFailedInTurnKeepsThePromises) {
    harness::TempDir root;
    InstallerRun reference = run_installer(root, "fault_orvinst", "");
    InstallerRun real = run_installer(root, "orvinst", "");
    ASSERT_EQ(reference.result.status, 0);
    ASSERT_EQ(reference.files, real.files) << "the fault build differs from the installer";
    for (const char* name : installer_files) ASSERT_TRUE(reference.files.count(name)) << name;
    const unsigned long count = reference.operations.size();
    long runs = 0, violations = 0;
    for (unsigned long n = 1; n <= count + 1; ++n) {
        for (bool once : {true, false}) {
            for (const Kind& kind : kinds) {
                std::string faults = ";fail=" + std::to_string(n) + ";mode=" + (once ? "once" : "always") +
                                     ";kind=" + kind.name;
                InstallerRun run = run_installer(root, "fault_orvinst", faults);
                ++runs;
                std::vector<std::string> broken = broken_promises(reference, run, kind.cause, once);
                if (n <= count && (run.operations.size() < n || run.operations[n - 1].ok()))
                    broken.push_back("the fault did not strike");
                if (!broken.empty()) ++violations;
                for (const std::string& b : broken)
                    ADD_FAILURE() << "orvinst, operation " << n << " ("
                                  << (n <= run.operations.size() ? run.operations[n - 1].call : "none") << ") fails "
                                  << (once ? "once" : "always") << " with " << kind.name << ": " << b;
            }
        }
    }
    std::printf("orvinst: %lu operations, %ld runs, %ld violations\n", count, runs, violations);
}

// Out of memory at each allocation in turn: the installer ends with exit
// status 0 and never crashes; every file holds a prefix of what it would
// hold; a failure that strikes once ends with the error message and the
// line asking for a key.
TEST(InstallerFaults, EveryAllocationFailedInTurnEndsWithTheErrorEnding) {
    harness::TempDir root;
    InstallerRun reference = run_installer(root, "fault_orvinst", "");
    ASSERT_GT(reference.allocations, 0u);
    long runs = 0, violations = 0;
    for (unsigned long n = 1; n <= reference.allocations + 1; ++n) {
        for (bool once : {true, false}) {
            InstallerRun run = run_installer(root, "fault_orvinst", "",
                                             ";fail=" + std::to_string(n) + (once ? ";mode=once" : ";mode=always"));
            ++runs;
            std::vector<std::string> broken;
            if (run.result.status != 0) broken.push_back("exit status " + std::to_string(run.result.status));
            if (!run.result.err.empty()) broken.push_back("standard error: " + harness::visible(run.result.err));
            for (const auto& [name, bytes] : run.files)
                if (reference.files.count(name) == 0 || !is_prefix(bytes, reference.files.at(name)))
                    broken.push_back(name + " holds what the installer never wrote");
            bool message = run.result.out.find("\nError: memory: out of memory\nPress any key to end.\n") !=
                           std::string::npos;
            if (n <= reference.allocations && once && !message)
                broken.push_back("no error message and key line: " + harness::visible(run.result.out));
            if (n > reference.allocations && run.files != reference.files)
                broken.push_back("differs from the run where no allocation failed");
            if (!broken.empty()) ++violations;
            for (const std::string& b : broken)
                ADD_FAILURE() << "orvinst, allocation " << n << " fails " << (once ? "once" : "always") << ": " << b;
        }
    }
    std::printf("orvinst: %lu allocations, %ld runs, %ld violations\n", reference.allocations, runs, violations);
}

}  // namespace
