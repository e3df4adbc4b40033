// The signature door's rules, linked in: what of a caller's typed text a
// signature keeps, its limits, and which name the door writes for a caller.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/harness.h"
#include "tools/signature_files.h"

namespace {

const std::string A = "\x01", heart = "\x03", ESC = "\x1b";

// The colour rules are colours::cleaned's (tests/unit/colour_codes_test.cpp);
// the door adds the stages' end of text and a line end after the last line.
TEST(SignatureText, IsTheCleanedTextAsTheStagesReadIt) {
    using colours::Language;
    struct Case {
        const char* what;
        std::string typed;
        Language language;
        std::string kept;
    } cases[] = {
        {"lines end in CR LF, the last one too", "one\ntwo\r\nthree", Language::ctrl_a, "one\r\ntwo\r\nthree\r\n"},
        {"empty lines stay", "a\r\n\r\nb\r\n", Language::ctrl_a, "a\r\n\r\nb\r\n"},
        {"Ctrl-A codes on Synchronet", A + "HBob" + A + "N", Language::ctrl_a, A + "HBob" + A + "N\r\n"},
        {"heart and pipe codes on WWIV, a Ctrl-A gone", heart + "5Bob |12x" + A + "H", Language::wwiv,
         heart + "5Bob |12xH\r\n"},
        {"an escape sequence goes whole", "a" + ESC + "[2J" + ESC + "[1;31mb", Language::ctrl_a, "ab\r\n"},
        {"the text ends at a Ctrl-Z", "kept\r\n\x1a" "dropped", Language::ctrl_a, "kept\r\n"},
        {"a Ctrl-Z ends the last line", "kept\x1a", Language::ctrl_a, "kept\r\n"},
        {"nothing typed", "", Language::ctrl_a, ""},
        {"nothing but controls", ESC + "[2J\x07", Language::ctrl_a, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(harness::visible(signature_text(c.typed, c.language)), harness::visible(c.kept)) << c.what;
}

TEST(SignatureLimits, CountLinesAndBytesOfTheKeptText) {
    SignatureLimits limits{2, 10};
    EXPECT_EQ(over_limits("a\r\nb\r\n", limits), "");
    EXPECT_EQ(over_limits("a\r\nb\r\nc\r\n", limits), "3 lines, more than the 2 allowed");
    EXPECT_EQ(over_limits("abcdefgh\r\n", limits), "");
    EXPECT_EQ(over_limits("abcdefghi\r\n", limits), "11 bytes, more than the 10 allowed");
}

TEST(SignaturePath, IsTheStageNameOrNone) {
    struct Case {
        std::string user;
        std::string colour, plain;  // host paths; empty: refused
    } cases[] = {
        {"Bob Marten", "sigs/Bob Marten.ans", "sigs/Bob Marten"},
        {"x.ans", "sigs/x.ans.ans", ""},
        {"X.Ans", "sigs/X.Ans.ans", ""},
        {"", "", ""},
        {"..", "", ""},
        {"../cfg", "", ""},
        {"..\\orvand.cfg", "", ""},
        {"C:bob", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(signature_path("sigs", c.user, signature_kinds[0]), c.colour) << c.user;
        EXPECT_EQ(signature_path("sigs", c.user, signature_kinds[1]), c.plain) << c.user;
    }
}

// Putting a signature in place and taking it away touch a regular file
// only: a link stays a link, and what it points at stays as it was.
TEST(SignatureReplace, WritesAndRemovesRegularFilesOnly) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        void (*make)(const std::string& target, const std::string& victim);
        bool taken;
    } cases[] = {
        {"nothing there", [](const std::string&, const std::string&) {}, true},
        {"a regular file", [](const std::string& t, const std::string&) { harness::write_file(t, "old"); }, true},
        {"a link to a file", [](const std::string& t, const std::string& v) { fs::create_symlink(v, t); }, false},
        {"a link to nothing", [](const std::string& t, const std::string& v) { fs::create_symlink(v + "x", t); },
         false},
        {"a folder", [](const std::string& t, const std::string&) { fs::create_directory(t); }, false},
        {"a pipe", [](const std::string& t, const std::string&) { mkfifo(t.c_str(), 0600); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness::TempDir dir;
        const std::string target = dir / "Bob.ans", victim = dir / "victim";
        harness::write_file(victim, "not Bob's");
        c.make(target, victim);
        fs::file_type type = fs::symlink_status(target).type();
        WorkFolder work(dir / "work");
        ASSERT_NE(work.path(), "") << work.why_not();
        EXPECT_EQ(replace_signature(target, "new\r\n", work.path()).empty(), c.taken);
        EXPECT_EQ(harness::read_file(victim), "not Bob's");
        if (c.taken) {
            EXPECT_EQ(harness::read_file(target), "new\r\n");
        } else {
            EXPECT_EQ(fs::symlink_status(target).type(), type);
        }
        EXPECT_EQ(remove_signature(target).empty(), c.taken);
        EXPECT_EQ(fs::symlink_status(target).type(), c.taken ? fs::file_type::not_found : type);
        EXPECT_FALSE(fs::exists(victim + "x"));
    }
}

// A stage that has the old signature open while the caller saves (on
// another node) reads the old one whole: the new file takes the name in one
// step instead of being written into the old.
TEST(SignatureReplace, LeavesAnOpenOldSignatureWhole) {
    harness::TempDir dir;
    const std::string target = dir / "Bob.ans";
    harness::write_file(target, "old\r\n");
    std::ifstream reading(target, std::ios::binary);
    WorkFolder work(dir / "work");
    EXPECT_EQ(replace_signature(target, "new\r\n", work.path()), "");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reading), {}), "old\r\n");
    EXPECT_EQ(harness::read_file(target), "new\r\n");
}

}  // namespace
