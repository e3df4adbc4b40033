// The node runner on an installed sample BBS: the editor first, the chain in
// the node's own stage directory only when the caller saved, the finished
// message in place of the message file, the caller's text kept whenever the
// chain cannot run, and no two nodes ever meeting.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/glue/node_runner.h"
#include "tests/support/harness.h"
#include "tests/support/sample_bbs.h"

using harness::exists;
using harness::read_file;
using harness::TempDir;
using harness::visible;
using harness::write_file;
using sample_bbs::expect_body_and_tagline;
using sample_bbs::sample;
using sample_bbs::sample_path;

namespace {

namespace fs = std::filesystem;
using namespace node_runner;

TEST_F(NodeRunner, CallersGetTheirTextSignaturesAndOneTagline) {
    struct Case {
        const char* title;
        std::string user, typed, expected_body;
    } cases[] = {
        {"both signatures, the name in the BBS's capitals", "ADA LOVELL", sample_path(ada_body), ada_finished_body()},
        {"the name as the caller spelt it", "Ada Lovell", sample_path(ada_body), ada_finished_body()},
        {"a caller with no signature files", "CAROL NOBODY", sample_path("message-bob.txt"), sample("message-bob.txt")},
    };
    for (const Case& c : cases) {
        std::string folder = node_folder(1, c.user);
        harness::RunResult run = post(1, folder, c.typed);
        EXPECT_EQ(run.status, 0) << c.title;
        EXPECT_EQ(run.out + run.err, "") << c.title << ": reached the caller's terminal";
        expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), c.expected_body, c.title);
        EXPECT_EQ(last_log_line(1).substr(20), "node 1: the chain ran; the finished message is posted") << c.title;
    }
}

TEST_F(NodeRunner, AUnixDropFileAndMessageBecomeDosText) {
    // WWIV's chain.txt: bare LF line ends but for one line that ends CR LF;
    // an editor on Linux writes bare LF.
    std::string folder = node_folder(1, "");
    write_file(folder + "/chain.txt", "7\nADA LOVELL\nADA LOVELL\r\n\n");
    write_file(dir / "typed.txt", "Hi all,\n\nAda\n");
    post(1, folder, dir / "typed.txt");
    expect_body_and_tagline(read_file(folder + "/INPUT.MSG"),
                            "Hi all,\r\n\r\nAda\r\n" + sample("sigs/Ada Lovell.ans") + sample("sigs/Ada Lovell"), "LF text");
    EXPECT_EQ(read_file(dir / "bbs/node1/INPUT.MSG").find("\r\r"), std::string::npos);
}

TEST_F(NodeRunner, NothingIsPostedWhenTheCallerDoesNotSave) {
    std::string folder = node_folder(1, "ADA LOVELL");
    // No message file before or after: the BBS finds none and takes nothing.
    post(1, folder, "");
    EXPECT_FALSE(exists(folder + "/INPUT.MSG"));
    EXPECT_EQ(last_log_line(1).substr(20), "node 1: no message saved; nothing is posted");
    // A message file the BBS put there before the editor (a draft, quoted
    // text) goes, so that the BBS, which posts a message file that is there,
    // posts nothing.
    write_file(folder + "/INPUT.MSG", "quoted text\r\n");
    post(1, folder, "");
    EXPECT_FALSE(exists(folder + "/INPUT.MSG"));
    // The same when the editor cannot be started at all.
    write_file(folder + "/INPUT.MSG", "quoted text\r\n");
    run_orvnode(exec, folder, {"1", program_path(folder + "/INPUT.MSG"), program_path(dir / "no-such-editor")});
    EXPECT_FALSE(exists(folder + "/INPUT.MSG"));
    EXPECT_NE(last_log_line(1).find("the editor cannot be started ("), std::string::npos) << last_log_line(1);
    EXPECT_FALSE(exists(exec + "nodes/1/chain-1")) << "no chain ran";
}

TEST_F(NodeRunner, WithoutAnEditorTheMessageFileIsTheCallersText) {
    std::string folder = node_folder(2, "ADA LOVELL");
    fs::copy_file(sample_path(ada_body), folder + "/INPUT.MSG");
    post(2, folder, "", false);
    expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), ada_finished_body(), "no editor");
}

