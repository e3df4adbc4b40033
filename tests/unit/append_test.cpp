// Opening for appending and line write: the appending position, CR LF after
// every line, the 512-byte buffer and the read-only mark.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/trapped.h"

using harness::read_file;
using harness::TempDir;
using harness::visible;
using harness::write_file;

namespace {

// A separate string rather than an escape inside the literals, because in "\x1acd" the letters c
// and d would be read as more hex digits.
const std::string Z(1, '\x1a');

struct AppendCase {
    const char* title;
    // Tells a missing file from an empty one; when false, the before text is not written.
    bool file_exists;
    std::string before;
    std::vector<std::string> lines;
    std::string after;
};

// The boundary rows use files of 200 bytes, whose last 128 bytes start at offset 72. A Ctrl-Z at
// offset 72 therefore ends the text, while one at 71 or 10 is kept as data. The row with two of
// them is just 106 bytes long, so the whole file is searched and the one at offset 100 wins.
const AppendCase append_cases[] = {
    {"a missing file is created empty", false, "", {}, ""},
    {"an empty line is CR LF alone", false, "", {""}, "\r\n"},
    {"one letter", false, "", {"x"}, "x\r\n"},
    {"control bytes are written as they are", false, "", {"a\nb\r\x01N"}, "a\nb\r\x01N\r\n"},
    {"after the text of a file", true, "old\r\n", {"new"}, "old\r\nnew\r\n"},
    {"in place of a last Ctrl-Z", true, "ABC" + Z, {"x"}, "ABCx\r\n"},
    {"a Ctrl-Z outside the last 128 bytes stays",
     true, std::string(10, 'a') + Z + std::string(189, 'b'), {"x"},
     std::string(10, 'a') + Z + std::string(189, 'b') + "x\r\n"},
    {"the first Ctrl-Z of the last 128 bytes",
     true, std::string(100, 'a') + Z + "cd" + Z + "ef", {"x"}, std::string(100, 'a') + "x\r\n"},
    {"a Ctrl-Z exactly 128 bytes from the end counts",
     true, std::string(72, 'a') + Z + std::string(127, 'b'), {"x"}, std::string(72, 'a') + "x\r\n"},
    {"a Ctrl-Z 129 bytes from the end does not",
     true, std::string(71, 'a') + Z + std::string(128, 'b'), {"x"},
     std::string(71, 'a') + Z + std::string(128, 'b') + "x\r\n"},
    {"a file that is one Ctrl-Z", true, Z, {"x"}, "x\r\n"},
    {"opened and closed without a line keeps every byte", true, "AB" + Z + "CD", {}, "AB" + Z + "CD"},
    {"a long line is written whole", false, "", {std::string(1500, 'q')}, std::string(1500, 'q') + "\r\n"},
};

TEST(OpeningForAppending, AppendsAtTheAppendingPosition) {
    for (const AppendCase& c : append_cases) {
        TempDir dir;
        std::string path = dir / "i.msg";
        if (c.file_exists) write_file(path, c.before);
        // The file is compared after run_trapped has returned, because short lines stay in the
        // buffer until the end of the program that it runs.
        Trapped trapped = run_trapped([&] {
            TextOutput& output = open_for_appending(path.c_str());
            for (const auto& line : c.lines) write_line(output, line);
        });
        EXPECT_EQ(trapped.cause, "") << c.title;
        ASSERT_TRUE(harness::exists(path)) << c.title;
        EXPECT_EQ(visible(read_file(path)), visible(c.after)) << c.title;
    }
}

TEST(LineWrite, GoesOutInBlocksOf512Bytes) {
    TempDir dir;
    std::string path = dir / "i.msg";
    std::vector<std::size_t> sizes;
    run_trapped([&] {
        TextOutput& output = open_for_appending(path.c_str());
        write_line(output, std::string(300, 'a'));  // 302 bytes held
        sizes.push_back(read_file(path).size());
        write_line(output, std::string(300, 'b'));  // 604: one block out, one line in two pieces
        sizes.push_back(read_file(path).size());
        write_line(output, std::string(1200, 'c'));  // 1806: three blocks out
        sizes.push_back(read_file(path).size());
    });
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 512, 1536}));
    EXPECT_EQ(read_file(path), std::string(300, 'a') + "\r\n" + std::string(300, 'b') + "\r\n" +
                                   std::string(1200, 'c') + "\r\n");
}

