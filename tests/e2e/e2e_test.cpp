// The whole road: install once, then callers' messages through orvwrap.bat,
// checked byte for byte in the caller's node directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/sample_bbs.h"

using harness::read_file;
using harness::TempDir;
using harness::visible;
using sample_bbs::expect_body_and_tagline;
using sample_bbs::sample;
using sample_bbs::sample_path;

namespace {

// Runs the sample BBS driver for the host under test; a failed run fails the test.
harness::RunResult run_sample_bbs(const std::vector<std::string>& args) {
    harness::RunResult result = sample_bbs::run(args);
    // A nonzero exit is recorded without ending the test, so the result is still returned and the
    // caller's later checks run as well.
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    return result;
}

// googletest builds a new fixture for each test, so every test starts from its own directory and
// its own install, and may delete or change installed files freely.
class EndToEnd : public testing::Test {
protected:
    void SetUp() override { install = run_sample_bbs({"install", dir.path()}); }

    // Returns what the caller finds in the node's directory after one run of the driver: node 2 is
    // read from sbbs/node2/input.msg. A missing file fails the test and gives an empty string.
    std::string message_of(int node, const std::string& user, const std::string& text_file) {
        run_sample_bbs({"message", dir.path(), std::to_string(node), user, text_file});
        std::string path = dir / ("sbbs/node" + std::to_string(node) + "/input.msg");
        EXPECT_TRUE(harness::exists(path)) << "no message handed back to node " << node;
        // EXPECT_TRUE does not stop the function, so the file's existence is tested again before
        // it is read.
        return harness::exists(path) ? read_file(path) : "";
    }

    // The exec directory is the same one whatever the node, so a work file left there could end up
    // in the next caller's message.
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

// Ada goes first because she has both signatures and Bob only the plain one: anything left over
// from her run would show up as extra text in his.
TEST_F(EndToEnd, TwoCallersOnTwoNodesOneAfterTheOther) {
    std::string ada = message_of(1, "Ada Lovell", sample_path("message-ada.txt"));
    expect_exec_holds_no_message();
    std::string bob = message_of(2, "Bob Marten", sample_path("message-bob.txt"));
    expect_exec_holds_no_message();

    expect_body_and_tagline(ada, sample("message-ada.txt") + sample("sigs/Ada Lovell.ans") + sample("sigs/Ada Lovell"),
                            "Ada: message, .ans signature, plain signature");
    expect_body_and_tagline(bob, sample("message-bob.txt") + sample("sigs/Bob Marten"),
                            "Bob: message and plain signature, nothing of Ada's chain");
}

TEST_F(EndToEnd, CallerWithoutSignatureFiles) {
    // The text is Bob's but the caller is Carol, so Bob's signature must not appear.
    std::string message = message_of(1, "Carol Nobody", sample_path("message-bob.txt"));
    expect_body_and_tagline(message, sample("message-bob.txt"), "no signatures");
}

TEST_F(EndToEnd, MissingTaglineFileLeavesTheTaglineOut) {
    // This has to follow the install in SetUp, which puts the tagline file there.
    std::remove((dir / "sbbs/exec/taglines.orv").c_str());
    std::string message = message_of(1, "Ada Lovell", sample_path("message-ada.txt"));
    EXPECT_EQ(visible(message),
              visible(sample("message-ada.txt") + sample("sigs/Ada Lovell.ans") + sample("sigs/Ada Lovell")));
}

TEST_F(EndToEnd, CallerNameCannotLeaveTheSignatureDirectory) {
    // sigs and install lie side by side, so either name, joined to sigs as it stands, would lead
    // to install/orvand.cfg. Both kinds of separator are tried.
    for (const char* name : {"..\\install\\orvand.cfg", "../install/orvand.cfg"}) {
        std::string message = message_of(1, name, sample_path("message-ada.txt"));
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
