// Line read: the line ends, NUL bytes, Ctrl-Z, long lines and block edges.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/trapped.h"

using harness::TempDir;
using harness::visible;

namespace {

struct ReadOutcome {
    std::vector<std::string> lines;
    std::string failure;  // why the line read after the last one failed
};

// Reads a file of `bytes` line by line until line read fails.
ReadOutcome read_all_lines(const std::string& bytes) {
    TempDir dir;
    std::string path = dir / "in.txt";
    harness::write_file(path, bytes);
    ReadOutcome outcome;
    // The loop has no exit of its own: the failure raised by the last read leaves it, and
    // run_trapped turns that into a cause. Lines stored before then survive because the lambda
    // works on outcome by reference.
    Trapped trapped = run_trapped([&] {
        TextInput& input = open_for_reading(path.c_str());
        for (;;) outcome.lines.emplace_back(read_line(input));
    });
    outcome.failure = trapped.cause;
    return outcome;
}

// Brackets keep line borders and empty lines apart in a failure message: two empty lines give
// "[][]", no lines give an empty string.
std::string shown(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) {
        all += '[';
        all += visible(line);
        all += ']';
    }
    return all;
}

struct LineCase {
    const char* title;
    std::string bytes;
    std::vector<std::string> lines;
};

// Kept as a string to be added with +, because a hex escape takes every hex digit that follows:
// "\x1aabc" would not be Ctrl-Z and then "abc".
const std::string Z(1, '\x1a');
// Built by count, since a string made from the literal "\0" stops at the NUL and is empty. Both
// constants must stand above line_cases, whose initialisers use them in order of definition.
const std::string NUL(1, '\0');

