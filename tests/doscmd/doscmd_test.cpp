// Black-box tests of doscmd: the real interpreter runs command lines and batch
// files in a temporary directory on real files, and starts a small probe
// program in place of the editor and the stages.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/stage_files.h"

namespace {

namespace fs = std::filesystem;
using harness::RunOptions;
using harness::RunResult;
using harness::TempDir;
// The files below a directory, as harness::snapshot gives them.
using Snapshot = std::map<std::string, std::string>;

// The directory as the interpreter itself names it.
std::string real(const std::string& dir) { return fs::canonical(dir).string(); }

// DOS form of a host path: "\" separators.
std::string dos(std::string path) {
    // Separators are changed throughout, the leading one too, so /tmp/a/b becomes \tmp\a\b.
    // Nothing is added for a drive.
    for (char& c : path) if (c == '/') c = '\\';
    return path;
}

// Leaves options.dir unset, because doscmd() fills that in from its own argument. The input is
// what the interpreter and the programs it starts find on standard input.
RunOptions with_environment(const std::vector<std::string>& environment, const std::string& input = "") {
    RunOptions options;
    options.environment = environment;
    options.input = input;
    return options;
}

// Common path of the tests that use the plain harness. The status and the error stream are checked
// here, so a test that looks only at the output still proves that doscmd ended with 0 and wrote
// nothing to stderr. Both are EXPECTs, so the result is returned even when one fails.
RunResult doscmd(const std::vector<std::string>& args, const std::string& dir, RunOptions options = {}) {
    std::vector<std::string> argv = {DOSCMD_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    // The directory argument wins over a directory already set in the options. They are a copy, so
    // one RunOptions object can serve several calls.
    options.dir = dir;
    RunResult result = harness::run(argv, options);
    EXPECT_EQ(result.status, 0) << "doscmd always ends with status 0";
    EXPECT_EQ(result.err, "");
    return result;
}

// The line goes over as one argument after /C. Its blanks and quotes therefore reach the
// interpreter as written in the test, and splitting them is left to doscmd.
RunResult command(const std::string& line, const std::string& dir, RunOptions options = {}) {
    return doscmd({"/C", line}, dir, options);
}

// Writes a batch file with CR LF line ends.
void write_batch(const std::string& path, const std::vector<std::string>& lines) {
    harness::write_file(path, stage_files::crlf_lines(lines));
}

// The name given to the copy matters: tests recognise a run by the first field of its log entry,
// which holds the path the probe was started by, such as "./orvpre".
void install_probe(const std::string& path) {
    fs::copy_file(PROBE_PATH, path, fs::copy_options::overwrite_existing);
    // fs::permissions replaces the mode by default, so the file ends as 0750 whatever PROBE_PATH
    // has. That is neither 0644 nor 0755, so a copy that merely got a usual default mode would
    // fail the permission comparisons further down.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// The probe's log, one entry per run, each split at "|".
std::vector<std::vector<std::string>> probe_runs(const std::string& log) {
    std::vector<std::vector<std::string>> runs;
    // No log means that no probe has run. The empty list lets a test fail on its count instead of
    // on reading a file that does not exist.
    if (!harness::exists(log)) return runs;
    std::string text = harness::read_file(log);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        std::vector<std::string> fields;
        std::size_t from = 0;
        // The field is stored before the test for the end, so the last field is kept and an empty
        // one between two bars counts too. "./orvpre|/tmp/x|a" gives three fields. Without a
        // further bar the length is larger than what remains, and substr then stops at the end of
        // the line.
        while (true) {
            std::size_t bar = line.find('|', from);
            fields.push_back(line.substr(from, bar - from));
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
        runs.push_back(fields);
        start = end + 1;
    }
    return runs;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search goes on one character after the start of a match, so overlapping matches count:
    // "aa" is found twice in "aaa". The messages counted in this file cannot overlap themselves.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A case's command line as a test label. ctest takes a test's label into a
// CMake list, where a backslash or a semicolon would break it.
std::string test_label(std::string line) {
    for (char& c : line) {
        if (c == '\\') c = '/';
        if (c == ';') c = ',';
    }
    return line;
}

// ---------------------------------------------------------------- invocation

TEST(DoscmdInvocation, WithoutArgumentsPrintsOneUsageLine) {
    TempDir dir;
    RunResult result = doscmd({}, dir.path());
    EXPECT_NE(result.out.find("doscmd"), std::string::npos);
    // Exactly one line feed in the whole output is what shows that the usage text is a single
    // line. It goes to standard output, since doscmd() demands an empty error stream.
    EXPECT_EQ(count_of(result.out, "\n"), 1u) << result.out;
}

TEST(DoscmdInvocation, VersionPrintsOneLineAndRunsNothing) {
    TempDir dir;
    // ORV_VERSION is joined to the texts beside it by the preprocessor's literal concatenation, so
    // the build must define it as a quoted string.
    EXPECT_EQ(doscmd({"--version"}, dir.path()).out, "doscmd " ORV_VERSION "\n");
    EXPECT_TRUE(harness::snapshot(dir.path()).empty());
    // The usage line has to mention the switch, so that a user who types no arguments learns of
    // it.
    EXPECT_NE(doscmd({}, dir.path()).out.find("doscmd --version"), std::string::npos);
}

// Separate arguments are joined with one blank between them, while blanks inside a single argument
// are kept: "echo one  two" still has both when it is printed. The switch is taken in either case.
TEST(DoscmdInvocation, WordsAfterSlashCAreOneCommandLine) {
    TempDir dir;
    EXPECT_EQ(doscmd({"/C", "echo", "one", "two"}, dir.path()).out, "one two\n");
    EXPECT_EQ(doscmd({"/c", "echo one  two"}, dir.path()).out, "one  two\n");
}

TEST(DoscmdInvocation, InstallerDeleteCommandWithBackslashes) {
    TempDir dir;
    fs::create_directories(dir / "SBBS/exec");
    harness::write_file(dir / "SBBS/exec/orvwrap.bat", "old\r\n");
    // A neighbour in the same directory, to show that del takes the named file and nothing beside
    // it.
    harness::write_file(dir / "SBBS/exec/keep.txt", "keep");
    RunResult result = doscmd({"/C", "del " + dos(dir.path()) + "\\SBBS\\exec\\orvwrap.bat"}, dir.path());
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(harness::snapshot(dir.path()), (Snapshot{{"SBBS/exec/keep.txt", "keep"}}));
    // A second run finds nothing to delete, says so, and still ends with status 0.
    EXPECT_EQ(doscmd({"/C", "del " + dos(dir.path()) + "\\SBBS\\exec\\orvwrap.bat"}, dir.path()).out, "File not found\n");
}

TEST(DoscmdInvocation, MissingBatchFileIsReported) {
    TempDir dir;
    // An argument without /C is taken as a batch file to run. If it does not exist, the message is
    // the one for an unknown command, and the status is still 0.
    EXPECT_EQ(doscmd({"nosuch.bat"}, dir.path()).out, "Bad command or file name\n");
}

// ---------------------------------------------------------------- single lines

struct LineCase {
    // Both members point at string literals, so copying a case is cheap and the texts live as long
    // as the test program.
    const char* line;
    const char* out;
};

// Google Test finds this overload through the namespace of LineCase and uses it when it prints the
// parameter. Without it the raw bytes of the struct would appear in the label.
void PrintTo(const LineCase& c, std::ostream* os) { *os << test_label(c.line); }

class DoscmdLine : public testing::TestWithParam<LineCase> {};

TEST_P(DoscmdLine, PrintsExactly) {
    TempDir dir;
    // Both sides go through harness::visible, so a difference in blanks, line ends or control
    // characters can be read in the failure message.
    EXPECT_EQ(harness::visible(command(GetParam().line, dir.path()).out), harness::visible(GetParam().out));
    // Nothing of the line went to a shell.
    EXPECT_EQ(harness::snapshot(dir.path()), Snapshot{});
}

// Echo drops exactly one character after the word, blank or dot, and prints the rest untouched:
// "ECHO  two  blanks " keeps its second blank and the one at the end. Shell syntax is plain text
// here. A lone percent sign stays on a /C line ("100%"), whereas the batch case "50% off" further
// down loses it. A line given with /C is not echoed before it runs, so "@" makes no difference to
// the output.
INSTANTIATE_TEST_SUITE_P(Echo, DoscmdLine, testing::Values(
    LineCase{"echo hello", "hello\n"},
    LineCase{"ECHO  two  blanks ", " two  blanks \n"},
    LineCase{"echo.", "\n"},
    LineCase{"echo.text", "text\n"},
    LineCase{"echo", "ECHO is on\n"},
    LineCase{"@echo quiet", "quiet\n"},
    LineCase{"echo \"quoted  text\"", "\"quoted  text\"\n"},
    LineCase{"echo hi; touch x > y", "hi; touch x > y\n"},
    LineCase{"echo $(touch x) `touch y` 100%", "$(touch x) `touch y` 100%\n"},
    LineCase{"rem touch x", ""},
    LineCase{"REM", ""},
    LineCase{"cls", ""},
    LineCase{"c:", ""},
    LineCase{"", ""},
    LineCase{"nosuchprogram arg", "Bad command or file name\n"}));

// ---------------------------------------------------------------- file commands

struct FileCase {
    // Becomes the last part of the test's name through case_name, so within one suite it must be
    // unique and made of letters and digits.
    const char* name;
    stage_files::Files before;
    // Directories made before the files are written. They must include those that the files in
    // `before` lie in.
    std::vector<std::string> dirs;
    std::string line;
    // The complete set of files expected afterwards, sources that must survive included. A
    // snapshot lists files only, so an empty directory does not appear: "MissingSource" has a
    // directory "dir" and still expects an empty map.
    Snapshot after;
    std::string out;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << test_label(c.line); }

class DoscmdFiles : public testing::TestWithParam<FileCase> {};

// The whole directory is compared, not just the target, so a case also fails when a command leaves
// a stray file behind or damages a neighbour.
TEST_P(DoscmdFiles, ChangesFilesAndPrints) {
    const FileCase& c = GetParam();
    TempDir dir;
    for (const std::string& sub : c.dirs) fs::create_directories(dir / sub);
    stage_files::put_files(dir, c.before);
    RunResult result = command(c.line, dir.path());
    EXPECT_EQ(harness::snapshot(dir.path()), c.after);
    EXPECT_EQ(harness::visible(result.out), harness::visible(c.out));
}

// Gives readable test names in place of the running numbers that Google Test would use.
std::string case_name(const testing::TestParamInfo<FileCase>& info) { return info.param.name; }

// The length is spelt out because the text holds a zero byte, where a constructor from a C string
// would stop after four bytes. The other bytes are those that a copy in text mode could spoil: CR
// LF, Ctrl-Z (the DOS end-of-text mark), a byte above 127, and a CR at the very end.
const std::string binary("a\r\nb\0c\x1a\xff\r", 9);
// The count is of files written, not of files read: two sources joined into one target still
// report 1.
const std::string copied1 = "        1 file(s) copied\n";
const std::string copied0 = "        0 file(s) copied\n";

// Names are listed only when the source is a wildcard, in byte order, so capitals come first:
// B.DAT, a.txt, noext. "*.*" also takes names without a dot but does not go into subdirectories,
// and "*.txt" takes neither "txt" nor "c.txt.bak". A target that exists in another case is
// overwritten under the spelling it has on disk, so B.TXT stays B.TXT. An error message is
// followed by the count line, which then says 0.
INSTANTIATE_TEST_SUITE_P(Copy, DoscmdFiles, testing::Values(
    FileCase{"ToNewFileKeepsBytes", {{"a.txt", binary}}, {}, "copy a.txt b.txt",
             {{"a.txt", binary}, {"b.txt", binary}}, copied1},
    FileCase{"ReplacesTarget", {{"a.txt", "new"}, {"b.txt", "old and longer"}}, {}, "copy a.txt b.txt",
             {{"a.txt", "new"}, {"b.txt", "new"}}, copied1},
    FileCase{"ReplacesTargetOfOtherCase", {{"a.txt", "new"}, {"B.TXT", "old"}}, {}, "copy a.txt b.txt",
             {{"a.txt", "new"}, {"B.TXT", "new"}}, copied1},
    FileCase{"SourceOfOtherCase", {{"A.TXT", "x"}}, {}, "copy a.txt b.txt", {{"A.TXT", "x"}, {"b.txt", "x"}}, copied1},
    FileCase{"IntoDirectory", {{"a.txt", binary}}, {"dir"}, "copy a.txt dir",
             {{"a.txt", binary}, {"dir/a.txt", binary}}, copied1},
    FileCase{"IntoDirectoryWithSwitches", {{"a.txt", "x"}}, {"dir"}, "copy /Y /B a.txt dir\\",
             {{"a.txt", "x"}, {"dir/a.txt", "x"}}, copied1},
    FileCase{"FromBackslashPathToCurrentDirectory", {{"sub/a.txt", "x"}}, {"sub"}, "copy sub\\a.txt",
             {{"sub/a.txt", "x"}, {"a.txt", "x"}}, copied1},
    FileCase{"EveryFileWithStarDotStar", {{"a.txt", "1"}, {"B.DAT", "2"}, {"noext", "3"}, {"sub/deep", "4"}},
             {"dir", "sub"}, "copy *.* dir",
             {{"a.txt", "1"}, {"B.DAT", "2"}, {"noext", "3"}, {"sub/deep", "4"},
              {"dir/a.txt", "1"}, {"dir/B.DAT", "2"}, {"dir/noext", "3"}},
             "B.DAT\na.txt\nnoext\n        3 file(s) copied\n"},
    FileCase{"ExtensionWildcardAnyCase", {{"a.txt", "1"}, {"X.TXT", "2"}, {"c.txt.bak", "3"}, {"txt", "4"}},
             {"dir"}, "copy *.txt dir",
             {{"a.txt", "1"}, {"X.TXT", "2"}, {"c.txt.bak", "3"}, {"txt", "4"}, {"dir/a.txt", "1"}, {"dir/X.TXT", "2"}},
             "X.TXT\na.txt\n        2 file(s) copied\n"},
    FileCase{"QuestionMarkIsOneCharacter", {{"a1.txt", "1"}, {"a22.txt", "2"}}, {"dir"}, "copy a?.txt dir",
             {{"a1.txt", "1"}, {"a22.txt", "2"}, {"dir/a1.txt", "1"}}, "a1.txt\n" + copied1},
    FileCase{"MissingSource", {}, {"dir"}, "copy missing.txt dir", {}, "File not found\n" + copied0},
    FileCase{"WildcardMatchingNothing", {{"a.dat", "x"}}, {"dir"}, "copy *.txt dir", {{"a.dat", "x"}},
             "File not found\n" + copied0},
    FileCase{"OntoItself", {{"a.txt", "x"}}, {}, "copy a.txt A.TXT", {{"a.txt", "x"}},
             "File cannot be copied onto itself\n" + copied0},
    FileCase{"IntoMissingDirectory", {{"a.txt", "x"}}, {}, "copy a.txt no\\such\\b.txt", {{"a.txt", "x"}},
             "Invalid directory\n" + copied0},
    FileCase{"WildcardToOneFileJoinsThem", {{"a.txt", "1"}, {"b.txt", "2"}}, {}, "copy *.txt all.dat",
             {{"a.txt", "1"}, {"b.txt", "2"}, {"all.dat", "12"}}, "a.txt\nb.txt\n" + copied1},
    // cmd.exe asks before it replaces a file under /-Y; doscmd never asks.
    FileCase{"SlashMinusYReplacesWithoutAsking", {{"a.txt", "new"}, {"b.txt", "old"}}, {}, "copy /-y a.txt b.txt",
             {{"a.txt", "new"}, {"b.txt", "new"}}, copied1}),
    case_name);

// A successful delete prints nothing. "*.*" takes names without a dot as well, "*." takes only
// those, and "*.txt" leaves a file called "txt" alone. Subdirectories keep their contents, and
// naming a directory is refused with nothing inside it touched.
INSTANTIATE_TEST_SUITE_P(Del, DoscmdFiles, testing::Values(
    FileCase{"OneFile", {{"a.txt", "1"}, {"b.txt", "2"}}, {}, "del a.txt", {{"b.txt", "2"}}, ""},
    FileCase{"OtherCase", {{"a.txt", "1"}}, {}, "DEL A.TXT", {}, ""},
    FileCase{"Erase", {{"a.txt", "1"}}, {}, "erase a.txt", {}, ""},
    FileCase{"BackslashPath", {{"sub/a.txt", "1"}, {"a.txt", "2"}}, {"sub"}, "del sub\\a.txt", {{"a.txt", "2"}}, ""},
    FileCase{"ExtensionWildcard", {{"a.txt", "1"}, {"B.TXT", "2"}, {"c.dat", "3"}, {"txt", "4"}}, {}, "del *.txt",
             {{"c.dat", "3"}, {"txt", "4"}}, ""},
    FileCase{"StarDotStarTakesNamesWithoutDot", {{"a.txt", "1"}, {"noext", "2"}, {"sub/deep", "3"}}, {"sub"},
             "del *.*", {{"sub/deep", "3"}}, ""},
    FileCase{"StarDotTakesOnlyNamesWithoutDot", {{"a.txt", "1"}, {"noext", "2"}}, {}, "del *.", {{"a.txt", "1"}}, ""},
    FileCase{"MissingFile", {{"a.txt", "1"}}, {}, "del input.msg", {{"a.txt", "1"}}, "File not found\n"},
    FileCase{"WildcardMatchingNothing", {{"a.txt", "1"}}, {}, "del *.msg", {{"a.txt", "1"}}, "File not found\n"},
    FileCase{"DirectoryIsRefused", {{"sub/a.txt", "1"}}, {"sub"}, "del sub", {{"sub/a.txt", "1"}}, "Access denied\n"}),
    case_name);

// Move is silent when it succeeds and, unlike rename, replaces an existing target, keeping that
// target's spelling (INPUT.MSG). Switches are skipped wherever they stand and do not count as
// names, so "move /Y a.txt" lacks its second one. "MOVE  node1" is what a batch line becomes when
// its first parameter is empty; it must report that and leave node1 where it is.
INSTANTIATE_TEST_SUITE_P(Move, DoscmdFiles, testing::Values(
    FileCase{"IntoDirectory", {{"input.msg", binary}}, {"node1"}, "move input.msg node1",
             {{"node1/input.msg", binary}}, ""},
    FileCase{"IntoDirectoryWithTrailingSeparator", {{"a.txt", "1"}}, {"node1"}, "MOVE a.txt node1\\",
             {{"node1/a.txt", "1"}}, ""},
    FileCase{"ReplacesFileInDirectory", {{"input.msg", "new"}, {"node1/input.msg", "old"}}, {"node1"},
             "move input.msg node1", {{"node1/input.msg", "new"}}, ""},
    FileCase{"ReplacesFileOfOtherCase", {{"input.msg", "new"}, {"node1/INPUT.MSG", "old"}}, {"node1"},
             "move input.msg NODE1", {{"node1/INPUT.MSG", "new"}}, ""},
    FileCase{"ToNewName", {{"a.txt", "1"}}, {"sub"}, "move a.txt sub\\b.txt", {{"sub/b.txt", "1"}}, ""},
    FileCase{"Wildcard", {{"a.txt", "1"}, {"b.txt", "2"}, {"c.dat", "3"}}, {"sub"}, "move *.txt sub",
             {{"sub/a.txt", "1"}, {"sub/b.txt", "2"}, {"c.dat", "3"}}, ""},
    FileCase{"MissingFile", {}, {"node1"}, "move input.msg node1", {}, "File not found\n"},
    FileCase{"OnlyOneName", {{"a.txt", "1"}}, {"node1"}, "MOVE  node1", {{"a.txt", "1"}},
             "Required parameter missing\n"},
    FileCase{"SwitchIsNoName", {{"a.txt", "1"}}, {"node1"}, "move /Y a.txt", {{"a.txt", "1"}},
             "Required parameter missing\n"},
    FileCase{"SwitchAfterTheNames", {{"a.txt", "1"}}, {"node1"}, "move a.txt node1 /y", {{"node1/a.txt", "1"}}, ""},
    // cmd.exe asks before it replaces a file under /-Y; doscmd never asks.
    FileCase{"SlashMinusYReplacesWithoutAsking", {{"a.txt", "new"}, {"b.txt", "old"}}, {}, "move /-Y a.txt b.txt",
             {{"b.txt", "new"}}, ""}),
    case_name);

// Rename does not replace: a target that exists in any case stops it, with the same message as a
// source that is not there. The source itself is no obstacle, so a.txt may become A.TXT. The new
// name is taken to be in the source's directory (sub\a.txt becomes sub/c.txt) and may not name a
// directory itself. With "*.txt *.bak" the star carries the stem over, so b.TXT becomes b.bak.
INSTANTIATE_TEST_SUITE_P(Rename, DoscmdFiles, testing::Values(
    FileCase{"WorkFileToMessageFile", {{"i.msg", binary}}, {}, "rename i.msg input.msg", {{"input.msg", binary}}, ""},
    FileCase{"Ren", {{"a.txt", "1"}}, {}, "ren a.txt b.txt", {{"b.txt", "1"}}, ""},
    FileCase{"NewCaseOfSameName", {{"a.txt", "1"}}, {}, "ren a.txt A.TXT", {{"A.TXT", "1"}}, ""},
    FileCase{"SourceOfOtherCase", {{"I.MSG", "1"}}, {}, "rename i.msg input.msg", {{"input.msg", "1"}}, ""},
    FileCase{"InItsOwnDirectory", {{"sub/a.txt", "1"}}, {"sub"}, "ren sub\\a.txt c.txt", {{"sub/c.txt", "1"}}, ""},
    FileCase{"ExistingTargetIsKept", {{"i.msg", "1"}, {"INPUT.MSG", "2"}}, {}, "rename i.msg input.msg",
             {{"i.msg", "1"}, {"INPUT.MSG", "2"}}, "Duplicate file name or file not found\n"},
    FileCase{"MissingSource", {{"a.txt", "1"}}, {}, "rename i.msg input.msg", {{"a.txt", "1"}},
             "Duplicate file name or file not found\n"},
    FileCase{"NewNameWithDirectory", {{"a.txt", "1"}}, {"sub"}, "ren a.txt sub\\b.txt", {{"a.txt", "1"}},
             "Invalid parameter\n"},
    FileCase{"WildcardTemplate", {{"a.txt", "1"}, {"b.TXT", "2"}, {"c.dat", "3"}}, {}, "ren *.txt *.bak",
             {{"a.bak", "1"}, {"b.bak", "2"}, {"c.dat", "3"}}, ""}),
    case_name);

// Names that differ only in case, none spelt as asked: no one of them is
// meant, so none is taken; a name spelt exactly so still wins.
INSTANTIATE_TEST_SUITE_P(CaseTwins, DoscmdFiles, testing::Values(
    FileCase{"DelTakesNone", {{"I.MSG", "1"}, {"I.Msg", "2"}}, {}, "del i.msg", {{"I.MSG", "1"}, {"I.Msg", "2"}},
             "File not found\n"},
    FileCase{"DelTakesTheExactName", {{"i.msg", "1"}, {"I.MSG", "2"}}, {}, "del i.msg", {{"I.MSG", "2"}}, ""},
    FileCase{"CopyTakesNone", {{"A.TXT", "1"}, {"a.TXT", "2"}}, {}, "copy a.txt b.txt",
             {{"A.TXT", "1"}, {"a.TXT", "2"}}, "File not found\n" + copied0},
    FileCase{"RenameTakesNone", {{"I.MSG", "1"}, {"I.Msg", "2"}}, {}, "rename i.msg input.msg",
             {{"I.MSG", "1"}, {"I.Msg", "2"}}, "Duplicate file name or file not found\n"},
    FileCase{"DirectoryTwinsHoldNoneOfTheirFiles", {{"SIGS/a.txt", "1"}, {"Sigs/a.txt", "2"}}, {"SIGS", "Sigs"},
             "del sigs\\a.txt", {{"SIGS/a.txt", "1"}, {"Sigs/a.txt", "2"}}, "File not found\n"}),
    case_name);

struct MkdirCase {
    std::vector<std::string> dirs;
    std::string line;
    // Directory that must exist afterwards, in the spelling it has on disk. A case in which
    // nothing is to be made uses ".", which exists anyway, so there only the message is tested.
    std::string made;
    std::string out;
};

void PrintTo(const MkdirCase& c, std::ostream* os) { *os << test_label(c.line); }

class DoscmdMkdir : public testing::TestWithParam<MkdirCase> {};

// The check asks the host's case-sensitive file system for the exact name. "mkdir SBBS\sigs"
// therefore has to land in the existing sbbs; a new SBBS beside it would fail the test.
TEST_P(DoscmdMkdir, MakesDirectoryOrSaysWhy) {
    TempDir dir;
    for (const std::string& sub : GetParam().dirs) fs::create_directories(dir / sub);
    EXPECT_EQ(command(GetParam().line, dir.path()).out, GetParam().out);
    EXPECT_TRUE(fs::is_directory(dir / GetParam().made));
}

// A directory that already exists is refused in any case, so "md SIGS" beside sigs makes no twin.
// Only the last part of a path is made: with no directory "no", "no\such" fails as a whole.
INSTANTIATE_TEST_SUITE_P(Mkdir, DoscmdMkdir, testing::Values(
    MkdirCase{{}, "mkdir sigs", "sigs", ""},
    MkdirCase{{}, "MD sigs", "sigs", ""},
    MkdirCase{{"sbbs"}, "mkdir SBBS\\sigs", "sbbs/sigs", ""},
    MkdirCase{{"sigs"}, "mkdir sigs", "sigs", "Unable to create directory\n"},
    MkdirCase{{"sigs"}, "md SIGS", "sigs", "Unable to create directory\n"},
    MkdirCase{{}, "mkdir no\\such", ".", "Unable to create directory\n"}));

TEST(DoscmdMkdir, AbsolutePathInDosForm) {
    TempDir dir;
    // Run from the root directory, so that only the path in the line can lead to the temporary
    // directory.
    EXPECT_EQ(command("mkdir " + dos(dir / "sigs"), "/").out, "");
    EXPECT_TRUE(fs::is_directory(dir / "sigs"));
}

TEST(DoscmdMkdir, DriveLetterStaysPartOfTheNameAsForTheStages) {
    // The stages open "C:sigs\Bob" as "C:sigs/Bob"; the directory that the
    // installer has made must be that one.
    TempDir dir;
    // A line that is just "c:" does nothing, but in front of a name the letter and colon are
    // ordinary characters: the result is a directory literally called "C:sigs" in the current one.
    EXPECT_EQ(command("mkdir C:sigs", dir.path()).out, "");
    EXPECT_TRUE(fs::is_directory(dir / "C:sigs"));
}

// Checks the copy in three steps: same bytes, same permission bits, and then that it really
// starts. Content alone would not show a lost execute bit.
TEST(DoscmdCopy, KeepsProgramsRunnable) {
    TempDir dir;
    fs::create_directories(dir / "exec");
    install_probe(dir / "orvpre");
    RunResult copied = command("copy orvpre exec", dir.path());
    EXPECT_EQ(copied.out, copied1);
    EXPECT_EQ(harness::read_file(dir / "exec/orvpre"), harness::read_file(PROBE_PATH));
    EXPECT_EQ(fs::status(dir / "exec/orvpre").permissions(), fs::status(dir / "orvpre").permissions());
    // The log's path starts with the temporary directory, not with ".", because the probe runs in
    // exec and a relative path would put the log there.
    RunResult ran = command("orvpre", dir / "exec", with_environment({"PROBE_LOG=" + (dir / "log")}));
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(probe_runs(dir / "log").size(), 1u);
}

// ---------------------------------------------------------------- cd

TEST(DoscmdCd, ChangesDirectoryForTheLinesAfter) {
    TempDir dir;
    fs::create_directories(dir / "node1");
    fs::create_directories(dir / "Exec");
    // cd prints the canonical path. The temporary directory may be reached through a symbolic
    // link, so the expected text is built from real() and not from dir.path().
    std::string root = real(dir.path());
    // The bare "cd" and "chdir" lines print where the line before has led. "cd EXEC" arrives in
    // Exec and prints the spelling on disk; "cd missing" prints its message and stays in node1.
    // With %1 ending in "/node1/", "cd %1..\exec" becomes ".../node1/..\exec", a path with both
    // separators, and leads to Exec again. The final "cd \" goes to the host's root, printed as
    // "/".
    write_batch(dir / "t.bat", {"@echo off", "cd", "cd EXEC", "cd", "cd ..\\node1", "cd", "cd missing", "cd",
                                "cd %1..\\exec", "cd", "chdir ..", "chdir", "cd \\", "cd"});
    RunResult result = doscmd({"t.bat", root + "/node1/"}, dir.path());
    EXPECT_EQ(result.out, root + "\n" + root + "/Exec\n" + root + "/node1\nInvalid directory\n" + root + "/node1\n" +
                              root + "/Exec\n" + root + "\n/\n");
}

TEST(DoscmdCd, WrapperLineTakesNodeDirectoryInDosForm) {
    TempDir dir;
    fs::create_directories(dir / "node1");
    fs::create_directories(dir / "EXEC");
    std::string root = real(dir.path());
    write_batch(dir / "t.bat", {"@echo off", "cd %1..\\exec", "cd"});
    // The parameter ends in a separator, so "%1..\exec" joins up to "\NODE1\..\exec". Each part is
    // matched without regard to case, and the result shows the names on disk. Starting from "/"
    // proves that the path alone finds the directory.
    EXPECT_EQ(doscmd({dir / "t.bat", dos(root) + "\\NODE1\\"}, "/").out, root + "/EXEC\n");
}

// ---------------------------------------------------------------- doscmd beside cmd.exe

// One batch run by doscmd and, in the Win32 build's tests, by Wine's cmd.exe
// too: both must leave the same files. Every directory of a case holds a file
// "here", so that "del here" after a "cd" shows in which directory the chain's
// next lines would run. The read-only mark is a file with no write permission
// at all, for doscmd as for Wine. A case in which Wine goes its own way, apart
// from Windows, says why and is run by doscmd alone.
constexpr fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// Mode 0464: the owner may not write but the group may. It shows that a single write bit, whoever
// it belongs to, is enough for a file not to count as read-only.
constexpr fs::perms group_writable = read_only | fs::perms::group_write;

struct AgreeCase {
    const char* name;
    // Each of these also receives a file "here". A directory that exists only as the parent of a
    // listed one, like "my bbs" for "my bbs/exec", gets none.
    std::vector<std::string> dirs;
    stage_files::Files before;
    // Permissions by file name, applied last of all.
    std::map<std::string, fs::perms> modes;
    // The batch without its first line; set_up_case puts "@echo off" in front.
    std::vector<std::string> lines;
    Snapshot after;
    std::string out;  ///< doscmd's; cmd.exe words its messages its own way
    const char* cmd_differs = nullptr;  ///< why Wine's cmd.exe is not held to the case
};

void PrintTo(const AgreeCase& c, std::ostream* os) { *os << c.name; }

class DoscmdAgreesWithCmd : public testing::TestWithParam<AgreeCase> {};

// The files of a case's directory, without the batch file itself.
Snapshot case_files(const std::string& dir) {
    Snapshot files = harness::snapshot(dir);
    files.erase("t.bat");
    return files;
}

// The text in a "here" file tells where it belongs: "top" for the case's own directory, otherwise
// the name from the list. When one is gone, the snapshot shows which. The permissions come after
// the writing, since a read-only file could not be filled any more by an ordinary user.
void set_up_case(const TempDir& dir, const AgreeCase& c) {
    harness::write_file(dir / "here", "top");
    for (const std::string& sub : c.dirs) {
        fs::create_directories(dir / sub);
        harness::write_file(dir / (sub + "/here"), sub);
    }
    stage_files::put_files(dir, c.before);
    for (const auto& [name, mode] : c.modes) fs::permissions(dir / name, mode);
    std::vector<std::string> lines = {"@echo off"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    write_batch(dir / "t.bat", lines);
}

TEST_P(DoscmdAgreesWithCmd, LeavesTheSameFiles) {
    const AgreeCase& c = GetParam();
    {
        // The inner block gives doscmd a directory of its own, which goes out of scope before
        // Wine's turn. The second run starts from a fresh set-up and cannot see what the first one
        // left.
        TempDir dir;
        set_up_case(dir, c);
        RunResult result = doscmd({"t.bat"}, dir.path());
        EXPECT_EQ(case_files(dir.path()), c.after) << "doscmd";
        EXPECT_EQ(result.out, c.out);
    }
    // A plain return, not a skip: the case passes on doscmd's half alone when this is no Win32
    // build or when it carries a reason in cmd_differs.
    if (!harness::testing_win32_build() || c.cmd_differs) return;
    TempDir dir;
    set_up_case(dir, c);
    RunOptions options;
    options.dir = dir.path();
    options.environment = harness::wine_environment();
    // Started through harness::run directly, because the status and the empty error stream that
    // doscmd() insists on are promises of doscmd, not of cmd.exe.
    RunResult cmd = harness::run({"wine", "cmd", "/c", "t.bat"}, options);
    EXPECT_EQ(case_files(dir.path()), c.after) << "Wine's cmd.exe";
    // cmd.exe refuses the same files, one message each.
    EXPECT_EQ(count_of(cmd.out + cmd.err, "Access denied"), count_of(c.out, "Access denied")) << cmd.out << cmd.err;
}

std::string agree_name(const testing::TestParamInfo<AgreeCase>& info) { return info.param.name; }

// A wildcard delete goes on past a refused file and prints one message for each, without its name.
// In "ReadOnlyWorkFileBlocksTheRename" the consequences add up: del leaves input.msg, so the
// rename finds its target taken, and the move then carries the old text to node1 while the new
// text stays behind in i.msg.
INSTANTIATE_TEST_SUITE_P(DelReadOnly, DoscmdAgreesWithCmd, testing::Values(
    AgreeCase{"OneFileIsRefusedAndStays", {}, {{"input.msg", "caller's text"}}, {{"input.msg", read_only}}, {"del input.msg"},
              {{"here", "top"}, {"input.msg", "caller's text"}}, "Access denied\n"},
    AgreeCase{"FileWritableByItsGroupGoes", {}, {{"input.msg", "caller's text"}}, {{"input.msg", group_writable}},
              {"del input.msg"}, {{"here", "top"}}, ""},
    AgreeCase{"WildcardLeavesOnlyTheMarkedOnes", {}, {{"a.msg", "1"}, {"b.msg", "2"}, {"c.msg", "3"}, {"d.msg", "4"}},
              {{"b.msg", read_only}, {"d.msg", read_only}}, {"del *.msg"}, {{"here", "top"}, {"b.msg", "2"}, {"d.msg", "4"}},
              "Access denied\nAccess denied\n"},
    AgreeCase{"ReadOnlyWorkFileBlocksTheRename", {"node1"}, {{"input.msg", "old"}, {"i.msg", "new"}},
              {{"input.msg", read_only}},
              {"del input.msg", "rename i.msg input.msg", "move input.msg node1"},
              {{"here", "top"}, {"node1/here", "node1"}, {"node1/input.msg", "old"}, {"i.msg", "new"}},
              "Access denied\nDuplicate file name or file not found\n"}),
    agree_name);

// The mark keeps a file from being replaced; the marked file itself may be
// renamed, moved and copied, and its copy carries the mark.
INSTANTIATE_TEST_SUITE_P(ReadOnlyTarget, DoscmdAgreesWithCmd, testing::Values(
    AgreeCase{"RenameOntoMarkedNameKeepsBoth", {}, {{"i.msg", "new"}, {"input.msg", "old"}}, {{"input.msg", read_only}},
              {"rename i.msg input.msg"}, {{"here", "top"}, {"i.msg", "new"}, {"input.msg", "old"}},
              "Duplicate file name or file not found\n"},
    AgreeCase{"MarkedFileIsRenamed", {}, {{"input.msg", "text"}}, {{"input.msg", read_only}}, {"rename input.msg i.msg"},
              {{"here", "top"}, {"i.msg", "text"}}, ""},
    AgreeCase{"MarkedFileIsMoved", {"node1"}, {{"input.msg", "text"}}, {{"input.msg", read_only}},
              {"move input.msg node1"}, {{"here", "top"}, {"node1/here", "node1"}, {"node1/input.msg", "text"}}, ""},
    AgreeCase{"CopyOfMarkedFileCarriesTheMark", {}, {{"input.msg", "text"}}, {{"input.msg", read_only}},
              {"copy input.msg i.msg", "del i.msg"}, {{"here", "top"}, {"input.msg", "text"}, {"i.msg", "text"}},
              copied1 + "Access denied\n"},
    AgreeCase{"MoveTakesSlashY", {"node1"}, {{"a.txt", "1"}, {"b.txt", "old"}, {"c.txt", "3"}}, {},
              {"move /y a.txt b.txt", "MOVE /Y c.txt node1"},
              {{"here", "top"}, {"node1/here", "node1"}, {"b.txt", "1"}, {"node1/c.txt", "3"}}, ""},
    // Wine's cmd.exe replaces a marked file: by copy when root runs it, by
    // move for anyone. Windows keeps it, and so does doscmd.
    AgreeCase{"CopyKeepsMarkedTarget", {}, {{"a.txt", "new"}, {"b.txt", "old"}}, {{"b.txt", read_only}},
              {"copy a.txt b.txt", "copy /y a.txt b.txt"}, {{"here", "top"}, {"a.txt", "new"}, {"b.txt", "old"}},
              "Access denied\n" + copied0 + "Access denied\n" + copied0, "Wine run by root replaces it"},
    AgreeCase{"CopyIntoDirectoryKeepsOnlyTheMarkedOne", {"node1"},
              {{"a.msg", "new a"}, {"b.msg", "new b"}, {"node1/a.msg", "old a"}, {"node1/b.msg", "old b"}},
              {{"node1/b.msg", read_only}}, {"copy *.msg node1"},
              {{"here", "top"}, {"node1/here", "node1"}, {"a.msg", "new a"}, {"b.msg", "new b"},
               {"node1/a.msg", "new a"}, {"node1/b.msg", "old b"}},
              "a.msg\nb.msg\nAccess denied\n" + copied1, "Wine run by root replaces it"},
    AgreeCase{"MoveKeepsMarkedTargetAndSource", {}, {{"a.txt", "new"}, {"b.txt", "old"}}, {{"b.txt", read_only}},
              {"move a.txt b.txt", "move /y a.txt b.txt"}, {{"here", "top"}, {"a.txt", "new"}, {"b.txt", "old"}},
              "Access denied\nAccess denied\n", "Wine's move replaces it"},
    AgreeCase{"WildcardMoveLeavesOnlyTheRefusedOne", {"node1"},
              {{"a.msg", "new a"}, {"b.msg", "new b"}, {"node1/b.msg", "old b"}}, {{"node1/b.msg", read_only}},
              {"move *.msg node1"},
              {{"here", "top"}, {"node1/here", "node1"}, {"b.msg", "new b"}, {"node1/a.msg", "new a"},
               {"node1/b.msg", "old b"}},
              "Access denied\n", "Wine's move replaces it"},
    // The wrapper's last two lines when the node's message has the mark: the
    // hand-back is refused, and the finished message is then deleted.
    AgreeCase{"WrapperHandBackOntoMarkedNodeMessage", {"node1"}, {{"input.msg", "finished"}, {"node1/input.msg", "old"}},
              {{"node1/input.msg", read_only}}, {"move input.msg node1", "del input.msg"},
              {{"here", "top"}, {"node1/here", "node1"}, {"node1/input.msg", "old"}}, "Access denied\n",
              "Wine's move replaces it"}),
    agree_name);

// cd takes the whole rest of the line as one name. Quotes are removed wherever they stand, and
// blanks at the end are dropped even if they were inside quotes. So my" "bbs"\exec" means my
// bbs\exec, and "my " means my. In "WordsAfterQuotedNameArePartOfIt" the name is therefore "my bbs
// exec", which does not exist: the directory stays the same and "del here" removes the top file.
INSTANTIATE_TEST_SUITE_P(CdRestOfLine, DoscmdAgreesWithCmd, testing::Values(
    AgreeCase{"BlanksInTheName", {"my bbs/exec"}, {}, {}, {"cd my bbs\\exec", "del here"},
              {{"here", "top"}}, ""},
    AgreeCase{"QuotedName", {"my bbs"}, {}, {}, {"cd \"my bbs\"", "del here"}, {{"here", "top"}}, ""},
    AgreeCase{"TrailingBlanksDropped", {"my bbs"}, {}, {}, {"cd   my bbs   ", "del here"}, {{"here", "top"}}, ""},
    AgreeCase{"QuotesDroppedAnywhere", {"my bbs/exec"}, {}, {}, {"cd my\" \"bbs\"\\exec\"  ", "del here"},
              {{"here", "top"}}, ""},
    AgreeCase{"WordsAfterQuotedNameArePartOfIt", {"my bbs"}, {}, {}, {"cd \"my bbs\" exec", "del here"},
              {{"my bbs/here", "my bbs"}}, "Invalid directory\n"},
    AgreeCase{"TrailingBlankInsideQuotesDroppedToo", {"my"}, {}, {}, {"cd \"my \"", "del here"}, {{"here", "top"}},
              ""}),
    agree_name);

// ---------------------------------------------------------------- batch files

TEST(DoscmdBatch, EchoIsOnUntilEchoOff) {
    TempDir dir;
    std::string here = real(dir.path());
    // Covers the switch in both directions. An echoed line is preceded by an empty line and the
    // prompt, which is the directory and ">". "@" hides its line, an empty line prints nothing,
    // and "echo off" is itself still shown because the echo happens before the command runs. After
    // "@echo on", even a rem line is shown again.
    write_batch(dir / "t.bat", {"echo one", "@echo hidden line", "", "echo off", "echo two", "echo", "@echo on",
                                "echo", "rem shown"});
    RunResult result = doscmd({"t.bat"}, dir.path());
    EXPECT_EQ(harness::visible(result.out),
              harness::visible("\n" + here + ">echo one\none\n" + "hidden line\n" + "\n" + here + ">echo off\n" +
                               "two\nECHO is off\n" + "\n" + here + ">echo\nECHO is on\n" + "\n" + here + ">rem shown\n"));
}

TEST(DoscmdBatch, EchoedLineShowsParametersFilledIn) {
    TempDir dir;
    std::string here = real(dir.path());
    // Parameters are filled in before the line is echoed, so the prompt line shows [x] and not
    // [%1].
    write_batch(dir / "t.bat", {"echo [%1]"});
    EXPECT_EQ(doscmd({"t.bat", "x"}, dir.path()).out, "\n" + here + ">echo [x]\n[x]\n");
}

TEST(DoscmdBatch, AcceptsLineFeedAloneAndStopsAtCtrlZ) {
    TempDir dir;
    // The last line before Ctrl-Z has no line end and must still run, while everything behind the
    // mark is ignored. The three lines end in LF, in CR LF and in Ctrl-Z.
    harness::write_file(dir / "t.bat", "@echo one\n@echo two\r\n@echo three\x1a@echo after\r\n");
    EXPECT_EQ(doscmd({"t.bat"}, dir.path()).out, "one\ntwo\nthree\n");
}

struct ParamCase {
    // Become %1 onwards. %0 is the batch's own name, T.BAT in all of these cases.
    std::vector<std::string> params;
    std::string line;
    std::string out;
};

void PrintTo(const ParamCase& c, std::ostream* os) { *os << test_label(c.line); }

class DoscmdParams : public testing::TestWithParam<ParamCase> {};

TEST_P(DoscmdParams, AreFilledIn) {
    TempDir dir;
    write_batch(dir / "T.BAT", {"@echo off", GetParam().line});
    std::vector<std::string> args = {"T.BAT"};
    args.insert(args.end(), GetParam().params.begin(), GetParam().params.end());
    // The variable has a name of its own, so a case does not depend on what the user's environment
    // happens to hold.
    RunOptions options = with_environment({"ORV_WORD=value"});
    EXPECT_EQ(doscmd(args, dir.path(), options).out, GetParam().out);
}

// Only one digit belongs to a parameter, so %1 with ten parameters is still "1" and the tenth
// cannot be reached that way. A parameter or variable that is not set becomes nothing, and
// variable names ignore case. "%%" gives one percent sign, so "%%1" prints as %1 and is not filled
// in; a single sign with no partner disappears, which turns "50% off" into "50 off".
INSTANTIATE_TEST_SUITE_P(Batch, DoscmdParams, testing::Values(
    ParamCase{{"a", "b"}, "echo %0 [%1] [%2] [%3] [%9]", "T.BAT [a] [b] [] []\n"},
    ParamCase{{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "echo %9%8%7%6%5%4%3%2%1", "987654321\n"},
    ParamCase{{"a"}, "echo %%1 is %1, 100%%", "%1 is a, 100%\n"},
    ParamCase{{"/tmp/x/node1/"}, "echo %1..\\exec", "/tmp/x/node1/..\\exec\n"},
    ParamCase{{}, "echo [%ORV_WORD%] [%orv_word%] [%ORV_NOT_SET_ANYWHERE%]", "[value] [value] []\n"},
    ParamCase{{}, "echo 50% off", "50 off\n"}));

TEST(DoscmdBatch, EveryLineRunsWhateverTheOneBeforeDid) {
    TempDir dir;
    install_probe(dir / "failer");
    install_probe(dir / "orvpre");
    // An ordinary text file under a name that is used as a command. It must be answered like an
    // unknown name, and the batch must go on to its last line.
    harness::write_file(dir / "plain", "not a program");
    write_batch(dir / "t.bat", {"@echo off", "orvpen1", "echo after missing", "failer", "echo after failing",
                                "del nothing.txt", "copy nothing.txt x", "plain", "orvpre"});
    RunResult result = doscmd({"t.bat"}, dir.path(), with_environment({"PROBE_LOG=" + (dir / "log")}));
    EXPECT_EQ(result.out, "Bad command or file name\nafter missing\nafter failing\nFile not found\nFile not found\n" +
                              copied0 + "Bad command or file name\n");
    auto runs = probe_runs(dir / "log");
    // ASSERT, not EXPECT, because the lines below index into the list. Two entries are expected:
    // the unknown name and the text file start nothing.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0][0], "./failer");
    EXPECT_EQ(runs[1][0], "./orvpre");
}

TEST(DoscmdBatch, AnotherBatchTakesOverAndTheCallerEnds) {
    TempDir dir;
    // Naming a batch inside a batch hands over control for good: the caller's last line must not
    // run. "OTHER" finds Other.Bat without extension and in another case, %0 gives the name as it
    // was typed, and a quoted parameter is one parameter that keeps its quotes.
    write_batch(dir / "main.bat", {"@echo off", "echo before", "OTHER p1 \"p 2\"", "echo not reached"});
    write_batch(dir / "Other.Bat", {"@echo off", "echo %0 %1 %2"});
    EXPECT_EQ(doscmd({"main.bat"}, dir.path()).out, "before\nOTHER p1 \"p 2\"\n");
}

TEST(DoscmdBatch, BatchFromSlashCStartsWithEchoOn) {
    TempDir dir;
    std::string here = real(dir.path());
    write_batch(dir / "t.bat", {"echo %1"});
    // The /C line itself is not shown, but the first line of the batch is, because echo starts
    // switched on there.
    EXPECT_EQ(command("t.bat x", dir.path()).out, "\n" + here + ">echo x\nx\n");
    // The extension may be left out, and case does not matter: "T" finds t.bat.
    EXPECT_EQ(command("T x", dir.path()).out, "\n" + here + ">echo x\nx\n");
}

// ---------------------------------------------------------------- programs

TEST(DoscmdPrograms, FoundWithoutRegardToCaseInCurrentDirectory) {
    TempDir dir;
    install_probe(dir / "orvpre");
    install_probe(dir / "SYNCEDIT");
    // A search path that leads nowhere leaves the current directory as the only place where the
    // names can be found.
    RunOptions options = with_environment({"PROBE_LOG=" + (dir / "log"), "PATH=/nonexistent"});
    EXPECT_EQ(command("ORVPRE", dir.path(), options).out, "");
    EXPECT_EQ(command("orvpre", dir.path(), options).out, "");
    EXPECT_EQ(command("syncedit", dir.path(), options).out, "");
    auto runs = probe_runs(dir / "log");
    ASSERT_EQ(runs.size(), 3u);
    // An entry starts with the path the program was started by and its working directory; the
    // arguments follow. That path has the spelling on disk, so ORVPRE is started as ./orvpre and
    // syncedit as ./SYNCEDIT.
    EXPECT_EQ(runs[0], (std::vector<std::string>{"./orvpre", real(dir.path())}));
    EXPECT_EQ(runs[1], (std::vector<std::string>{"./orvpre", real(dir.path())}));
    EXPECT_EQ(runs[2], (std::vector<std::string>{"./SYNCEDIT", real(dir.path())}));
}

TEST(DoscmdPrograms, WordsOfTheLineAreTheArgumentsAndNoShellSeesThem) {
    TempDir dir;
    install_probe(dir / "orvpre");
    RunOptions options = with_environment({"PROBE_LOG=" + (dir / "log")});
    // The line is split at blanks only. Quotes keep "b c" together and are removed, "d\e" arrives
    // as d/e, and the characters that a shell would act on become ordinary arguments, so "$(touch
    // y)" is two words.
    command("orvpre a  \"b c\" d\\e $(touch y) `touch z` ; touch w > v", dir.path(), options);
    auto runs = probe_runs(dir / "log");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{"./orvpre", real(dir.path()), "a", "b c", "d/e", "$(touch", "y)",
                                                 "`touch", "z`", ";", "touch", "w", ">", "v"}));
    // These are the files that would appear if a shell had carried out the substitutions, the
    // second command or the redirection.
    for (const char* name : {"y", "z", "w", "v"}) EXPECT_FALSE(harness::exists(dir / name)) << name;
}

TEST(DoscmdPrograms, FoundOnPathAfterCurrentDirectory) {
    TempDir dir;
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "work");
    install_probe(dir / "bin/Tool");
    install_probe(dir / "bin/both");
    install_probe(dir / "work/BOTH");
    // The first entry does not exist and must simply be passed over.
    RunOptions options = with_environment({"PROBE_LOG=" + (dir / "log"), "PATH=/nonexistent:" + (dir / "bin")});
    command("TOOL x", dir / "work", options);
    command("both", dir / "work", options);
    auto runs = probe_runs(dir / "log");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{dir / "bin/Tool", real(dir / "work"), "x"}));
    // The current directory comes before PATH even if only the entry in PATH has the exact
    // spelling: BOTH in work wins over both in bin.
    EXPECT_EQ(runs[1][0], "./BOTH");
}

TEST(DoscmdPrograms, NameWithDirectoryIsLookedForOnlyThere) {
    TempDir dir;
    fs::create_directories(dir / "bin");
    install_probe(dir / "bin/tool");
    install_probe(dir / "other");
    RunOptions options = with_environment({"PROBE_LOG=" + (dir / "log"), "PATH=" + (dir / "bin")});
    EXPECT_EQ(command("BIN\\TOOL", dir.path(), options).out, "");
    // A program called "other" lies in the current directory, but the line names bin, so neither
    // the current directory nor PATH may stand in for it.
    EXPECT_EQ(command("bin\\other", dir.path(), options).out, "Bad command or file name\n");
    EXPECT_EQ(command(dos(dir / "bin/tool") + " y", "/", options).out, "");
    auto runs = probe_runs(dir / "log");
    ASSERT_EQ(runs.size(), 2u);
    // The name already has a directory part, so no "./" is put in front, and BIN\TOOL is started
    // with the spelling on disk.
    EXPECT_EQ(runs[0][0], "bin/tool");
    EXPECT_EQ(runs[1], (std::vector<std::string>{dir / "bin/tool", "/", "y"}));
}

TEST(DoscmdPrograms, FileWithoutProgramHeaderIsNotHandedToAShell) {
    TempDir dir;
    harness::write_file(dir / "script", "touch ran\n");
    // The execute permission is set on purpose, so that the file fails only for want of a program
    // header. The exec functions that search PATH, such as execvp, give such a file to /bin/sh,
    // and its line would then leave the file "ran".
    fs::permissions(dir / "script", fs::perms::owner_all);
    EXPECT_EQ(command("script", dir.path()).out, "Bad command or file name\n");
    EXPECT_FALSE(harness::exists(dir / "ran"));
}

TEST(DoscmdPrograms, ExitStatusIsNotExamined) {
    TempDir dir;
    install_probe(dir / "failer");
    // What the program returned must show up neither in the output nor in doscmd's own status,
    // which the helper checks to be 0.
    EXPECT_EQ(command("failer", dir.path()).out, "");
}

// ---------------------------------------------------------------- pause

TEST(DoscmdPause, TakesOneByteOfInputAndLeavesTheRest) {
    TempDir dir;
    install_probe(dir / "reader");
    write_batch(dir / "t.bat", {"@echo off", "pause", "reader"});
    // The program started after the pause shares the same standard input. pause may therefore read
    // one byte and no more: it takes "x", and "yz" must still be there for the reader. A buffered
    // read would swallow all three.
    RunResult result = doscmd({"t.bat"}, dir.path(), with_environment({"PROBE_LOG=" + (dir / "log")}, "xyz"));
    EXPECT_EQ(result.out, "Press any key to continue . . .\n");
    auto runs = probe_runs(dir / "log");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].back(), "stdin:yz");
}

