// System calls of the real programs failed by strace's fault injection: the
// N-th call of a kind fails, for every N that a normal run reaches. Each run
// must keep the stages' promises. For the native build alone; skipped where
// strace is missing or may not trace; not built into the sanitizer build.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/stage_files.h"

using harness::TempDir;
using harness::visible;

namespace {

namespace fs = std::filesystem;

using stage_files::numbered_lines;

struct Setting {
    const char* program;
    std::string message;    // input.msg, or the signature file sigs/Bob
    std::string work_file;  // its old bytes; a trailing Ctrl-Z is written over
};

const Setting settings[] = {
    {"orvcopy", numbered_lines(60, "A message line that fills several blocks"), "Earlier text\r\n\x1a"},
    {"orvpen5", numbered_lines(40, "A signature line"), ""},
    {"orvmotto", "", "Earlier text\r\n"},
};

struct Injection {
    const char* call;
    const char* error;
};

const Injection injections[] = {
    {"openat", "EACCES"}, {"read", "EIO"},      {"write", "ENOSPC"}, {"write", "EIO"},
    {"lseek", "EIO"},     {"ftruncate", "EIO"}, {"close", "EIO"},    {"newfstatat", "EIO"},
    {"fcntl", "EIO"},
};

// The usual stage directory without a colour signature, `s.message` both as
// the message and as the plain signature, a tagline file and the work file.
void put_stage_directory(const std::string& dir, const Setting& s) {
    fs::remove_all(dir);
    stage_files::put_files(dir, stage_files::with(stage_files::usual_stage_directory(),
                                                  {{"sigs/Bob.ans", stage_files::absent},
                                                   {"input.msg", s.message},
                                                   {"sigs/Bob", s.message},
                                                   {"taglines.orv", stage_files::empty_taglines()},
                                                   {"i.msg", s.work_file}}));
}

harness::RunResult traced(const std::string& dir, const std::vector<std::string>& options, const std::string& program) {
    std::vector<std::string> argv = {"strace", "-f", "-qq"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(harness::program_command(program).back());
    harness::RunOptions run;
    run.dir = dir;
    run.timeout_seconds = 20;
    return harness::run(argv, run);
}

bool strace_can_trace() {
    TempDir dir;
    harness::RunResult probe = traced(dir.path(), {"-o", "/dev/null"}, "orvpre");
    return probe.status == 0;
}

std::string cut_at_ctrl_z(const std::string& old) {
    std::size_t z = old.find('\x1a', old.size() < 128 ? 0 : old.size() - 128);
    return z == std::string::npos ? old : old.substr(0, z);
}

TEST(StraceFaults_posix, EveryCallOfEachKindFailedInTurn) {
    if (!strace_can_trace()) GTEST_SKIP() << "strace is missing or may not trace here";
    TempDir root;
    const std::string dir = root / "stage";
    long runs = 0;
    std::map<std::string, int> calls_of_kind;
    for (const Setting& s : settings) {
        put_stage_directory(dir, s);
        harness::RunResult normal = traced(dir, {"-o", "/dev/null"}, s.program);
        ASSERT_EQ(normal.status, 0);
        const std::string base = cut_at_ctrl_z(s.work_file);
        const std::string appended = harness::read_file(dir + "/i.msg").substr(base.size());
        ASSERT_FALSE(appended.empty()) << s.program;
        for (const Injection& inj : injections) {
            // How many calls of this kind a normal run makes once the stage
            // has armed its trap; those of the loader and the start-up before
            // it are not the stage's own.
            put_stage_directory(dir, s);
            traced(dir, {"-o", root / "calls.log", "-e", std::string("trace=rt_sigaction,") + inj.call}, s.program);
            std::string log = harness::read_file(root / "calls.log");
            int before = 0, calls = 0;
            bool armed = false;
            for (std::size_t at = 0; at < log.size();) {
                std::size_t end = log.find('\n', at);
                std::string line = log.substr(at, end - at);
                at = end == std::string::npos ? log.size() : end + 1;
                line.erase(0, line.find_first_not_of("0123456789 "));  // the process number of -f
                if (line.rfind("rt_sigaction(SIGXFSZ", 0) == 0) armed = true;
                if (line.rfind(std::string(inj.call) + "(", 0) == 0) ++(armed ? calls : before);
            }
            calls_of_kind[inj.call] += calls;
            for (int n = 1; n <= calls; ++n) {
                put_stage_directory(dir, s);
                std::string inject = std::string("inject=") + inj.call + ":error=" + inj.error + ":when=" + std::to_string(before + n);
                harness::RunResult result =
                    traced(dir, {"-o", "/dev/null", "-e", std::string("trace=") + inj.call, "-e", inject}, s.program);
                ++runs;
                std::string where = std::string(s.program) + ", " + inj.call + " number " + std::to_string(n) +
                                    " fails with " + inj.error;
                EXPECT_EQ(result.status, 0) << where;
                EXPECT_EQ(result.err, "") << where;
                EXPECT_TRUE(result.out.empty() || result.out.rfind("Error writing i.msg: ", 0) == 0)
                    << where << ": " << visible(result.out);
                std::string now = harness::read_file(dir + "/i.msg");
                std::string old = now.compare(0, s.work_file.size(), s.work_file) == 0 ? s.work_file : base;
                ASSERT_EQ(now.compare(0, old.size(), old), 0) << where << ": old bytes lost: " << visible(now);
                std::string added = now.substr(old.size());
                EXPECT_EQ(appended.compare(0, added.size(), added), 0) << where << ": " << visible(added);
                EXPECT_LE(added.size(), appended.size()) << where;
                bool whole_blocks = added.size() % 512 == 0;
                bool line_end = added.empty() || added.ends_with("\r\n");
                if (std::string(inj.call) == "write")
                    EXPECT_TRUE(whole_blocks || added == appended) << where << ": " << added.size() << " bytes";
                else
                    EXPECT_TRUE(line_end) << where << ": " << visible(added);
            }
        }
    }
    // Every kind in the table is one that the programs really make.
    for (const Injection& inj : injections) EXPECT_GT(calls_of_kind[inj.call], 0) << inj.call;
    std::printf("strace fault injection: %ld runs\n", runs);
}

}  // namespace
