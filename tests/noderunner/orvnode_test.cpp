// The node runner on an installed sample BBS: the editor first, the chain in
// the node's own stage directory only when the caller saved, the finished
// message in place of the message file, the caller's text kept whenever the
// chain cannot run, and no two nodes ever meeting.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/noderunner/node_runner.h"
#include "tests/support/harness.h"
#include "tests/support/sample_bbs.h"
#include "tests/support/stage_files.h"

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
        EXPECT_EQ(last_log_line(1).substr(20), "node 1: the chain ran; the finished message is handed back to the BBS") << c.title;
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
    EXPECT_EQ(last_log_line(1).substr(20), "node 1: no message saved; nothing is handed back");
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
        {"no drop file", "", nullptr, "the chain did not run (no drop file chain.txt in "},
        {"the message copy stage missing", "ADA LOVELL", "orvcopy",
         "the chain failed (the finished message does not begin with the caller's text; see chain.log)"},
        {"no configuration file", "ADA LOVELL", "orvand.cfg", "the chain did not run (no configuration file orvand.cfg in "},
        // A door's drop file of an earlier caller beside the BBS's own: the
        // caller must not get that caller's signatures.
        {"a drop file of another case beside it", "ADA LOVELL", nullptr,
         "the chain did not run (several files chain.txt in different letter case in "},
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
        EXPECT_NE(line.find("the caller's text is handed back to the BBS as written"), std::string::npos) << line;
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