TEST_F(NodeRunner, TheCallersTextIsPostedAsWrittenWhenTheChainCannotRun) {
    struct Case {
        const char* title;
        std::string user;               // empty: the BBS wrote no drop file
        const char* removed_from_exec;  // a file the sysop lost, or nullptr
        const char* log;                // how the log line starts after "node 1: "
    } cases[] = {
        {"no drop file", "", nullptr, "the chain failed (no drop file chain.txt in "},
        {"the message copy stage missing", "ADA LOVELL", "orvcopy",
         "the chain failed (the finished message does not begin with the caller's text; see chain.log)"},
        {"no configuration file", "ADA LOVELL", "orvand.cfg", "the chain failed (no configuration file orvand.cfg in "},
        // A door's drop file of an earlier caller beside the BBS's own: the
        // caller must not get that caller's signatures.
        {"a drop file of another case beside it", "ADA LOVELL", nullptr,
         "the chain failed (several files chain.txt in different letter case in "},
    };
    for (const Case& c : cases) {
        std::string folder = node_folder(1, c.user);
        if (std::string(c.title) == "a drop file of another case beside it") {
            write_file(folder + "/chain.txt", "7\r\nBOB MARTEN\r\n");
        }
        if (c.removed_from_exec) {
            std::string name = c.removed_from_exec;
            if (name != "orvand.cfg") name = exe(name);
            fs::rename(exec + name, dir / "put-aside");
        }
        post(1, folder, sample_path(ada_body));
        EXPECT_EQ(read_file(folder + "/INPUT.MSG"), sample(ada_body)) << c.title << ": the caller's text as written";
        std::string line = last_log_line(1).substr(20);
        EXPECT_EQ(line.substr(0, 8 + std::string(c.log).size()), std::string("node 1: ") + c.log) << c.title;
        EXPECT_NE(line.find("the caller's text is posted as written"), std::string::npos) << line;
        EXPECT_FALSE(exists(exec + "nodes/1/chain-1")) << c.title << ": the caller's text stays in the node's folders";
        if (c.removed_from_exec) {
            std::string name = c.removed_from_exec;
            if (name != "orvand.cfg") name = exe(name);
            fs::rename(dir / "put-aside", exec + name);
        }
        fs::remove(folder + "/CHAIN.TXT");
        fs::remove(folder + "/chain.txt");
        fs::remove(folder + "/INPUT.MSG");
    }
}

// The message copy stage stops at a line too long to hold, quietly: the
// rest of the caller's text would be lost, so the text goes out as written.
TEST_F(NodeRunner, ALineTooLongForTheChainPostsTheTextAsWritten) {
    std::string folder = node_folder(1, "ADA LOVELL");
    std::string typed = "Hi all,\r\n" + std::string(40000, 'x') + "\r\nThe end of my message.\r\n";
    write_file(dir / "typed.txt", typed);
    post(1, folder, dir / "typed.txt");
    EXPECT_TRUE(read_file(folder + "/INPUT.MSG") == typed) << "the caller's text as written";
    EXPECT_NE(last_log_line(1).find("the finished message does not begin with the caller's text"), std::string::npos)
        << last_log_line(1);
}

TEST_F(NodeRunner, ARelativeSignatureDirectoryIsTakenFromTheExecDirectory) {
    // orvand.cfg line 1 "sigs": the stages in the exec directory read exec/sigs.
    fs::create_directories(exec + "sigs");
    fs::copy_file(sample_path("sigs/Ada Lovell"), exec + "sigs/Ada Lovell");
    std::string config = read_file(exec + "orvand.cfg");
    write_file(exec + "orvand.cfg", "sigs" + config.substr(config.find("\r\n")));
    std::string folder = node_folder(1, "ADA LOVELL");
    post(1, folder, sample_path(ada_body));
    expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), sample(ada_body) + sample("sigs/Ada Lovell"), "relative");
}

TEST_F(NodeRunner, WhatIsNoCallersMessageIsLeftAlone) {
    struct Case {
        const char* title;
        std::string typed;       // what the editor saves
        bool old_drop_file;      // the BBS wrote the drop file three hours ago
        const char* log;         // the log line after "node 1: "
    } cases[] = {
        {"an empty message", "", false, "the caller's message is empty; it is left as the editor saved it"},
        {"a drop file written hours ago, a door's of another caller", "Hi all\r\n", true, "the chain failed (the drop file "},
    };
    for (const Case& c : cases) {
        std::string folder = node_folder(1, "BOB MARTEN");
        if (c.old_drop_file) {
            fs::last_write_time(folder + "/CHAIN.TXT", fs::file_time_type::clock::now() - std::chrono::hours(3));
        }
        write_file(dir / "typed.txt", c.typed);
        fs::remove(folder + "/INPUT.MSG");
        // The stand-in editor saves an empty file as well.
        post(1, folder, dir / "typed.txt");
        EXPECT_EQ(read_file(folder + "/INPUT.MSG"), c.typed) << c.title;
        std::string line = last_log_line(1).substr(20);
        EXPECT_EQ(line.substr(0, 8 + std::string(c.log).size()), std::string("node 1: ") + c.log) << c.title;
    }
    // An editor entry that lost its message file and names a program in its place.
    std::string folder = node_folder(1, "BOB MARTEN");
    std::string before = read_file(exec + exe("orvcopy"));
    run_orvnode(exec, folder, {"1", program_path(exec + exe("orvcopy"))});
    EXPECT_TRUE(read_file(exec + exe("orvcopy")) == before) << "the chain wrote over a program of the exec directory";
    EXPECT_NE(last_log_line(1).find("lies in the exec directory; nothing is changed"), std::string::npos);
}