TEST(LineWrite, DropsBytesAfterTheCtrlZOnlyWhenALineIsWritten) {
    TempDir dir;
    std::string path = dir / "i.msg";
    write_file(path, "text\r\n" + Z + "stale bytes");
    std::size_t size_before_line = 0;
    run_trapped([&] {
        TextOutput& output = open_for_appending(path.c_str());
        // Taken between opening and the first line: still all 18 bytes (6 of text, the Ctrl-Z and
        // 11 stale ones), so opening alone must not shorten the file.
        size_before_line = read_file(path).size();
        write_line(output, "new");
    });
    EXPECT_EQ(size_before_line, 18u);
    EXPECT_EQ(read_file(path), "text\r\nnew\r\n");
}

TEST(OpeningForAppending, RefusesReadOnlyFilesWhoeverRuns) {
    TempDir dir;
    std::string path = dir / "i.msg";
    write_file(path, "kept\r\n");
    // Root may open a file for writing whatever its mode, so the refusal has to come from looking
    // at the permission bits, not from a failed open.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    Trapped trapped = run_trapped([&] { write_line(open_for_appending(path.c_str()), "x"); });
    EXPECT_EQ(trapped.cause, "access denied");
    EXPECT_EQ(read_file(path), "kept\r\n");

    // Any write permission bit is enough to leave the mark off.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(run_trapped([&] { write_line(open_for_appending(path.c_str()), "x"); }).cause, "");
    EXPECT_EQ(read_file(path), "kept\r\nx\r\n");
}

TEST(OpeningForAppending, CreatesNothingThroughALinkThatLeadsNowhere) {
    TempDir dir;
    std::string path = dir / "i.msg";
    // The link's target is relative to the link's own directory. An open that creates missing
    // files would follow the link and make gone.msg there, which is why its absence is checked
    // below.
    ASSERT_EQ(symlink("gone.msg", path.c_str()), 0);
    EXPECT_EQ(run_trapped([&] { open_for_appending(path.c_str()); }).cause, "file not found");
    EXPECT_FALSE(harness::exists(dir / "gone.msg"));
}

TEST(OpeningForAppending, FailsInAMissingDirectoryWithoutCreatingAnything) {
    TempDir dir;
    std::string path = dir / "nodir/i.msg";
    // The cause is the same as for the dangling link.
    EXPECT_EQ(run_trapped([&] { open_for_appending(path.c_str()); }).cause, "file not found");
    EXPECT_FALSE(harness::exists(dir / "nodir"));
}

TEST(EndOfProgram, ReportsABufferThatCannotBeWrittenOut) {
    // /dev/full takes the opening but refuses every write.
    testing::internal::CaptureStdout();
    // "lost" and its CR LF are 6 bytes, far below a block, so write_line itself succeeds. The
    // write fails after the program's own code has finished, which is why the cause stays empty
    // and the error appears as a notice on standard output.
    Trapped trapped = run_trapped([&] { write_line(open_for_appending("/dev/full"), "lost"); });
    std::string notice = testing::internal::GetCapturedStdout();
    EXPECT_EQ(trapped.cause, "");
    EXPECT_EQ(notice, "Error writing /dev/full: disk full\r\n");
}

TEST(LineWrite, AFailedBlockIsNotWrittenAgain) {
    testing::internal::CaptureStdout();
    // These 602 bytes fill a block, so the write fails inside write_line and, unlike in the test
    // above, becomes the cause of the stop.
    Trapped trapped = run_trapped([&] { write_line(open_for_appending("/dev/full"), std::string(600, 'x')); });
    EXPECT_EQ(trapped.cause, "disk full");
    // The end of program does not report the file whose block already failed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