// The chain signs a message once: a new one, saved in an edit for which the
// BBS wrote this drop file. Anything else goes back as the caller left it.
TEST_F(NodeRunner, OnlyANewMessageOfThisEditIsSigned) {
    using std::chrono::hours;
    using std::chrono::minutes;
    using std::chrono::seconds;
    const std::string signed_before =
        sample(ada_body) + "\r\n" + stage_files::tagline_header() + "An old tagline\r\n";
    enum Outcome { signs, as_written, removed };
    struct Case {
        const char* title;
        std::string typed;               // what the editor saves
        seconds drop_file_age;           // how long ago the BBS wrote the drop file
        std::optional<seconds> edit_ago; // when the set-up says the edit began
        Outcome outcome;
        const char* log;                 // how the log line starts after "node 1: "
    } cases[] = {
        {"an empty message", "", seconds(0), {}, removed,
         "the caller's message is blank; the message file is removed, so the BBS takes the edit as aborted"},
        {"only line ends, blanks and tabs", "\r\n  \r\n\t\n\r\n", seconds(0), {}, removed,
         "the caller's message is blank; the message file is removed"},
        {"colour codes of every language and nothing they colour", "\x01N\x01R\r\n|07 |12\r\n\x1b[0m\x03" "5\x0c\r\n",
         seconds(0), {}, removed, "the caller's message is blank; the message file is removed"},
        {"text after a Ctrl-Z, which the chain would cut off", "Part one\r\n\x1aPart two\r\n", seconds(0), {}, as_written,
         "the chain did not run (the caller's text goes on after a Ctrl-Z, where the chain would end it)"},
        {"text only after a Ctrl-Z is no blank message", "\x1ahello world\r\n", seconds(0), {}, as_written,
         "the chain did not run (the caller's text goes on after a Ctrl-Z"},
        {"a Ctrl-Z that ends the text", sample(ada_body) + "\x1a", seconds(0), {}, signs,
         "the chain ran; the finished message is handed back to the BBS"},
        {"a drop file written hours ago, a door's of another caller", "Hi all\r\n", hours(3), {}, as_written,
         "the chain did not run (the drop file "},
        {"a drop file dated an hour ahead", "Hi all\r\n", -hours(1), {}, as_written, "the chain did not run (the drop file "},
        {"a 20-minute edit in an editor the BBS ran first", sample(ada_body), minutes(20) + seconds(1), minutes(20), signs,
         "the chain ran; the finished message is handed back to the BBS"},
        {"an edit of a posted message: no drop file written for it", sample(ada_body), minutes(30), minutes(5), as_written,
         "the chain did not run (the drop file "},
        {"a message the chain finished before, edited again", signed_before, seconds(0), {}, as_written,
         "the chain did not run (the caller's text holds a tagline already"},
    };
    for (const Case& c : cases) {
        std::string folder = node_folder(1, "ADA LOVELL");
        fs::last_write_time(folder + "/CHAIN.TXT", fs::file_time_type::clock::now() - c.drop_file_age);
        write_file(dir / "typed.txt", c.typed);
        fs::remove(folder + "/INPUT.MSG");
        std::vector<std::string> words = entry_words("1", exec, folder);
        if (c.edit_ago) {
            const auto began = std::chrono::system_clock::now() - *c.edit_ago;
            words.insert(words.begin(), "--edit-began=" + std::to_string(std::chrono::duration_cast<seconds>(
                                                            began.time_since_epoch()).count()));
        }
        // The stand-in editor saves an empty file as well.
        harness::RunResult run = run_orvnode(exec, folder, words, dir / "typed.txt");
        EXPECT_EQ(run.status, 0) << c.title;
        if (c.outcome == removed) {
            EXPECT_FALSE(exists(folder + "/INPUT.MSG")) << c.title;
        } else if (c.outcome == as_written) {
            EXPECT_TRUE(read_file(folder + "/INPUT.MSG") == c.typed) << c.title;
        } else {
            expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), ada_finished_body(), c.title);
        }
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
        EXPECT_NE(run.err.find("usage: orvnode [--colours=wwiv | -cwwiv] [--edit-began=UNIX-SECONDS] [--anonymous] NODE MESSAGE-FILE"), std::string::npos) << run.err;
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
    // A mistake in an option of the entry's line: the caller still gets the
    // editor and nothing reaches the caller's terminal; the text goes back
    // as written, and the log says why.
    std::string typo = node_folder(2, "ADA LOVELL");
    std::vector<std::string> words = entry_words("2", exec, typo);
    words.insert(words.begin(), "--colours=ansi");
    harness::RunResult mistaken = run_orvnode(exec, typo, words, sample_path(ada_body));
    EXPECT_EQ(mistaken.out + mistaken.err, "") << "reached the caller's terminal";
    EXPECT_EQ(read_file(typo + "/INPUT.MSG"), sample(ada_body)) << "the editor ran, the text as written";
    EXPECT_NE(last_log_line(2).find("the chain did not run (unknown option --colours=ansi on the editor entry's line; usage:"),
              std::string::npos)
        << last_log_line(2);
    // An edit that began after now is taken as beginning now: a drop file
    // three days old is still no drop file of this edit.
    std::string future = node_folder(3, "ADA LOVELL");
    fs::last_write_time(future + "/CHAIN.TXT", fs::file_time_type::clock::now() - std::chrono::hours(72));
    std::vector<std::string> late = entry_words("3", exec, future);
    late.insert(late.begin(), "--edit-began=999999999999");
    run_orvnode(exec, future, late, sample_path(ada_body));
    EXPECT_EQ(read_file(future + "/INPUT.MSG"), sample(ada_body));
    EXPECT_NE(last_log_line(3).find("the chain did not run (the drop file "), std::string::npos) << last_log_line(3);
    // The highest node number taken.
    std::string last = node_folder(99999, "ADA LOVELL");
    run_orvnode(exec, last, entry_words("99999", exec, last), sample_path(ada_body));
    expect_body_and_tagline(read_file(last + "/INPUT.MSG"), ada_finished_body(), "node 99999");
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
    EXPECT_NE(last_log_line(1).find("the caller's text is handed back to the BBS as written"), std::string::npos) << last_log_line(1);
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
    // Nor does anything of it stay anywhere in the node runner's folders.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(exec + "nodes")) {
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(read_file(entry.path().string()).find("EVE-PRIVATE-TEXT"), std::string::npos) << entry.path();
    }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// What a careless set-up or a hostile caller puts where the node runner
