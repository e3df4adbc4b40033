// Real faults on the real programs, with no seam in between: the file-size
// limit, a disk that is always full, directories and devices where files
// should be, and (where strace is there) failed system calls. Every run must
// end with exit status 0, print nothing but the notice of a buffer that could
// not be written out at the end, and leave the work file with its old bytes
// and a prefix of what the stage appends. Suites named *_posix need a POSIX
// host and are registered for the native build alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/stage_files.h"

using harness::TempDir;
using harness::visible;
using stage_files::Files;
using stage_files::put_files;
using stage_files::with;

namespace {

namespace fs = std::filesystem;

// Ten lines of 100 bytes with their line ends: a block of 512 bytes, then
// 488 bytes that go out when the stage ends.
const std::string thousand_bytes = stage_files::crlf_lines(std::vector<std::string>(10, std::string(98, 'm')));

// The usual stage directory with plain signature texts, a message of a
// thousand bytes and a tagline file.
const Files usual = with(stage_files::usual_stage_directory(), {
    {"sigs/Bob.ans", "colour sig\r\n"},
    {"sigs/Bob", "plain sig\r\n"},
    {"input.msg", thousand_bytes},
    {"taglines.orv", stage_files::empty_taglines()},
});

std::string work_file(const TempDir& dir) {
    return harness::exists(dir / "i.msg") ? harness::read_file(dir / "i.msg") : "(absent)";
}

// The native program's path, for a command put in front of it.
std::string native(const std::string& program) { return harness::program_command(program).back(); }

harness::RunResult run_in(const TempDir& dir, const std::vector<std::string>& argv) {
    harness::RunOptions options;
    options.dir = dir.path();
    options.timeout_seconds = 20;
    return harness::run(argv, options);
}

// The file-size limit around the first block boundary. SIGXFSZ keeps its
// default action, which would kill a program that does not turn it into an
// error of the write.
TEST(FileSizeLimit_posix, CutsTheWorkFileAtTheLimitAndTheStageEndsQuietly) {
    struct Case {
        const char* title;
        std::string old;
        int limit;
        std::size_t kept;  // bytes of the work file afterwards
        std::string out;
    } cases[] = {
        {"one byte before the block boundary", "", 511, 511, ""},
        {"at the block boundary", "", 512, 512, "Error writing i.msg: disk full\r\n"},
        {"one byte after it", "", 513, 513, "Error writing i.msg: disk full\r\n"},
        {"above the whole message", "", 1000, 1000, ""},
        {"after old text, at the boundary", std::string(300, 'o'), 812, 812, "Error writing i.msg: disk full\r\n"},
        {"after old text, one byte before", std::string(300, 'o'), 811, 811, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        put_files(dir, usual);
        if (!c.old.empty()) harness::write_file(dir / "i.msg", c.old);
        std::string limit = "--fsize=" + std::to_string(c.limit) + ":" + std::to_string(c.limit);
        harness::RunResult result = run_in(dir, {"prlimit", limit, "--", native("orvcopy")});
        EXPECT_EQ(result.status, 0) << c.title;
        EXPECT_EQ(result.err, "") << c.title;
        EXPECT_EQ(visible(result.out), visible(c.out)) << c.title;
        EXPECT_EQ(visible(work_file(dir)), visible((c.old + thousand_bytes).substr(0, c.kept))) << c.title;
    }
}

// A work file that is a link to /dev/full: every write fails with "disk full".
TEST(FullDisk, AWorkFileOnDevFull) {
    struct Case {
        const char* title;
        const char* program;
        std::string message;
        std::string out;
    } cases[] = {
        {"a short message goes out at the end, and that fails", "orvcopy", "Hello\r\n",
         "Error writing i.msg: disk full\r\n"},
        {"a full block fails while copying: nothing is left to go out", "orvcopy", thousand_bytes, ""},
        {"a signature goes out at the end", "orvpen5", "", "Error writing i.msg: disk full\r\n"},
        {"the opener writes nothing", "orvtouch", "", ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        put_files(dir, with(usual, {{"input.msg", c.message}}));
        ASSERT_EQ(symlink("/dev/full", (dir / "i.msg").c_str()), 0);
        harness::RunResult result = harness::run_program(c.program, dir.path());
        EXPECT_EQ(result.status, 0) << c.title;
        EXPECT_EQ(result.err, "") << c.title;
        // Wine names the failure in its own terms; the notice still names the file.
        if (harness::testing_win32_build() && !c.out.empty())
            EXPECT_EQ(result.out.rfind("Error writing i.msg: ", 0), 0u) << c.title << ": " << visible(result.out);
        else
            EXPECT_EQ(visible(result.out), visible(c.out)) << c.title;
    }
}

// Directories and devices where the stages expect files: the stage ends at
// that file, the work file keeps its bytes, and nothing hangs on a device.
TEST(NoFileWhereOneShouldBe, TheStageEndsThereKeepingTheWorkFile) {
    const std::string device_directory = harness::testing_win32_build() ? "Z:\\dev" : "/dev";
    struct Case {
        const char* title;
        std::vector<const char*> programs;
        Files changes;
        std::vector<std::string> directories;  // made as empty directories
    } cases[] = {
        {"a missing signature directory", {"orvpen2", "orvpen5"}, {{"sigs/Bob.ans", {}}, {"sigs/Bob", {}}}, {}},
        {"a signature directory that is a file", {"orvpen2", "orvpen5"},
         {{"sigs/Bob.ans", {}}, {"sigs/Bob", {}}, {"orvand.cfg", "sig.txt\r\nr\r\nb\r\nn\r\n"}, {"sig.txt", "a file\r\n"}},
         {}},
        {"a drop file that is a directory", {"orvpre", "orvtouch", "orvpen2", "orvpen5", "orvmotto"},
         {{"chain.txt", {}}}, {"chain.txt"}},
        {"a configuration file that is a directory", {"orvpre", "orvtouch", "orvpen2", "orvpen5", "orvmotto"},
         {{"orvand.cfg", {}}}, {"orvand.cfg"}},
        {"a message file that is a directory", {"orvcopy"}, {{"input.msg", {}}}, {"input.msg"}},
        {"a tagline file that is a directory", {"orvmotto"}, {{"taglines.orv", {}}}, {"taglines.orv"}},
        {"a missing message file", {"orvcopy"}, {{"input.msg", {}}}, {}},
        {"a missing drop file", {"orvpre", "orvtouch", "orvpen2", "orvpen5", "orvmotto"}, {{"chain.txt", {}}}, {}},
        {"a missing configuration file", {"orvpre", "orvtouch", "orvpen2", "orvpen5", "orvmotto"},
         {{"orvand.cfg", {}}}, {}},
        {"a signature that is the device full", {"orvpen5"},
         {{"orvand.cfg", device_directory + "\r\nr\r\nb\r\nn\r\n"}, {"chain.txt", "1\r\nfull\r\n"}}, {}},
        {"a signature that is the device zero", {"orvpen5"},
         {{"orvand.cfg", device_directory + "\r\nr\r\nb\r\nn\r\n"}, {"chain.txt", "1\r\nzero\r\n"}}, {}},
    };
    for (const Case& c : cases) {
        // Under Wine every start costs seconds: there the first program of each case stands for all.
        std::size_t programs = harness::testing_win32_build() ? 1 : c.programs.size();
        for (const char* program : std::vector<const char*>(c.programs.begin(), c.programs.begin() + programs)) {
            TempDir dir;
            put_files(dir, with(with(usual, c.changes), {{"i.msg", "kept\r\n"}}));
            for (const std::string& d : c.directories) fs::create_directories(dir / d);
            harness::RunResult result = harness::run_program(program, dir.path());
            EXPECT_EQ(result.status, 0) << c.title << ": " << program;
            EXPECT_EQ(result.out + result.err, "") << c.title << ": " << program;
            EXPECT_EQ(work_file(dir), "kept\r\n") << c.title << ": " << program;
        }
    }
}

// A signature directory that the program may not read. Permissions do not
// hold for root, so then the stage runs as the user nobody.
TEST(NoFileWhereOneShouldBe_posix, AnUnreadableSignatureDirectory) {
    std::vector<std::string> as_user;
    if (geteuid() == 0) {
        if (!harness::exists("/usr/bin/setpriv")) GTEST_SKIP() << "root, and no setpriv to run as another user";
        as_user = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    // Readable, the same run appends the signature: the setting itself works.
    for (mode_t sigs_mode : {0755, 0}) {
        for (const char* program : {"orvpen2", "orvpen5"}) {
            TempDir dir;
            put_files(dir, with(usual, {{"i.msg", "kept\r\n"}}));
            chmod(dir.path().c_str(), 0777);
            for (const char* name : {"i.msg", "chain.txt", "orvand.cfg"}) chmod((dir / name).c_str(), 0666);
            chmod((dir / "sigs").c_str(), sigs_mode);
            std::vector<std::string> argv = as_user;
            argv.push_back(native(program));
            harness::RunResult result = run_in(dir, argv);
            EXPECT_EQ(result.status, 0) << program;
            EXPECT_EQ(result.out + result.err, "") << program;
            std::string signature = std::string(program) == "orvpen2" ? "colour sig\r\n" : "plain sig\r\n";
            EXPECT_EQ(visible(work_file(dir)), visible(sigs_mode ? "kept\r\n" + signature : "kept\r\n"))
                << program << " with the signature directory's mode " << sigs_mode;
        }
    }
}

}  // namespace
