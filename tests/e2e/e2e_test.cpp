// The whole road: install once, then callers' messages through orvwrap.bat,
// checked byte for byte in the caller's node directory.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/harness.h"

using harness::read_file;
using harness::TempDir;
using harness::visible;

namespace {

const std::string source_dir = ORV_SOURCE_DIR;
const std::string header = "\x01N---\x01R\x01HORVD v1.1 \x01N\x01R* \x01N\x01R\x01h";

std::string sample(const std::string& name) { return read_file(source_dir + "/samples/" + name); }

// Runs the sample BBS driver for the host under test.
harness::RunResult sample_bbs(std::vector<std::string> args) {
    std::vector<std::string> argv = {source_dir + "/scripts/sample-bbs"};
    if (harness::testing_win32_build()) argv.push_back("--wine");
    argv.insert(argv.end(), args.begin(), args.end());
    harness::RunOptions options;
    options.timeout_seconds = 180;
    options.environment = {"ORV_BIN_DIR=" ORV_NATIVE_BIN_DIR_FOR_TESTS};
    if (harness::testing_win32_build()) {
        std::vector<std::string> wine = harness::wine_environment();
        options.environment.insert(options.environment.end(), wine.begin(), wine.end());
        options.environment.push_back("ORV_WIN32_BIN_DIR=" + harness::win32_bin_dir());
    }
    harness::RunResult result = harness::run(argv, options);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    return result;
}

// The first 250 lines of the tagline file, the only ones a draw can name.
std::set<std::string> drawable_taglines() {
    std::set<std::string> lines;
    std::string text = sample("taglines.orv");
    std::size_t start = 0;
    for (int n = 0; n < 250 && start < text.size(); ++n) {
        std::size_t end = text.find("\r\n", start);
        lines.insert(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Checks that `message` is `expected_body` followed by one tagline block
// with a drawable tagline, or by nothing (a draw of 0, one run in 500).
void expect_body_and_tagline(const std::string& message, const std::string& expected_body, const std::string& title) {
    ASSERT_GE(message.size(), expected_body.size()) << title << ": " << visible(message);
    EXPECT_EQ(visible(message.substr(0, expected_body.size())), visible(expected_body)) << title;
    std::string block = message.substr(expected_body.size());
    if (block.empty()) return;
    ASSERT_EQ(block.substr(0, 2 + header.size()), "\r\n" + header) << title << ": " << visible(block);
    ASSERT_EQ(block.substr(block.size() - 2), "\r\n") << title;
    std::string tagline = block.substr(2 + header.size(), block.size() - 4 - header.size());
    EXPECT_EQ(drawable_taglines().count(tagline), 1u) << title << ": " << visible(tagline);
}

class EndToEnd : public testing::Test {
protected:
    void SetUp() override { install = sample_bbs({"install", dir.path()}); }

    std::string message_of(int node, const std::string& user, const std::string& text_file) {
        sample_bbs({"message", dir.path(), std::to_string(node), user, text_file});
        std::string path = dir / ("sbbs/node" + std::to_string(node) + "/input.msg");
        EXPECT_TRUE(harness::exists(path)) << "no message handed back to node " << node;
        return harness::exists(path) ? read_file(path) : "";
    }

    void expect_exec_holds_no_message() {
        EXPECT_FALSE(harness::exists(dir / "sbbs/exec/i.msg"));
        EXPECT_FALSE(harness::exists(dir / "sbbs/exec/input.msg"));
    }

    TempDir dir;
    harness::RunResult install;
};

TEST_F(EndToEnd, InstallsIntoTheExecDirectory) {
    for (const char* file : {"orvand.cfg", "orvwrap.bat", "install.bat", "taglines.orv"})
        EXPECT_TRUE(harness::exists(dir / (std::string("sbbs/exec/") + file))) << file;
    EXPECT_TRUE(harness::exists(dir / "sigs")) << "the installer had the signature directory made";
    EXPECT_EQ(read_file(dir / "sbbs/exec/orvwrap.bat"), read_file(dir / "install/orvwrap.bat"));
}

TEST_F(EndToEnd, TwoCallersOnTwoNodesOneAfterTheOther) {
    std::string ada = message_of(1, "Ada Lovell", source_dir + "/samples/message-ada.txt");
    expect_exec_holds_no_message();
    std::string bob = message_of(2, "Bob Marten", source_dir + "/samples/message-bob.txt");
    expect_exec_holds_no_message();

    expect_body_and_tagline(ada, sample("message-ada.txt") + sample("sigs/Ada Lovell.ans") + sample("sigs/Ada Lovell"),
                            "Ada: message, .ans signature, plain signature");
    expect_body_and_tagline(bob, sample("message-bob.txt") + sample("sigs/Bob Marten"),
                            "Bob: message and plain signature, nothing of Ada's chain");
}

TEST_F(EndToEnd, CallerWithoutSignatureFiles) {
    std::string message = message_of(1, "Carol Nobody", source_dir + "/samples/message-bob.txt");
    expect_body_and_tagline(message, sample("message-bob.txt"), "no signatures");
}

TEST_F(EndToEnd, MissingTaglineFileLeavesTheTaglineOut) {
    std::remove((dir / "sbbs/exec/taglines.orv").c_str());
    std::string message = message_of(1, "Ada Lovell", source_dir + "/samples/message-ada.txt");
    EXPECT_EQ(visible(message),
              visible(sample("message-ada.txt") + sample("sigs/Ada Lovell.ans") + sample("sigs/Ada Lovell")));
}

TEST_F(EndToEnd, CallerNameCannotLeaveTheSignatureDirectory) {
    for (const char* name : {"..\\install\\orvand.cfg", "../install/orvand.cfg"}) {
        std::string message = message_of(1, name, source_dir + "/samples/message-ada.txt");
        expect_body_and_tagline(message, sample("message-ada.txt"), name);
    }
}

TEST_F(EndToEnd, AbortedEditorStillHandsBackSignaturesAndTagline) {
    // Known limit: with no message from the editor, orvtouch still makes a
    // work file, and the caller's signatures and a tagline come back alone.
    std::string message = message_of(1, "Ada Lovell", "-");
    expect_body_and_tagline(message, sample("sigs/Ada Lovell.ans") + sample("sigs/Ada Lovell"), "aborted editor");
}

}  // namespace