TEST_F(NodeRunner, AConfigurationFileWithUnixLineEndsStillNamesTheSignatures) {
    std::string config = read_file(exec + "orvand.cfg");
    std::string unix_text;
    for (char c : config) if (c != '\r') unix_text += c;
    write_file(exec + "orvand.cfg", unix_text);
    std::string folder = node_folder(1, "ADA LOVELL");
    post(1, folder, sample_path(ada_body));
    expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), ada_finished_body(), "orvand.cfg with LF line ends");
}

TEST_F(NodeRunner, AnExecDirectoryTheInterpreterWouldMisreadIsRefused) {
    // The wrapper gets paths below the exec directory as its parameters:
    // cmd.exe splits them at a blank and at , ; =, doscmd at a blank.
    struct Case {
        const char* folder;
        bool refused_natively, refused_on_win32;
    } cases[] = {{"with blank", true, true}, {"with,comma", false, true}, {"with+plus", false, true}, {"plain", false, false}};
    for (const Case& c : cases) {
        std::string moved = dir / (std::string(c.folder) + "/exec/");
        fs::create_directories(moved);
        fs::copy(exec, moved, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::string folder = node_folder(1, "ADA LOVELL");
        fs::remove(folder + "/INPUT.MSG");
        run_orvnode(moved, folder, entry_words("1", moved, folder), sample_path(ada_body));
        bool refused = harness::testing_win32_build() ? c.refused_on_win32 : c.refused_natively;
        std::string log = read_file(moved + "nodes/1/orvnode.log");
        if (refused) {
            EXPECT_EQ(read_file(folder + "/INPUT.MSG"), sample(ada_body)) << c.folder << ": the caller's text as written";
            EXPECT_NE(log.find("holds a blank or a character that the interpreter would misread"), std::string::npos)
                << c.folder << ": " << log;
        } else {
            expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), ada_finished_body(), c.folder);
        }
    }
}

TEST_F(NodeRunner, BadArgumentsAreLoggedAndChangeNothing) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{}, {"1"}, {"x1", "m"}, {"0", "m"}, {"123456", "m"}}) {
        harness::RunResult run = run_orvnode(exec, dir.path(), args);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.err.find("usage: orvnode NODE MESSAGE-FILE"), std::string::npos) << run.err;
    }
    EXPECT_NE(read_file(exec + "nodes/orvnode.log").find("bad arguments; usage: orvnode"), std::string::npos);
    EXPECT_FALSE(exists(exec + "nodes/0"));
    // Leading zeros name the same node.
    std::string folder = node_folder(1, "ADA LOVELL");
    post(1, folder, sample_path(ada_body));
    fs::remove(folder + "/INPUT.MSG");
    run_orvnode(exec, folder, entry_words("000001", exec, folder), sample_path(ada_body));
    expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), ada_finished_body(), "node 000001");
    EXPECT_EQ(last_log_line(1).substr(20, 8), "node 1: ");
}

// Permissions as POSIX hosts keep them.
class NodeRunner_posix : public NodeRunner {};

// The finished message goes in under a name of its own, made anew: a link
// planted under that name leads nowhere.
TEST_F(NodeRunner_posix, ALinkBesideTheMessageFileIsNeverWrittenThrough) {
    std::string folder = node_folder(1, "ADA LOVELL");
    write_file(dir / "victim.cfg", "IMPORTANT\r\n");
    fs::create_symlink(dir / "victim.cfg", folder + "/INPUT.MSG.orvnew");
    post(1, folder, sample_path(ada_body));
    EXPECT_EQ(read_file(dir / "victim.cfg"), "IMPORTANT\r\n");
    expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), ada_finished_body(), "beside a planted link");
    EXPECT_FALSE(fs::is_symlink(folder + "/INPUT.MSG"));
}