// works: it touches nothing but regular files and folders of its own,
// never through a link, never waiting on a FIFO; the caller's text is then
// handed back as written.
TEST_F(NodeRunner_posix, WhatIsNoFileOrFolderOfItsOwnIsLeftAlone) {
    const std::string outside = dir / "outside";
    struct Case {
        const char* title;
        std::function<void(const std::string& folder)> plant;  // given the BBS's node folder
        bool signed_anyway;   // the chain still runs: only the planted entry is passed by
        const char* log;      // a part of the log line, in the node's log or the nodes folder's
    };
    const std::vector<Case> cases = {
        {"the node's folder a link to another folder",
         [&](const std::string&) {
             fs::create_directories(outside);
             write_file(outside + "/chain-7", "keep\r\n");
             fs::remove(exec + "nodes/1");
             fs::create_directory_symlink(outside, exec + "nodes/1");
         },
         false, "is a link, not a folder"},
        {"the node's folder writable by everyone",
         [&](const std::string&) {
             fs::create_directories(exec + "nodes/1");
             fs::permissions(exec + "nodes/1", fs::perms::all);
         },
         false, "may be written by other users"},
        {"the lock a link", [&](const std::string&) { fs::create_symlink(outside + "/made-by-lock", exec + "nodes/1/lock"); },
         false, "lock is no regular file"},
        {"the chain's log a link",
         [&](const std::string&) {
             fs::create_directories(outside);
             write_file(outside + "/victim", "keep\r\n");
             fs::create_symlink(outside + "/victim", exec + "nodes/1/chain.log");
         },
         true, "the chain ran"},
        {"the chain's log a FIFO", [&](const std::string&) { mkfifo((exec + "nodes/1/chain.log").c_str(), 0600); }, false,
         "chain.log is no regular file"},
        {"the drop file a link to another node's",
         [&](const std::string& folder) {
             fs::create_directories(outside);
             write_file(outside + "/CHAIN.TXT", "9\r\nBOB MARTEN\r\nBOB MARTEN\r\n");
             fs::remove(folder + "/CHAIN.TXT");
             fs::create_symlink(outside + "/CHAIN.TXT", folder + "/CHAIN.TXT");
         },
         false, "CHAIN.TXT is no regular file"},
        {"the drop file a FIFO",
         [&](const std::string& folder) {
             fs::remove(folder + "/CHAIN.TXT");
             mkfifo((folder + "/CHAIN.TXT").c_str(), 0600);
         },
         false, "CHAIN.TXT is no regular file"},
        {"a user name of 40,000 bytes",
         [&](const std::string& folder) { write_file(folder + "/CHAIN.TXT", "7\r\n" + std::string(40000, 'A') + "\r\n"); },
         false, "has a line longer than 255 bytes"},
    };
    for (const Case& c : cases) {
        fs::remove_all(exec + "nodes");
        fs::remove_all(outside);
        fs::remove_all(dir / "bbs");
        fs::create_directories(exec + "nodes/1");
        std::string folder = node_folder(1, "ADA LOVELL");
        fs::remove(folder + "/INPUT.MSG");
        c.plant(folder);
        harness::RunResult run = post(1, folder, sample_path(ada_body));
        EXPECT_EQ(run.status, 0) << c.title << ": " << run.err;
        if (c.signed_anyway) {
            expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), ada_finished_body(), c.title);
        } else {
            EXPECT_EQ(read_file(folder + "/INPUT.MSG"), sample(ada_body)) << c.title << ": the caller's text as written";
        }
        std::string logs;
        for (const char* log : {"nodes/orvnode.log", "nodes/1/orvnode.log"}) {
            if (fs::is_regular_file(fs::symlink_status(exec + log))) logs += read_file(exec + log);
        }
        EXPECT_NE(logs.find(c.log), std::string::npos) << c.title << ": " << logs;
        // Nothing outside was made, changed or removed.
        if (fs::exists(outside + "/chain-7") || fs::exists(outside + "/victim")) {
            const std::string kept = fs::exists(outside + "/chain-7") ? "/chain-7" : "/victim";
            EXPECT_EQ(read_file(outside + kept), "keep\r\n") << c.title;
            EXPECT_EQ(fs::status(outside).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                             fs::perms::others_read | fs::perms::others_exec)
                << c.title << ": the target's mode changed";
            EXPECT_FALSE(exists(outside + "/orvnode.log")) << c.title;
        } else {
            EXPECT_EQ(std::string(c.title).find("link to another folder"), std::string::npos) << "its files were removed";
        }
        EXPECT_FALSE(exists(outside + "/made-by-lock")) << c.title;
    }
}