// A CR ends a line and takes a directly following LF with it. An LF with no such CR before it is
// an ordinary byte and also protects one CR after it. In "a\n\r\rb" the LF and first CR stay, the
// second CR ends the line "a\n\r", and "b" starts the next. NUL bytes vanish before these rules
// apply, so CR NUL LF still counts as one line end.
const LineCase line_cases[] = {
    {"three CR LF lines", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
    {"last line without a line end", "abc", {"abc"}},
    {"no bytes", "", {}},
    {"Ctrl-Z first", Z + "abc\r\n", {}},
    {"only NUL bytes", NUL + NUL, {}},
    {"CR alone ends a line", "ab\rcd\r\n", {"ab", "cd"}},
    {"CR CR LF is two empty lines", "\r\r\n", {"", ""}},
    {"bare LFs stay inside one line", "a\nb\n", {"a\nb\n"}},
    {"a CR right after a bare LF belongs to the line", "a\n\rb\r\n", {"a\n\rb"}},
    {"only one CR after a bare LF belongs to the line", "a\n\r\rb\r\n", {"a\n\r", "b"}},
    {"an LF after a kept CR is ordinary", "a\n\r\nb\r\n", {"a\n\r\nb"}},
    {"a line may begin with a bare LF", "\nx\r\n", {"\nx"}},
    {"NUL bytes are dropped", "a" + NUL + "b\r\n", {"ab"}},
    {"a NUL between CR and LF changes nothing", "a\r" + NUL + "\nb\r\n", {"a", "b"}},
    {"a NUL between a bare LF and CR changes nothing", "a\n" + NUL + "\rb\r\n", {"a\n\rb"}},
    {"Ctrl-Z ends the text mid-line", "abc" + Z + "def\r\n", {"abc"}},
    {"Ctrl-Z after a line end", "abc\r\n" + Z + "def\r\n", {"abc"}},
    {"empty lines in place", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
    {"blanks and case kept", "  Mixed Case  \r\n", {"  Mixed Case  "}},
    {"CR at the end of the text", "a\r", {"a"}},
    {"control bytes other than the four pass", "\x01N\x1b[0m\x7f\xff\r\n", {"\x01N\x1b[0m\x7f\xff"}},
};

TEST(LineRead, FollowsTheLineRules) {
    for (const LineCase& c : line_cases) {
        ReadOutcome outcome = read_all_lines(c.bytes);
        EXPECT_EQ(shown(outcome.lines), shown(c.lines)) << c.title;
        // Checking the cause as well keeps a read that broke off for another reason from passing
        // just because its lines match so far.
        EXPECT_EQ(outcome.failure, "end of text") << c.title;
    }
}

TEST(LineRead, LineEndsAcrossBlockEdges) {
    // The CR is the last byte of the first 512-byte block, its LF the first
    // of the next; likewise a bare LF and the CR after it.
    std::string first(511, 'a');
    // A reader that forgot the CR at the block edge would return "\nnext" as the second line.
    ReadOutcome split_crlf = read_all_lines(first + "\r\nnext\r\n");
    EXPECT_EQ(shown(split_crlf.lines), shown({first, "next"}));

    // Here the LF is byte 512 and the CR opens the next block. Were the LF forgotten, that CR
    // would end the line and "b" would come out separately.
    ReadOutcome split_lfcr = read_all_lines(first + "\n\rb\r\n");
    EXPECT_EQ(shown(split_lfcr.lines), shown({first + "\n\rb"}));

    // The b's fill the first block exactly, so Ctrl-Z is the first byte of the second and must end
    // the text before "more".
    ReadOutcome ctrl_z_at_edge = read_all_lines(std::string(512, 'b') + Z + "more");
    EXPECT_EQ(ctrl_z_at_edge.lines, std::vector<std::string>{std::string(512, 'b')});
}

TEST(LineRead, HoldsLinesUpTo32767Bytes) {
    std::string thousand(1000, 'x');
    EXPECT_EQ(read_all_lines(thousand + "\r\n").lines, std::vector<std::string>{thousand});

    std::string longest(32767, 'y');
    // The longest line allowed must also leave the reader in step, which the "z" after it shows.
    ReadOutcome fits = read_all_lines(longest + "\r\nz\r\n");
    EXPECT_EQ(fits.lines, (std::vector<std::string>{longest, "z"}));

    // NUL bytes do not count: they are never part of the line.
    ReadOutcome with_nul = read_all_lines(longest + NUL + "\r\n");
    EXPECT_EQ(with_nul.lines, std::vector<std::string>{longest});

    // One byte over the limit fails the read instead of returning a shortened or split line. The
    // earlier "ok" is still delivered.
    ReadOutcome too_long = read_all_lines("ok\r\n" + std::string(32768, 'y') + "\r\n");
    EXPECT_EQ(too_long.lines, std::vector<std::string>{"ok"});
    EXPECT_EQ(too_long.failure, "line too long");
}

TEST(LineRead, NothingAfterCtrlZIsReadAgain) {
    ReadOutcome outcome = read_all_lines("a\r\n" + Z + "b\r\nc\r\n");
    EXPECT_EQ(outcome.lines, std::vector<std::string>{"a"});
}

TEST(OpeningForReading, RefusesWhatIsNoFile) {
    TempDir dir;
    harness::write_file(dir / "plain", "x\r\n");
    // The set-up calls are asserted because a missing folder, fifo or link would make its row test
    // a nonexistent file instead.
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    // The refusal has to judge what the link leads to, not the link itself.
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero").c_str()), 0);
    struct Case {
        std::string name;
        const char* cause;
    } cases[] = {
        {dir / "missing", "file not found"},
        {dir / "nodir/x", "file not found"},
        {dir / "folder", "not a regular file"},
        {dir / "fifo", "not a regular file"},  // would hang a blocking open
        {dir / "zero", "not a regular file"},  // would never end
        {"/dev/null", "not a regular file"},
    };
    for (const Case& c : cases) {
        Trapped trapped = run_trapped([&] { open_for_reading(c.name.c_str()); });
        EXPECT_EQ(trapped.cause, c.cause) << c.name;
        // The failure carries the path just as the caller passed it.
        EXPECT_EQ(trapped.what, c.name);
    }
    // An empty cause means nothing failed. This ordinary file shows that the refusals above depend
    // on the kind of file.
    EXPECT_EQ(run_trapped([&] { open_for_reading((dir / "plain").c_str()); }).cause, "");
}

TEST(OpeningForReading, BackslashSeparatesPaths) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "sigs").c_str(), 0755), 0);
    harness::write_file(dir / "sigs/Bob.ans", "sig\r\n");
    // The temporary directory's path keeps its forward slashes, so both separators occur in one
    // name.
    std::string dos_name = dir.path() + "\\sigs\\Bob.ans";
    std::string line;
    Trapped trapped = run_trapped([&] { line = read_line(open_for_reading(dos_name.c_str())); });
    EXPECT_EQ(trapped.cause, "");
    EXPECT_EQ(line, "sig");
}

}  // namespace