// Under a file-size limit that the message's copy with CR LF line ends
// passes, orvnode's own write fails instead of killing it: the BBS drops a
// message whose editor entry ends with any status but 0.
TEST_F(NodeRunner_posix, AFileSizeLimitPostsTheCallersTextAsWritten) {
    std::string folder = node_folder(1, "ADA LOVELL");
    std::string unix_text;
    for (int line = 0; line < 1000; ++line) unix_text += std::string(59, 'x') + "\n";
    write_file(folder + "/INPUT.MSG", unix_text);
    harness::RunOptions options;
    options.dir = folder;
    harness::RunResult run = harness::run({"prlimit", "--fsize=60500", exec + "orvnode", "1", folder + "/INPUT.MSG"}, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(read_file(folder + "/INPUT.MSG") == unix_text) << "the caller's text as written";
    EXPECT_NE(last_log_line(1).find("the caller's text is posted as written"), std::string::npos) << last_log_line(1);
}

// The callers' messages pass through the node's folder: no other user reads it.
TEST_F(NodeRunner_posix, TheNodesFolderIsTheBbsUsersAlone) {
    std::string folder = node_folder(1, "ADA LOVELL");
    post(1, folder, sample_path(ada_body));
    EXPECT_EQ(fs::status(exec + "nodes/1").permissions(), fs::perms::owner_all);
}

// The finished message replaces a private message file as private as it was.
TEST_F(NodeRunner_posix, TheFinishedMessageKeepsTheMessageFilesPermissions) {
    std::string folder = node_folder(1, "ADA LOVELL");
    fs::copy_file(sample_path(ada_body), folder + "/INPUT.MSG");
    fs::permissions(folder + "/INPUT.MSG", fs::perms::owner_read | fs::perms::owner_write);
    post(1, folder, "", false);
    expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), ada_finished_body(), "a private message");
    EXPECT_EQ(fs::status(folder + "/INPUT.MSG").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(NodeRunner, TwoNodesSavingAtOnceNeverMix) {
    // A large plain signature for Ada makes her chain long, so that Bob's
    // runs inside it at every offset tried.
    write_file(dir / "sigs/Ada Lovell", std::string(8 << 20, 'a').append("\r\n"));
    std::string ada_folder = node_folder(1, "ADA LOVELL"), bob_folder = node_folder(2, "BOB MARTEN");
    for (int offset_ms : {0, 20, 100, 300}) {
        fs::remove(ada_folder + "/INPUT.MSG");
        fs::remove(bob_folder + "/INPUT.MSG");
        auto ada = std::async(std::launch::async, [&] { return post(1, ada_folder, sample_path(ada_body)); });
        std::this_thread::sleep_for(std::chrono::milliseconds(offset_ms));
        auto bob = std::async(std::launch::async, [&] { return post(2, bob_folder, sample_path("message-bob.txt")); });
        ada.get();
        bob.get();
        std::string ada_message = read_file(ada_folder + "/INPUT.MSG"), bob_message = read_file(bob_folder + "/INPUT.MSG");
        std::string title = "offset " + std::to_string(offset_ms) + " ms";
        expect_body_and_tagline(bob_message, sample("message-bob.txt") + sample("sigs/Bob Marten"), "Bob, " + title);
        EXPECT_EQ(ada_message.substr(0, ada_finished_body().size() - sample("sigs/Ada Lovell").size()),
                  sample(ada_body) + sample("sigs/Ada Lovell.ans")) << "Ada, " + title;
        EXPECT_EQ(ada_message.find("Bob"), std::string::npos) << "Ada got Bob's text, " + title;
    }
}

TEST_F(NodeRunner, WhatAKilledChainLeftReachesNoOneElse) {
    // What a chain killed between orvcopy and the hand-back leaves in the
    // node's folders: Eve's work file and message, and her finished message.
    std::string folder = node_folder(1, "ADA LOVELL");
    post(1, folder, sample_path(ada_body));
    // Windows may keep a program file that a stage of this run still maps
    // for a moment; the caller's files go at once.
    for (const char* left : {"exec/input.msg", "exec/i.msg", "node1/input.msg", "node1/chain.txt"}) {
        EXPECT_FALSE(exists(exec + "nodes/1/chain-1/" + left)) << "Ada's " << left << " stays behind";
    }
    for (const char* left : {"exec/i.msg", "exec/input.msg", "exec/result.ed", "node1/input.msg", "node1/chain.txt"}) {
        fs::create_directories(fs::path(exec + "nodes/1/chain-1/" + left).parent_path());
        write_file(exec + "nodes/1/chain-1/" + left, "EVE-PRIVATE-TEXT\r\n");
    }
    std::string next = node_folder(1, "BOB MARTEN");
    harness::RunResult bob = post(1, next, sample_path("message-bob.txt"));
    EXPECT_EQ(bob.status, 0);
    std::string message = read_file(next + "/INPUT.MSG");
    expect_body_and_tagline(message, sample("message-bob.txt") + sample("sigs/Bob Marten"), "the next caller");
    EXPECT_EQ(message.find("EVE-PRIVATE-TEXT"), std::string::npos) << visible(message);
}

}  // namespace