// With an editor named, a message file that the editor left alone goes only
// when it is a regular file in the BBS's folder for the caller: never a
// FIFO or device, never a file elsewhere.
TEST_F(NodeRunner_posix, AnUnsavedMessageGoesOnlyWhereTheBbsKeepsIt) {
    std::string folder = node_folder(1, "ADA LOVELL");
    write_file(dir / "elsewhere.txt", "a file outside the BBS\r\n");
    run_orvnode(exec, folder, {"1", dir / "elsewhere.txt", exec + "SYNCEDIT", dir / "elsewhere.txt"});
    EXPECT_EQ(read_file(dir / "elsewhere.txt"), "a file outside the BBS\r\n");
    mkfifo((folder + "/INPUT.MSG").c_str(), 0600);
    harness::RunResult run = post(1, folder, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(fs::is_fifo(folder + "/INPUT.MSG")) << "the FIFO was removed";
    // A message file that is a link, with no editor: the file it leads to is
    // none of the caller's, and the chain never reads it.
    fs::remove(folder + "/INPUT.MSG");
    write_file(dir / "private.txt", "ROOT'S SECRET\r\n");
    fs::create_symlink(dir / "private.txt", folder + "/INPUT.MSG");
    post(1, folder, "", false);
    EXPECT_EQ(read_file(dir / "private.txt"), "ROOT'S SECRET\r\n");
    EXPECT_TRUE(fs::is_symlink(folder + "/INPUT.MSG"));
    EXPECT_NE(last_log_line(1).find("INPUT.MSG is no regular file; nothing is changed"), std::string::npos) << last_log_line(1);
    EXPECT_EQ(read_file(exec + "nodes/1/orvnode.log").find("ROOT'S SECRET"), std::string::npos);
}

// A run killed while it handed back leaves its finished message beside the
// BBS's; the next run on the node takes it away.
TEST_F(NodeRunner, TheNextRunRemovesAFinishedMessageLeftBeside) {
    std::string folder = node_folder(1, "ADA LOVELL");
    write_file(folder + "/INPUT.MSG.orvnew", "EVE-PRIVATE-TEXT\r\n");
    post(1, folder, sample_path(ada_body));
    expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), ada_finished_body(), "after a killed hand-back");
    EXPECT_FALSE(exists(folder + "/INPUT.MSG.orvnew"));
}

// An anonymous post carries no one's signature: not the one uploaded under
// the anonymous name, and not the caller's.
TEST_F(NodeRunner, AnAnonymousPostCarriesNoSignature) {
    write_file(dir / "sigs/Anonymous", "SIGNED BY WHOEVER UPLOADED IT\r\n");
    struct Case {
        const char* title;
        std::string user;
        std::vector<std::string> options;
    } cases[] = {
        {"the BBS names the post Anonymous", "Anonymous", {}},
        {"the BBS names it in capitals", "ANONYMOUS", {}},
        {"the set-up says the post is anonymous", "ADA LOVELL", {"--anonymous"}},
    };
    for (const Case& c : cases) {
        std::string folder = node_folder(1, c.user);
        fs::remove(folder + "/INPUT.MSG");
        std::vector<std::string> words = entry_words("1", exec, folder);
        words.insert(words.begin(), c.options.begin(), c.options.end());
        run_orvnode(exec, folder, words, sample_path(ada_body));
        expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), sample(ada_body), c.title);
    }
}