TEST(DoscmdPause, EndOfInputEndsTheWait) {
    TempDir dir;
    write_batch(dir / "t.bat", {"@echo off", "pause", "echo went on"});
    // No input is given, so pause meets the end of the input at once. It must take that as an
    // answer, or an unattended batch would hang there.
    EXPECT_EQ(doscmd({"t.bat"}, dir.path()).out, "Press any key to continue . . .\nwent on\n");
}

// doscmd on a terminal of its own: `keys` are typed once `prompt` has shown.
struct TerminalRun {
    std::string out;
    // True if doscmd ended by itself; false if it had to be killed after the time was up.
    bool ended = false;
    // The terminal's local modes (c_lflag), where line-wise input and echoing are switched, before
    // and after the run.
    tcflag_t modes_before = 0, modes_after = 0;
};

// forkpty gives the child a new terminal as its input, output and error stream; the parent holds
// the other end, reading what is shown and writing what is typed. This is needed because pause and
// cls have behaviour that shows only on a real terminal, not on the harness's plain input and
// output.
TerminalRun run_on_terminal(const std::vector<std::string>& args, const std::string& prompt, const std::string& keys) {
    TerminalRun run;
    int terminal;
    pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // execv wants pointers to non-const characters but does not change the texts, hence the
        // casts. The strings in args outlive the call, and the list must end in a null pointer.
        std::vector<char*> argv = {const_cast<char*>(DOSCMD_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(DOSCMD_PATH, argv.data());
        // Reached only if execv fails. _exit leaves without running the test program's exit
        // handlers or flushing its buffers a second time in the child.
        _exit(127);
    }
    termios modes;
    tcgetattr(terminal, &modes);
    run.modes_before = modes.c_lflag;
    // With no keys to type, the job counts as done from the start and nothing is written.
    bool typed = keys.empty();
    // At most 100 rounds of up to 100 ms, so a doscmd that waits for more than it was given holds
    // the test up for about ten seconds and not for good.
    for (int waited = 0; waited < 100; ++waited) {
        pollfd fd = {terminal, POLLIN, 0};
        if (poll(&fd, 1, 100) > 0) {
            char chunk[256];
            ssize_t got = read(terminal, chunk, sizeof chunk);
            // On Linux the read fails once no process has the terminal's other side open, so this
            // is the normal end and not an error. The waitpid without WNOHANG then collects the
            // child, which is ending or has ended.
            if (got <= 0) {  // the terminal's last user has closed it
                run.ended = waitpid(pid, nullptr, 0) == pid;
                break;
            }
            run.out.append(chunk, static_cast<std::size_t>(got));
        }
        // Searches everything received so far, because the prompt may arrive split over several
        // reads.
        if (!typed && run.out.find(prompt) != std::string::npos) {
            // The keys count as typed only if all of them were written; otherwise the next round
            // tries again.
            typed = write(terminal, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            run.ended = true;
            break;
        }
    }
    // The parent's end is still open, so the terminal and its modes outlive the child. This must
    // stay before the close.
    tcgetattr(terminal, &modes);
    run.modes_after = modes.c_lflag;
    // Only a child that has not been collected may be killed: after a successful waitpid the
    // number could belong to another process. The second waitpid keeps the killed child from
    // staying behind as a zombie.
    if (!run.ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(terminal);
    return run;
}

TEST(DoscmdTerminal, PauseTakesOneKeyWithoutEnterAndRestoresTheTerminal) {
    TerminalRun run = run_on_terminal({"/C", "pause"}, "continue . . .", "k");
    EXPECT_TRUE(run.ended) << "still waiting after a key: " << harness::visible(run.out);
    // The terminal turns the line feed into CR LF. The typed "k" must not appear, so the key is
    // not echoed either.
    EXPECT_EQ(harness::visible(run.out), harness::visible("Press any key to continue . . .\r\n"));
    // The terminal starts in line mode, where a lone "k" would not be delivered before Enter. That
    // the run ended at all thus means pause had switched the mode, and the next check that it was
    // put back.
    EXPECT_NE(run.modes_before & ICANON, 0u);
    EXPECT_EQ(run.modes_after, run.modes_before);
}

TEST(DoscmdTerminal, ClsClearsTheScreen) {
    TerminalRun run = run_on_terminal({"/C", "cls"}, "", "");
    EXPECT_TRUE(run.ended);
    // Erase the whole screen, then move the cursor to the top left corner. Without a terminal cls
    // prints nothing, as its case among the single lines shows.
    EXPECT_EQ(harness::visible(run.out), harness::visible("\x1b[2J\x1b[H"));
}

// ---------------------------------------------------------------- the system's own batch files

TEST(DoscmdSystemBatch, WrapperRunsTheChainInTheExecDirectory) {
    TempDir dir;
    std::string bbs = real(dir.path());
    for (const char* sub : {"exec", "node1", "editor", "temp"}) fs::create_directories(dir / sub);
    // The stages lie in exec and the editor in a directory of its own, so the run needs both ways
    // of finding a program: the current directory for the stages, PATH for the editor.
    for (const std::string& stage : stage_files::stage_programs()) install_probe(dir / ("exec/" + stage));
    install_probe(dir / "editor/syncedit");
    harness::write_file(dir / "exec/orvwrap.bat", stage_files::expected_wrapper());
    harness::write_file(dir / "node1/chain.txt", "1\r\nSome Caller\r\n");
    harness::write_file(dir / "temp/msgtmp", "editor's file");
    std::string node = bbs + "/node1/";
    RunOptions options = with_environment({"PROBE_LOG=" + (dir / "log"), "PATH=" + (dir / "editor")});

    // Started from "/", so everything depends on the batch's first line changing to exec by way of
    // the node directory in %1. The seventh parameter is the editor's file. The last two are
    // passed in but must not reach the editor.
    RunResult result = doscmd({bbs + "/exec/orvwrap.bat", node, "p2", "p3", "p4", "p5", "p6", bbs + "/temp/msgtmp",
                               "p8", "1"}, "/", options);

    // erase returns the number of entries removed, so this only checks, on a temporary snapshot,
    // that the probes have written a log.
    EXPECT_EQ(harness::snapshot(dir.path()).erase("log"), 1u);
    Snapshot after = harness::snapshot(dir.path());
    after.erase("log");
    // What was installed is taken out, so that the comparison below lists only the message files
    // and what became of them.
    for (const std::string& stage : stage_files::stage_programs()) after.erase("exec/" + stage);
    after.erase("editor/syncedit");
    after.erase("exec/orvwrap.bat");
    // chain.txt is copied and stays in both directories, while msgtmp is moved out of temp. The
    // input.msg in node1 was not set up by the test: its text comes from the probes run as stages
    // and reaches the node through the rename and the final move. No i.msg or input.msg may remain
    // in exec.
    EXPECT_EQ(after, (Snapshot{{"exec/chain.txt", "1\r\nSome Caller\r\n"},
                               {"node1/chain.txt", "1\r\nSome Caller\r\n"},
                               {"node1/msgtmp", "editor's file"},
                               {"node1/input.msg", "Caller's message\r\n\r\n... a tagline\r\n"}}));

    auto runs = probe_runs(dir / "log");
    std::vector<std::vector<std::string>> expected = {
        {bbs + "/editor/syncedit", bbs + "/exec", node, "p2", "p3", "p4", "p5", "p6", bbs + "/temp/msgtmp"}};
    // Comparing whole lists fixes the order as well: the editor first, then the stages in the
    // order of stage_programs(), without arguments and with exec as the working directory.
    for (const std::string& stage : stage_files::stage_programs()) expected.push_back({"./" + stage, bbs + "/exec"});
    EXPECT_EQ(runs, expected);

    // The wrapper runs with echo on, so its lines appear with the parameters filled in. The first
    // prompt is "/", where the run began, and the following ones show exec, which proves that the
    // cd worked. Only the start is compared in full; the rest is checked by counting messages.
    std::string start = "\n/>cd " + node + "..\\exec\n\n" + bbs + "/exec>SYNCEDIT " + node + " p2 p3 p4 p5 p6 " + bbs +
                        "/temp/msgtmp\n\n" + bbs + "/exec>MOVE " + bbs + "/temp/msgtmp " + node + "\n";
    EXPECT_EQ(result.out.substr(0, start.size()), start);
    EXPECT_EQ(count_of(result.out, "Bad command or file name\n"), 3u) << result.out;  // orvpen1, orvpen3, orvpen4
    EXPECT_EQ(count_of(result.out, copied1), 2u) << result.out;
    EXPECT_EQ(count_of(result.out, "File not found\n"), 1u) << result.out;  // the last line finds nothing left
    EXPECT_NE(result.out.find(bbs + "/exec>rename i.msg input.msg\n"), std::string::npos) << result.out;
}

TEST(DoscmdSystemBatch, InstallScriptCopiesEverythingIntoExec) {
    TempDir dir;
    for (const char* sub : {"install", "SBBS/exec"}) fs::create_directories(dir / sub);
    std::string bbs = dos(real(dir / "SBBS"));
    std::vector<std::string> programs = stage_files::stage_programs();
    programs.insert(programs.end(), {"orvinst", "orvaux"});
    for (const std::string& program : programs) install_probe(dir / ("install/" + program));
    // Has the same stem as the program orvaux, yet it must not be found in exec at the end.
    harness::write_file(dir / "install/orvaux.exe", "the tool's copy");
    harness::write_file(dir / "install/orvand.cfg", "C:\\SBBS\\SIGS\r\nreserved\r\nC:\\SBBS\r\n250 - Not NEGOTABLE\r\n");
    harness::write_file(dir / "install/orvwrap.bat", stage_files::expected_wrapper());
    // The script is made for the target's path in DOS form, so its lines carry backslashes that
    // doscmd has to turn into host paths.
    harness::write_file(dir / "install/install.bat", stage_files::expected_install_block(bbs, true));
    // Taken before the run, so that the expected contents of exec come from what was really there.
    // The log is written outside the install directory and does not disturb it.
    Snapshot installed = harness::snapshot(dir / "install");

    // No input is given, so the pause at the end of the script meets the end of input and does not
    // hold up the test.
    RunResult result = doscmd({"install.bat"}, dir / "install", with_environment({"PROBE_LOG=" + (dir / "log")}));

    Snapshot expected = installed;
    expected.erase("orvaux.exe");
    EXPECT_EQ(harness::snapshot(dir / "SBBS/exec"), expected);
    EXPECT_EQ(fs::status(dir / "SBBS/exec/orvpre").permissions(), fs::status(dir / "install/orvpre").permissions());
    auto runs = probe_runs(dir / "log");
    ASSERT_EQ(runs.size(), 1u);
    // orvaux is the only program that the script starts. It runs in the install directory and
    // receives the target as a host path, although the script was made with the DOS form.
    EXPECT_EQ(runs[0], (std::vector<std::string>{"./orvaux", real(dir / "install"), real(dir / "SBBS") + "/exec", "-o"}));
    EXPECT_EQ(count_of(result.out, "        12 file(s) copied\n"), 1u) << result.out;
    std::string end = "\n" + real(dir / "install") + ">echo off\nInstallation is complete!\nPress any key to continue . . .\n";
    // Guards the subtraction below: with output shorter than the expected end, the unsigned
    // difference would wrap round and substr would throw instead of giving a readable failure.
    ASSERT_GE(result.out.size(), end.size());
    // The tail shows that echo stays on up to the "echo off" line, which is itself still shown,
    // and that the closing message and the pause follow without their command lines.
    EXPECT_EQ(result.out.substr(result.out.size() - end.size()), end);
}

}  // namespace