// On WWIV the chain's appended part goes back in pipe codes; the caller's
// own text, Ctrl-A bytes and all, stays byte for byte.
TEST_F(NodeRunner, WwivColoursSayTheAppendedPartInPipeCodes) {
    std::string folder = node_folder(1, "BOB MARTEN");
    const std::string typed = "Hi \x01Rall\r\n";
    write_file(dir / "typed.txt", typed);
    std::vector<std::string> words = entry_words("1", exec, folder);
    words.insert(words.begin(), "--colours=wwiv");
    run_orvnode(exec, folder, words, dir / "typed.txt");
    const std::string message = read_file(folder + "/INPUT.MSG");
    ASSERT_EQ(message.substr(0, typed.size()), typed);
    const std::string appended = message.substr(typed.size());
    EXPECT_NE(appended.find("\r\n|07---|12ORVD v1.1 |04* |12"), std::string::npos) << visible(appended);
    EXPECT_EQ(appended.find('\x01'), std::string::npos) << visible(appended);
    EXPECT_NE(appended.find(sample("sigs/Bob Marten").substr(0, 10)), std::string::npos) << visible(appended);
}

}  // namespace

namespace {

// The node runner holds a block of the message at a time, whatever its
// size: under an address-space limit far below the message's size, the
// chain still runs.
TEST_F(NodeRunner_posix, AMessageLargerThanTheMemoryLimitIsSigned) {
    if (std::getenv("ASAN_OPTIONS")) GTEST_SKIP() << "AddressSanitizer's shadow memory alone is larger than the limit";
    std::string folder = node_folder(1, "ADA LOVELL");
    std::string line = std::string(70, 'x') + "\r\n";
    std::string typed;
    typed.reserve(line.size() * 1500000);
    for (int i = 0; i < 1500000; ++i) typed += line;  // 108 MB
    write_file(folder + "/INPUT.MSG", typed);
    harness::RunOptions options;
    options.dir = folder;
    harness::RunResult run =
        harness::run({"prlimit", "--as=67108864", exec + "orvnode", "1", folder + "/INPUT.MSG"}, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(last_log_line(1).substr(20), "node 1: the chain ran; the finished message is handed back to the BBS");
    const std::string message = read_file(folder + "/INPUT.MSG");
    EXPECT_TRUE(message.compare(0, typed.size(), typed) == 0) << "the caller's text kept";
    expect_body_and_tagline(message.substr(typed.size() - line.size()), line + ada_finished_body().substr(sample(ada_body).size()),
                            "after 108 MB");
}

// A stop while the chain runs (the BBS ending the editor entry, a hang-up)
// ends the run at its next step: status 0, the caller's text as written,
// one log line.
TEST_F(NodeRunner_posix, AStopDuringTheChainHandsBackTheTextAsWritten) {
    // A tagline stage that takes its time: the stop comes while it runs, to
    // the runner and the chain alike, as a BBS or the caller's terminal
    // sends it to the whole group. A break ends the stage part way and must
    // not make a finished message of what it left.
    write_file(exec + "orvmotto", "#!/bin/sh\n/bin/sleep 5\n");
    fs::permissions(exec + "orvmotto", fs::perms::owner_all);
    for (const char* signal_name : {"TERM", "HUP", "INT", "QUIT"}) {
        fs::remove_all(exec + "nodes/1");
        std::string folder = node_folder(1, "ADA LOVELL");
        fs::remove(folder + "/INPUT.MSG");
        fs::copy_file(sample_path(ada_body), folder + "/INPUT.MSG");
        harness::RunOptions options;
        options.dir = folder;
        harness::RunResult run = harness::run(
            {"timeout", "--preserve-status", "-s", signal_name, "0.5", exec + "orvnode", "1", folder + "/INPUT.MSG"},
            options);
        EXPECT_EQ(run.status, 0) << signal_name << ": " << run.err;
        EXPECT_TRUE(read_file(folder + "/INPUT.MSG") == sample(ada_body)) << signal_name << ": the caller's text as written";
        const std::string log = read_file(exec + "nodes/1/orvnode.log");
        EXPECT_NE(last_log_line(1).find("orvnode was asked to stop"), std::string::npos) << signal_name << ": " << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
}

// A stop while the caller is in the editor is passed on to the editor: the
// runner does not wait for an editor that nobody will end.
TEST_F(NodeRunner_posix, AStopInTheEditorEndsTheEditorToo) {
    std::string folder = node_folder(1, "ADA LOVELL");
    harness::RunOptions options;
    options.dir = folder;
    const auto started = std::chrono::steady_clock::now();
    // --foreground: the signal goes to orvnode alone.
    harness::RunResult run = harness::run({"timeout", "--foreground", "--preserve-status", "-s", "TERM", "0.5",
                                           exec + "orvnode", "1", folder + "/INPUT.MSG", "/bin/sleep", "30"},
                                          options);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_LT(took, std::chrono::seconds(10)) << "orvnode waited for the editor after the stop";
    EXPECT_FALSE(exists(folder + "/INPUT.MSG"));
}

}  // namespace

namespace {

// A save of the same size as the BBS's draft, in the same second (or on a
// file system that keeps times to two seconds), is a save.
TEST_F(NodeRunner_posix, ASaveAsLongAsTheDraftInTheSameSecondIsASave) {
    std::string folder = node_folder(1, "ADA LOVELL");
    const std::string typed = sample(ada_body);
    write_file(folder + "/INPUT.MSG", std::string(typed.size(), 'q'));
    write_file(dir / "typed.txt", typed);
    // An editor that saves under the draft's own time of change.
    const std::string editor = "cp '" + dir / "typed.txt" + "' INPUT.MSG.new && touch -r INPUT.MSG INPUT.MSG.new && mv INPUT.MSG.new INPUT.MSG";
    run_orvnode(exec, folder, {"1", folder + "/INPUT.MSG", "/bin/sh", "-c", editor});
    expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), ada_finished_body(), "a save as long as the draft");
}

// Each run's chain log begins empty: a write error an earlier run logged
// is not taken for this run's.
TEST_F(NodeRunner, AnEarlierRunsWriteErrorIsNotThisRunsFailure) {
    std::string folder = node_folder(1, "ADA LOVELL");
    fs::create_directories(exec + "nodes/1");
    write_file(exec + "nodes/1/chain.log", "Error writing i.msg: disk full\r\n");
    post(1, folder, sample_path(ada_body));
    expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), ada_finished_body(), "after an earlier write error");
    EXPECT_EQ(read_file(exec + "nodes/1/chain.log").find("Error writing"), std::string::npos);
}

}  // namespace

namespace {

// A program of the chain talks to no caller: what it writes to its output
// or error output goes to the chain's log, and it reads nothing of the
// caller's terminal.
TEST_F(NodeRunner_posix, TheChainsProgramsNeitherReachNorReadTheCallersTerminal) {
    write_file(exec + "orvmotto",
               "#!/bin/sh\n/bin/echo STAGE-OUTPUT\n/bin/echo STAGE-ERROR >&2\n/bin/cat > '" + dir / "read-by-stage" + "'\n");
    fs::permissions(exec + "orvmotto", fs::perms::owner_all);
    std::string folder = node_folder(1, "ADA LOVELL");
    fs::copy_file(sample_path(ada_body), folder + "/INPUT.MSG");
    harness::RunOptions options;
    options.dir = folder;
    options.input = "CALLER-KEYSTROKES\r\n";
    harness::RunResult run = harness::run({exec + "orvnode", "1", folder + "/INPUT.MSG"}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "") << "reached the caller's terminal";
    EXPECT_EQ(read_file(dir / "read-by-stage"), "") << "the stage read the caller's terminal";
    const std::string chain_log = read_file(exec + "nodes/1/chain.log");
    EXPECT_NE(chain_log.find("STAGE-OUTPUT"), std::string::npos) << chain_log;
    EXPECT_NE(chain_log.find("STAGE-ERROR"), std::string::npos) << chain_log;
}

}  // namespace

namespace {

// An exec directory on a file system with little room: the chain would run
// out of it part way (under Wine a stage's failed write went unseen), so it
// does not run, and the caller's text goes back as written.
TEST_F(NodeRunner, TooLittleRoomForTheChainHandsBackTheTextAsWritten) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
    // The whole exec directory on it: Wine takes a mount point inside it
    // for a link.
    const std::string disk = dir / "small-disk";
    fs::create_directories(disk);
    if (harness::run({"mount", "-t", "tmpfs", "-o", "size=64m", "tmpfs", disk}, {}).status != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    struct Unmount {
        std::string at;
        ~Unmount() { harness::run({"umount", at}, {}); }
    } unmount{disk};
    const std::string moved = disk + "/exec/";
    fs::copy(exec, moved, fs::copy_options::recursive);
    std::string folder = node_folder(1, "ADA LOVELL");
    std::string typed;
    for (int i = 0; i < 1000; ++i) typed += "A line of a long message, and another one after it.\r\n";
    write_file(dir / "typed.txt", typed);
    // Room for the message and 32 KiB more, no more.
    const fs::space_info space = fs::space(disk);
    write_file(disk + "/filler", std::string(space.available - typed.size() - 32 * 1024, 'f'));
    run_orvnode(moved, folder, entry_words("1", moved, folder), dir / "typed.txt");
    fs::remove(disk + "/filler");
    EXPECT_TRUE(read_file(folder + "/INPUT.MSG") == typed) << "the caller's text as written";
    const std::string log = read_file(moved + "nodes/1/orvnode.log");
    EXPECT_NE(log.find("the chain did not run (too little free space"), std::string::npos) << log;
}

}  // namespace

namespace {

// When orvnode runs the editor itself, the edit begins when orvnode starts:
// however long the caller types, the drop file the BBS wrote just before is
// this edit's.
TEST_F(NodeRunner_posix, ALongEditInTheRunnersOwnEditorIsSigned) {
    std::string folder = node_folder(1, "ADA LOVELL");
    // Written 58 s before orvnode starts; the caller then types for 4 s more.
    fs::last_write_time(folder + "/CHAIN.TXT", fs::file_time_type::clock::now() - std::chrono::seconds(58));
    const std::string editor = "/bin/sleep 4 && cp '" + sample_path(ada_body) + "' INPUT.MSG";
    run_orvnode(exec, folder, {"1", folder + "/INPUT.MSG", "/bin/sh", "-c", editor});
    expect_body_and_tagline(read_file(folder + "/INPUT.MSG"), ada_finished_body(), "a long edit");
}

}  // namespace

namespace {

// A stage that could not write out the end of the work file says so on its
// output; the finished message may still begin with the caller's text, but
// it is not the whole message: the caller's text goes back as written.
TEST_F(NodeRunner_posix, AStageThatCouldNotWriteHandsBackTheTextAsWritten) {
    write_file(exec + "orvmotto", "#!/bin/sh\nprintf 'Error writing i.msg: disk full\\r\\n'\n");
    fs::permissions(exec + "orvmotto", fs::perms::owner_all);
    std::string folder = node_folder(1, "ADA LOVELL");
    post(1, folder, sample_path(ada_body));
    EXPECT_TRUE(read_file(folder + "/INPUT.MSG") == sample(ada_body)) << "the caller's text as written";
    EXPECT_EQ(last_log_line(1).substr(20), "node 1: the chain failed (a stage could not write; see chain.log); "
                                           "the caller's text is handed back to the BBS as written");
}

}  // namespace
