// The Synchronet 3 module orvedit.js of the sysop's guide, run the way the BBS runs
// an editor entry that names a module: a stand-in of the BBS's module host
// (module_host.js, under Node) runs the guide's command line with the drop file
// and the message file where the BBS puts them, on a sample BBS installed by
// install.bat. SlyEdit's place is taken by the tests' editor module
// (typist.js, in the BBS's mods/ folder, which the BBS searches before exec/),
// fed with what the caller types. The chain runs through the real orvnode
// and interpreter: doscmd natively, Wine's cmd.exe for the win32.* cases.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/bbs/editor_call.h"
#include "tests/support/harness.h"
#include "tests/support/sample_bbs.h"
#include "tests/support/stage_files.h"

using harness::read_file;
using harness::TempDir;
using harness::visible;
using sample_bbs::expect_body_and_tagline;
using sample_bbs::sample;

namespace {

namespace fs = std::filesystem;

const std::string source_dir = ORV_SOURCE_DIR;
const std::string module_host = source_dir + "/tests/bbs/module_host.js";
const std::string save = "\x1a", abort_key = "\x03";

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The caller's text as the editor wrote it: each line ended by a bare LF.
std::string as_the_editor_wrote(const std::string& text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    return lines;
}

struct Posting {
    int result = -1;             ///< what the module returned to the BBS
    bool posted = false;         ///< the BBS takes the message
    std::string message;         ///< the message file's bytes when posted
    std::vector<std::string> log;  ///< the BBS's log: "LEVEL text"
    std::string report;          ///< for failure messages

    bool logged(const std::string& text) const {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// One editor call of the BBS, as the session and the sysop's set-up make it.
struct Call {
    std::string keys;                ///< what the caller types
    std::string command_line;        ///< the entry's; empty: the guide's
    bbs::EditorSettings settings = bbs::module_settings;
    std::string node_folder;         ///< the node directory's name in the BBS directory; empty: nodeN
    bool online = true;              ///< the caller is still there when the editor ends
    int logon_seconds_ago = 60;
    int edit_seconds = 0;            ///< the caller's time in the editor
    std::string texts;               ///< the sysop's text.dat strings, as JSON members
    std::string quotes;              ///< QUOTES.TXT as the BBS wrote it for a reply; empty: none
    std::string message_before;      ///< the message file as the BBS leaves it for the editor; empty: none
};

// Where the BBS puts one call's files, as it spells them.
struct Layout {
    std::string node_dir, temp_dir, message;
};

const std::string wwiv_quotes_header = "#\r\n\r\n";

class Module : public testing::Test {
protected:
    void SetUp() override {
        harness::RunResult installed = sample_bbs::run({"install", dir.path()});
        ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
        fs::create_directories(dir / "sbbs/mods");
        fs::create_directories(dir / "sbbs/data/user");
        fs::copy_file(source_dir + "/tests/bbs/typist.js", dir / "sbbs/mods/slyedit.js");
    }

    bbs::Session session(int node, const std::string& user) { return bbs::session_on(dir / "sbbs", node, user); }

    Layout layout_of(const bbs::Session& s, const Call& call) {
        Layout l;
        l.node_dir = s.node_dir();
        if (!call.node_folder.empty()) {
            std::string usual = "node" + std::to_string(s.node);
            l.node_dir.replace(l.node_dir.size() - usual.size() - 1, usual.size(), call.node_folder);
        }
        std::string separator = l.node_dir.substr(l.node_dir.size() - 1);
        l.temp_dir = l.node_dir + "temp" + separator;
        l.message = call.settings.quickbbs_files ? l.node_dir + "MSGTMP" : l.temp_dir + "INPUT.MSG";
        return l;
    }

    std::string slyedit_settings_file(const bbs::Session& s) {
        char name[32];
        std::snprintf(name, sizeof name, "%04d.SlyEdit_Settings", s.caller.number);
        return dir / ("sbbs/data/user/" + std::string(name));
    }

    // What the BBS does for one message up to its editor call: QUOTES.TXT for
    // a reply, the editor information file and the drop file in the node
    // directory, the message file removed unless it holds quoted text, the
    // tag file removed; the session file for the host.
    std::string prepare(const bbs::Session& s, const Call& call) {
        Layout l = layout_of(s, call);
        std::string node_dir = s.host_path(l.node_dir);
        fs::create_directories(s.host_path(l.temp_dir));
        std::error_code ignored;
        fs::remove(node_dir + "QUOTES.TXT", ignored);
        if (!call.quotes.empty()) harness::write_file(node_dir + "QUOTES.TXT", call.quotes);
        if (call.settings.quickbbs_files)
            harness::write_file(node_dir + "MSGINF", s.caller.name + "\r\nAll\r\nDragon door\r\n1\r\nGeneral\r\nNO\r\n" +
                                                        l.temp_dir + "editor.tag\r\nCP437\r\n");
        harness::write_file(node_dir + "CHAIN.TXT", bbs::chain_txt(s, call.settings));
        fs::remove(s.host_path(l.message), ignored);
        if (!call.message_before.empty()) harness::write_file(s.host_path(l.message), call.message_before);
        fs::remove(s.host_path(l.temp_dir) + "editor.tag", ignored);
        std::string tag = "node" + std::to_string(s.node);
        std::string keyboard = call.keys.empty() ? "" : dir / (tag + ".keys");
        if (!call.keys.empty()) harness::write_file(keyboard, call.keys);
        std::string line = bbs::expand_specifiers(call.command_line.empty() ? call.settings.command_line : call.command_line,
                                                  s, call.settings);
        std::string usual_message = s.message_file(call.settings);
        // %f quotes a path that holds a blank.
        std::string message = l.message.find(' ') == std::string::npos ? l.message : "\"" + l.message + "\"";
        for (std::size_t at = 0; (at = line.find(usual_message, at)) != std::string::npos; at += message.size())
            line.replace(at, usual_message.size(), message);
        std::string exec = s.exec_dir();  // the BBS's mods/ and data/ beside exec/, as the BBS spells them
        std::string mods = exec, data = exec;
        mods.replace(mods.size() - 5, 4, "mods");
        data.replace(data.size() - 5, 4, "data");
        std::string json = "{\"host\": " + json_string(s.host == bbs::Host::windows ? "windows" : "linux") +
                           ", \"exec_dir\": " + json_string(exec) + ", \"node_dir\": " + json_string(l.node_dir) +
                           ", \"temp_dir\": " + json_string(l.temp_dir) + ", \"mods_dir\": " + json_string(mods) +
                           ", \"data_dir\": " + json_string(data) +
                           ", \"node\": " + std::to_string(s.node) + ", \"online\": " + (call.online ? "true" : "false") +
                           ", \"logon_time\": " + std::to_string(std::time(nullptr) - call.logon_seconds_ago) +
                           ", \"user\": {\"number\": " + std::to_string(s.caller.number) +
                           ", \"alias\": " + json_string(s.caller.name) + ", \"guest\": false}" +
                           ", \"texts\": {" + call.texts + "}, \"edit_seconds\": " + std::to_string(call.edit_seconds) +
                           ", \"command_line\": " + json_string(line) + ", \"mode\": 16384" +
                           ", \"keyboard\": " + json_string(keyboard) + ", \"acorn\": " + json_string(ORV_ACORN_DIR) + "}";
        std::string file = dir / (tag + ".json");
        harness::write_file(file, json);
        return file;
    }

    harness::RunOptions host_options() {
        harness::RunOptions options;
        options.timeout_seconds = 180;
        if (harness::testing_win32_build()) options.environment = harness::wine_environment();
        return options;
    }

    Posting outcome_of(const bbs::Session& s, const Call& call, const harness::RunResult& run) {
        Posting p;
        p.report = "module host: status " + std::to_string(run.status) + "\n" + run.out + run.err;
        std::size_t start = 0;
        while (start < run.out.size()) {
            std::size_t end = run.out.find('\n', start);
            if (end == std::string::npos) end = run.out.size();
            std::string line = run.out.substr(start, end - start);
            if (line.rfind("log ", 0) == 0) p.log.push_back(line.substr(4));
            if (line.rfind("result ", 0) == 0) p.result = std::stoi(line.substr(7));
            start = end + 1;
        }
        // writemsg(): exit status 0 and the message file there.
        std::string file = s.host_path(layout_of(s, call).message);
        p.posted = p.result == 0 && harness::exists(file);
        if (p.posted) p.message = read_file(file);
        return p;
    }

    Posting run(const bbs::Session& s, const Call& call, const std::string& json) {
        return outcome_of(s, call, harness::run({ORV_NODE, module_host, json}, host_options()));
    }

    Posting post(const bbs::Session& s, const Call& call) { return run(s, call, prepare(s, call)); }

    Posting post(const bbs::Session& s, const std::string& keys, const std::string& command_line = "") {
        Call call;
        call.keys = keys;
        call.command_line = command_line;
        return post(s, call);
    }

    std::string node_log(int node) {
        std::string file = dir / ("sbbs/exec/nodes/" + std::to_string(node) + "/orvnode.log");
        return harness::exists(file) ? read_file(file) : "";
    }

    void age(const std::string& file, int seconds) {
        struct utimbuf times = {std::time(nullptr) - seconds, std::time(nullptr) - seconds};
        ASSERT_EQ(utime(file.c_str(), &times), 0) << file;
    }

    TempDir dir;
};

TEST_F(Module, CallerWithBothSignaturesGetsThemByteForByteAndOneTagline) {
    Posting ada = post(session(1, "Ada Lovell"), sample("message-ada.txt") + save);
    ASSERT_TRUE(ada.posted) << ada.report;
    expect_body_and_tagline(ada.message, sample("message-ada.txt") + sample("sigs/Ada Lovell.ans") + sample("sigs/Ada Lovell"),
                            "Ada's message");
    EXPECT_TRUE(ada.logged("6 orvedit: ")) << "no line of how the chain went\n" << ada.report;
    for (const std::string& line : ada.log) {
        EXPECT_TRUE(line.rfind("3 ", 0) != 0 && line.rfind("4 ", 0) != 0) << "a warning or error in the BBS's log: " << line;
    }
}

TEST_F(Module, CallerWithoutSignaturesGetsTextAndTagline) {
    Posting carol = post(session(2, "Carol Nobody"), sample("message-bob.txt") + save);
    ASSERT_TRUE(carol.posted) << carol.report;
    expect_body_and_tagline(carol.message, sample("message-bob.txt"), "Carol's message");
}

TEST_F(Module, AbortedEditPostsNothingAndRunsNoChain) {
    Posting aborted = post(session(1, "Ada Lovell"), "Half a thought\r\nand then" + abort_key);
    EXPECT_NE(aborted.result, 0) << aborted.report;
    EXPECT_FALSE(aborted.posted) << visible(aborted.message);
    EXPECT_TRUE(aborted.logged("no message saved (the editor returned 1); nothing is handed back")) << aborted.report;
    EXPECT_EQ(node_log(1), "") << "the chain ran for an aborted edit";
}

// The BBS posts nothing for a caller who is gone and keeps the message file
// as a draft: it must hold the caller's own text, not the chain's. SlyEdit
// ends with 1 when the caller hangs up in it.
TEST_F(Module, CallerWhoHungUpInTheEditorGetsNoChain) {
    struct Case {
        std::string title, keys;
        bool online;
    } cases[] = {
        {"hung up while writing", sample("message-ada.txt"), true},
        {"line gone as the editor saved", sample("message-ada.txt") + save, false},
    };
    for (const Case& c : cases) {
        bbs::Session s = session(1, "Ada Lovell");
        Call call;
        call.keys = c.keys;
        call.online = c.online;
        Posting gone = post(s, call);
        EXPECT_NE(gone.result, 0) << c.title << "\n" << gone.report;
        EXPECT_TRUE(gone.logged("6 orvedit: the caller hung up in the editor; the chain does not run")) << c.title << "\n" << gone.report;
        EXPECT_FALSE(gone.logged("no message saved")) << c.title << "\n" << gone.report;
        EXPECT_EQ(node_log(1), "") << c.title << ": the chain ran for a caller who hung up";
        std::string file = s.host_path(layout_of(s, call).message);
        if (harness::exists(file)) {
            EXPECT_EQ(visible(read_file(file)), visible(as_the_editor_wrote(sample("message-ada.txt")))) << c.title;
        }
    }
}

TEST_F(Module, BadArgumentOfTheEntryPostsNothingAndSaysWhyInTheLog) {
    struct Case {
        std::string command_line, why;
    } cases[] = {
        {"?orvedit", "no editor given"},
        {"?orvedit %f", "no editor given"},
        {"?orvedit ?slyedit %f", "is not the BBS's message file (%f)"},
        {"?orvedit %f ?orvedit %f", "is this module itself"},
        // A native editor's line goes to the BBS as it stands: one a shell
        // would read is not started.
        {"?orvedit %f /bin/true;touch${IFS}pwned %f", "would hand the line to a shell"},
        {"?orvedit %f /bin/true \"a b\" %f", "would hand the line to a shell"},
    };
    for (const Case& c : cases) {
        Posting p = post(session(1, "Ada Lovell"), sample("message-ada.txt") + save, c.command_line);
        EXPECT_FALSE(p.posted) << c.command_line;
        EXPECT_TRUE(p.logged("3 orvedit: ")) << c.command_line << ": no error line\n" << p.report;
        EXPECT_TRUE(p.logged(c.why)) << c.command_line << "\n" << p.report;
        EXPECT_TRUE(p.logged("?orvedit %f EDITOR...")) << c.command_line << ": the log does not tell the right line";
        EXPECT_FALSE(harness::exists(dir / "sbbs/node1/pwned")) << c.command_line << ": a shell ran the editor's line";
    }
}

// What a sysop can get wrong around the chain: each time the caller's text
// is handed back as the editor wrote it, without signatures or tagline, and
// the BBS's log says why.
TEST_F(Module, ChainThatCannotRunPostsTheCallersTextAsWritten) {
    struct Case {
        std::string title;
        std::vector<std::string> missing;  ///< exec/ files taken away
        std::string why;                   ///< in the BBS's log
        bool native_only = false;
    } cases[] = {
        {"node runner missing", {"orvnode", "orvnode.exe"}, "3 orvedit: no orvnode in "},
        {"wrapper missing", {"orvwrap.bat"}, "4 orvedit: ", false},
        {"message copy stage missing", {"orvcopy", "orvcopy.exe"}, "4 orvedit: "},
        {"interpreter missing", {"doscmd"}, "4 orvedit: ", true},
        {"no drop file (Drop File Type None)", {}, "4 orvedit: "},
    };
    bool wine = harness::testing_win32_build();
    fs::create_directories(dir / "taken");
    for (const Case& c : cases) {
        if (c.native_only && wine) continue;
        std::vector<std::string> taken;
        for (const std::string& name : c.missing) {
            if (!harness::exists(dir / ("sbbs/exec/" + name))) continue;
            fs::rename(dir / ("sbbs/exec/" + name), dir / ("taken/" + name));
            taken.push_back(name);
        }
        bbs::Session s = session(1, "Ada Lovell");
        Call call;
        call.keys = sample("message-ada.txt") + save;
        std::string json = prepare(s, call);
        if (c.missing.empty()) fs::remove(s.host_path(s.node_dir()) + "CHAIN.TXT");
        Posting p = run(s, call, json);
        for (const std::string& name : taken) fs::rename(dir / ("taken/" + name), dir / ("sbbs/exec/" + name));
        ASSERT_TRUE(p.posted) << c.title << "\n" << p.report;
        EXPECT_EQ(visible(p.message), visible(as_the_editor_wrote(sample("message-ada.txt")))) << c.title;
        EXPECT_TRUE(p.logged(c.why)) << c.title << "\n" << p.report;
        EXPECT_TRUE(p.logged("the caller's text is handed back to the BBS as written")) << c.title << "\n" << p.report;
        // Where orvnode ran, the BBS's log says what orvnode said.
        std::string said = node_log(1);
        if (c.why != "3 orvedit: no orvnode in ") {
            ASSERT_FALSE(said.empty()) << c.title << ": orvnode did not run";
            while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
            EXPECT_TRUE(p.logged("4 orvedit: " + said.substr(said.rfind('\n') + 1))) << c.title << "\n" << said << "\n" << p.report;
        }
    }
}

// orvnode alone tells whether the drop file was written for this edit,
// counted from when the editor started: a drop file an earlier caller left
// is not taken, a long edit is signed all the same.
TEST_F(Module, DropFileCountsFromTheStartOfTheEdit) {
    struct Case {
        std::string title;
        int drop_seconds_ago, edit_seconds;
        bool signed_;
    } cases[] = {
        {"a drop file of an earlier caller, an hour old", 3600, 0, false},
        {"this caller's drop file, an edit of twelve minutes", 12 * 60 + 1, 12 * 60, true},
    };
    for (const Case& c : cases) {
        bbs::Session s = session(1, "Carol Nobody");
        Call call;
        call.keys = sample("message-bob.txt") + save;
        call.edit_seconds = c.edit_seconds;
        call.logon_seconds_ago = 2 * c.drop_seconds_ago;
        std::string json = prepare(s, call);
        std::string drop = s.host_path(s.node_dir()) + "CHAIN.TXT";
        if (!c.signed_) harness::write_file(drop, bbs::chain_txt(session(1, "Ada Lovell"), call.settings));
        age(drop, c.drop_seconds_ago);
        Posting p = run(s, call, json);
        ASSERT_TRUE(p.posted) << c.title << "\n" << p.report;
        if (c.signed_) {
            expect_body_and_tagline(p.message, sample("message-bob.txt"), c.title);
            // The chain ran (a draw of 0, one in 500, leaves the tagline out).
        EXPECT_TRUE(p.logged("the chain ran; the finished message is handed back to the BBS")) << c.title << "\n" << p.report;
            EXPECT_TRUE(p.logged("6 orvedit: ")) << c.title << "\n" << p.report;
        } else {
            EXPECT_EQ(visible(p.message), visible(as_the_editor_wrote(sample("message-bob.txt")))) << c.title;
            EXPECT_TRUE(p.logged("was not written for this edit")) << c.title << "\n" << p.report;
        }
    }
}

// The layouts the BBS's own settings give the editor: each is signed, and
// an editor that fails hands nothing back.
TEST_F(Module, MessageFileWhereverTheBbsPutsIt) {
    bbs::EditorSettings in_temp = bbs::module_settings;
    in_temp.quickbbs_files = false;
    const std::string quoted = " > Bob wrote: the dragon door is open\n";
    struct Case {
        std::string title;
        bbs::EditorSettings settings;
        std::string message_before, keys;
        bool signed_;
        std::string expected_body, logged;
    } cases[] = {
        {"MSGTMP in the node directory", bbs::module_settings, "", sample("message-ada.txt") + save, true,
         sample("message-ada.txt"), ""},
        {"INPUT.MSG in temp/", in_temp, "", sample("message-ada.txt") + save, true, sample("message-ada.txt"), ""},
        {"the BBS's quoted text in the file before the editor", bbs::module_settings, quoted,
         sample("message-ada.txt") + save, true, " > Bob wrote: the dragon door is open\r\n" + sample("message-ada.txt"), ""},
        {"the editor writes the file, then fails", bbs::module_settings, "", sample("message-ada.txt") + "\x06", false, "",
         "no message saved (the editor returned 2); nothing is handed back"},
        {"quoted text there, the caller aborts", bbs::module_settings, quoted, "More" + abort_key, false, "",
         "no message saved (the editor returned 1)"},
    };
    for (const Case& c : cases) {
        bbs::Session s = session(1, "Ada Lovell");
        std::error_code ignored;
        fs::remove(dir / "sbbs/exec/nodes/1/orvnode.log", ignored);
        Call call;
        call.settings = c.settings;
        call.message_before = c.message_before;
        call.keys = c.keys;
        Posting p = post(s, call);
        if (!c.signed_) {
            EXPECT_FALSE(p.posted) << c.title << "\n" << p.report;
            EXPECT_TRUE(p.logged(c.logged)) << c.title << "\n" << p.report;
            EXPECT_EQ(node_log(1), "") << c.title << ": the chain ran";
            continue;
        }
        ASSERT_TRUE(p.posted) << c.title << "\n" << p.report;
        expect_body_and_tagline(p.message, c.expected_body + sample("sigs/Ada Lovell.ans") + sample("sigs/Ada Lovell"), c.title);
        EXPECT_TRUE(p.logged("6 orvedit: ")) << c.title << "\n" << p.report;
    }
}

// The module says what orvnode said in this run, never an earlier run's line.
TEST_F(Module, NodeRunnerThatLogsNothingIsSaidSo) {
    std::string exe = harness::testing_win32_build() ? ".exe" : "";
    // A program of the system that is no node runner: it writes no log line
    // (a stage, which finds no configuration in the node directory).
    fs::remove(dir / ("sbbs/exec/orvnode" + exe));
    fs::copy_file(dir / ("sbbs/exec/orvmotto" + exe), dir / ("sbbs/exec/orvnode" + exe));
    fs::create_directories(dir / "sbbs/exec/nodes/1");
    std::string earlier = "2026-12-24 10:00:00 node 1: the chain ran; the finished message is handed back to the BBS\n";
    harness::write_file(dir / "sbbs/exec/nodes/1/orvnode.log", earlier);
    Posting p = post(session(1, "Ada Lovell"), sample("message-ada.txt") + save);
    ASSERT_TRUE(p.posted) << p.report;
    EXPECT_EQ(visible(p.message), visible(as_the_editor_wrote(sample("message-ada.txt"))));
    EXPECT_TRUE(p.logged("3 orvedit: ")) << p.report;
    EXPECT_TRUE(p.logged("wrote nothing to ")) << p.report;
    EXPECT_TRUE(p.logged("the caller's text is handed back to the BBS as written")) << p.report;
    EXPECT_FALSE(p.logged("the chain ran")) << p.report;
    EXPECT_EQ(node_log(1), earlier);
}

// A path the BBS's command line cannot carry as one plain word goes to no
// node runner: the caller's text is handed back as written, and no shell
// ever reads the path.
TEST_F(Module, PathThatAShellWouldReadIsRefused) {
    const char* folders[] = {"node 1", "n1;touch pwned;", "n1$(touch${IFS}pwned)", "n1`touch pwned`"};
    for (const std::string folder : folders) {
        bbs::Session s = session(1, "Ada Lovell");
        Call call;
        call.keys = sample("message-ada.txt") + save;
        call.node_folder = folder;
        Posting p = post(s, call);
        ASSERT_TRUE(p.posted) << folder << "\n" << p.report;
        EXPECT_EQ(visible(p.message), visible(as_the_editor_wrote(sample("message-ada.txt")))) << folder;
        EXPECT_TRUE(p.logged("3 orvedit: the path ")) << folder << "\n" << p.report;
        EXPECT_TRUE(p.logged("the caller's text is handed back to the BBS as written")) << folder << "\n" << p.report;
        EXPECT_EQ(node_log(1), "") << folder << ": orvnode ran";
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            EXPECT_NE(entry.path().filename(), "pwned") << folder << ": a shell ran " << entry.path();
    }
}

// A reply: the BBS begins QUOTES.TXT with WWIV's two header lines for an
// entry whose drop file is WWIV CHAIN.TXT. The caller quotes only the text.
TEST_F(Module, CallerQuotesOnlyTheQuotedText) {
    const std::string quoted = "Bob wrote: the dragon door is open\r\nand the key is lost\r\n";
    struct Case {
        std::string title, quotes, first_line;
        int drop_seconds_ago;
    } cases[] = {
        {"the BBS's WWIV header", wwiv_quotes_header + quoted, "Bob wrote:", 0},
        {"a message that begins with #", "#\r\n" + quoted, "#\n", 0},
        {"a message that begins with # and an empty line, the entry's drop file not WWIV's",
         wwiv_quotes_header + quoted, "#\n", 3600},
    };
    for (const Case& c : cases) {
        bbs::Session s = session(1, "Ada Lovell");
        Call call;
        call.quotes = c.quotes;
        call.keys = "\x11" "Agreed.\r\n" + save;
        std::string json = prepare(s, call);
        if (c.drop_seconds_ago) age(s.host_path(s.node_dir()) + "CHAIN.TXT", c.drop_seconds_ago);
        Posting p = run(s, call, json);
        ASSERT_TRUE(p.posted) << c.title << "\n" << p.report;
        std::string line_end = p.message.find("\r\n") == std::string::npos ? "\n" : "\r\n";
        std::string first = c.first_line;
        if (first == "#\n") first = "#" + line_end;
        EXPECT_EQ(visible(p.message.substr(0, first.size())), visible(first)) << c.title;
        EXPECT_NE(p.message.find("Agreed."), std::string::npos) << c.title;
    }
}

// An anonymous post carries nobody's signature, whatever word the sysop
// gave the BBS for Anonymous; the tagline it gets.
TEST_F(Module, AnonymousPostCarriesNoSignature) {
    struct Case {
        std::string title, texts, name;
    } cases[] = {
        {"the BBS's own word", "", "ANONYMOUS"},
        {"the sysop's word", "\"Anonymous\": \"Anonym\"", "ANONYM"},
    };
    for (const Case& c : cases) {
        // Somebody gave themselves that name's signature.
        harness::write_file(dir / ("sigs/" + c.name), "Signed by whoever took the name\r\n");
        bbs::Session s = session(1, "Ada Lovell");
        Call call;
        call.keys = sample("message-ada.txt") + save;
        call.texts = c.texts;
        std::string json = prepare(s, call);
        std::string drop = read_file(s.host_path(s.node_dir()) + "CHAIN.TXT");
        std::size_t line_2 = drop.find('\n') + 1;
        drop.replace(line_2, drop.find_first_of("\r\n", line_2) - line_2, c.name);
        harness::write_file(s.host_path(s.node_dir()) + "CHAIN.TXT", drop);
        Posting p = run(s, call, json);
        ASSERT_TRUE(p.posted) << c.title << "\n" << p.report;
        expect_body_and_tagline(p.message, sample("message-ada.txt"), c.title);
        // The chain ran (a draw of 0, one in 500, leaves the tagline out).
        EXPECT_TRUE(p.logged("the chain ran; the finished message is handed back to the BBS")) << c.title << "\n" << p.report;
        EXPECT_EQ(p.message.find("Signed by whoever"), std::string::npos) << c.title << ": " << visible(p.message);
    }
}

// SlyEdit's own tagline and auto-sign stay off for every caller, however
// the caller set them, and the caller's other settings stay as they were.
TEST_F(Module, SlyEditAddsNoTaglineOrSignatureOfItsOwn) {
    struct Case {
        std::string title, settings, keys;
    } cases[] = {
        {"both on in the caller's settings",
         "[BEHAVIOR]\nslyEditMode=ICE\nenableTaglines=true\nautoSignMessages=true\nctrlQQuote=true\n",
         sample("message-ada.txt") + save},
        {"no settings yet, taglines switched on while writing", "", sample("message-ada.txt") + "\x15" + save},
    };
    for (const Case& c : cases) {
        bbs::Session s = session(1, "Ada Lovell");
        std::string settings_file = slyedit_settings_file(s);
        std::error_code ignored;
        fs::remove(settings_file, ignored);
        if (!c.settings.empty()) harness::write_file(settings_file, c.settings);
        Call call;
        call.keys = c.keys;
        Posting p = post(s, call);
        ASSERT_TRUE(p.posted) << c.title << "\n" << p.report;
        expect_body_and_tagline(p.message, sample("message-ada.txt") + sample("sigs/Ada Lovell.ans") + sample("sigs/Ada Lovell"),
                                c.title);
        // The BBS appends what the tag file holds after the editor.
        EXPECT_FALSE(harness::exists(s.host_path(s.temp_dir()) + "editor.tag")) << c.title << ": SlyEdit's tagline goes in";
        std::string now = harness::exists(settings_file) ? read_file(settings_file) : "";
        EXPECT_NE(now.find("enableTaglines=false"), std::string::npos) << c.title << ": " << now;
        EXPECT_NE(now.find("autoSignMessages=false"), std::string::npos) << c.title << ": " << now;
        if (!c.settings.empty()) {
            EXPECT_NE(now.find("slyEditMode=ICE\n"), std::string::npos) << c.title << ": " << now;
            EXPECT_NE(now.find("ctrlQQuote=true\n"), std::string::npos) << c.title << ": " << now;
        }
    }
}

// Two callers on two nodes save at once, the second a few milliseconds after
// the first, Ada with a signature large enough to keep her chain running
// while Bob's starts: neither gets the other's text, signature or tagline
// line, and neither loses their own.
TEST_F(Module, TwoNodesSavingAtOnceNeverMix) {
    std::string big_signature;
    for (int i = 0; big_signature.size() < 2u << 20; ++i) big_signature += "Ada's long plain signature, line " + std::to_string(i) + "\r\n";
    harness::write_file(dir / "sigs/Ada Lovell", big_signature);
    bool wine = harness::testing_win32_build();
    std::vector<int> offsets = wine ? std::vector<int>{0, 50, 100, 200, 400, 800} : std::vector<int>{0, 2, 5, 10, 20, 50, 100, 200};
    int mixed = 0, lost = 0;
    std::string failures;
    for (int offset : offsets) {
        bbs::Session ada = session(1, "Ada Lovell"), bob = session(2, "Bob Marten");
        Call ada_call, bob_call;
        ada_call.keys = sample("message-ada.txt") + save;
        bob_call.keys = sample("message-bob.txt") + save;
        std::string ada_json = prepare(ada, ada_call);
        std::string bob_json = prepare(bob, bob_call);
        std::string script = "\"$0\" \"$1\" \"$2\" > \"$2.out\" & sleep " + std::to_string(offset / 1000.0) +
                             "; \"$0\" \"$1\" \"$3\" > \"$3.out\"; wait";
        harness::RunResult both = harness::run({"sh", "-c", script, ORV_NODE, module_host, ada_json, bob_json}, host_options());
        ASSERT_EQ(both.status, 0) << both.err;
        Posting a = outcome_of(ada, ada_call, {0, read_file(ada_json + ".out"), ""});
        Posting b = outcome_of(bob, bob_call, {0, read_file(bob_json + ".out"), ""});
        std::string ada_body = sample("message-ada.txt") + sample("sigs/Ada Lovell.ans") + big_signature;
        std::string bob_body = sample("message-bob.txt") + sample("sigs/Bob Marten");
        auto holds = [](const std::string& message, const std::string& piece) {
            return message.find(piece) != std::string::npos;
        };
        bool a_own = a.posted && a.message.compare(0, ada_body.size(), ada_body) == 0;
        bool b_own = b.posted && b.message.compare(0, bob_body.size(), bob_body) == 0;
        bool a_mixed = holds(a.message, sample("message-bob.txt")) || holds(a.message, sample("sigs/Bob Marten"));
        bool b_mixed = holds(b.message, sample("message-ada.txt")) || holds(b.message, sample("sigs/Ada Lovell.ans")) ||
                       holds(b.message, "Ada's long plain signature");
        mixed += a_mixed + b_mixed;
        lost += !a_own + !b_own;
        if (a_mixed || b_mixed || !a_own || !b_own) failures += "offset " + std::to_string(offset) + " ms\n" + a.report + b.report;
        if (a_own) expect_body_and_tagline(a.message, ada_body, "Ada at offset " + std::to_string(offset));
        if (b_own) expect_body_and_tagline(b.message, bob_body, "Bob at offset " + std::to_string(offset));
    }
    EXPECT_EQ(mixed, 0) << failures;
    EXPECT_EQ(lost, 0) << failures;
}

class Module_posix : public Module {};

// A FIFO where the BBS keeps a file holds nothing up: the module never opens
// one (opening waits for a writer), and the caller's text comes back.
TEST_F(Module_posix, FifoInPlaceOfABbsFileHoldsNothingUp) {
    enum Outcome { as_written, signed_, either };
    struct Case {
        std::string title, file;  ///< below the BBS directory
        Outcome outcome;
    } cases[] = {
        {"CHAIN.TXT", "node1/CHAIN.TXT", as_written},
        {"QUOTES.TXT", "node1/QUOTES.TXT", signed_},
        // Whether orvnode runs the chain without its log is orvnode's to
        // choose; the module's line must fit what came back.
        {"orvnode's log", "exec/nodes/1/orvnode.log", either},
    };
    for (const Case& c : cases) {
        bbs::Session s = session(1, "Ada Lovell");
        Call call;
        call.keys = sample("message-ada.txt") + save;
        std::string json = prepare(s, call);
        std::string fifo = dir / ("sbbs/" + c.file);
        std::error_code ignored;
        fs::create_directories(fs::path(fifo).parent_path());
        fs::remove(fifo, ignored);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << fifo;
        harness::RunOptions options = host_options();
        options.timeout_seconds = 30;
        Posting p = outcome_of(s, call, harness::run({ORV_NODE, module_host, json}, options));
        fs::remove(fifo, ignored);
        ASSERT_TRUE(p.posted) << c.title << "\n" << p.report;
        bool unchanged = p.message == as_the_editor_wrote(sample("message-ada.txt"));
        if (c.outcome == signed_) {
            expect_body_and_tagline(p.message, sample("message-ada.txt") + sample("sigs/Ada Lovell.ans") + sample("sigs/Ada Lovell"),
                                    c.title);
        }
        if (c.outcome == as_written) {
            EXPECT_TRUE(unchanged) << c.title << ": " << visible(p.message);
        }
        EXPECT_EQ(p.logged("handed back to the BBS as written"), unchanged) << c.title << "\n" << p.report;
    }
}

// The stand-in holds a module to what the BBS's engine reads: ECMAScript 5
// syntax, and none of the later built-ins.
TEST(ModuleHost_posix, RefusesWhatTheBbsEngineCannotRead) {
    TempDir dir;
    struct Case {
        std::string title, source;
        int result;
    } cases[] = {
        {"ECMAScript 5", "var x = [1, 2].map(function (n) { return n * 2; }); exit(x[1]);", 4},
        {"let", "let x = 1; exit(0);", -1},
        {"arrow function", "var f = () => 1; exit(0);", -1},
        {"template literal", "var s = `a`; exit(0);", -1},
        {"String.prototype.startsWith", "exit(\"abc\".startsWith(\"a\") ? 0 : 1);", -1},
        {"Array.prototype.includes", "exit([1].includes(1) ? 0 : 1);", -1},
        {"Object.assign", "exit(Object.assign({}, {}) ? 0 : 1);", -1},
    };
    fs::create_directories(dir / "exec");
    for (const Case& c : cases) {
        harness::write_file(dir / "exec/probe.js", c.source);
        std::string json = "{\"host\": \"linux\", \"exec_dir\": " + json_string(dir / "exec/") +
                           ", \"node_dir\": " + json_string(dir / "exec/") + ", \"temp_dir\": " + json_string(dir / "exec/") +
                           ", \"mods_dir\": \"\", \"node\": 1, \"online\": true, \"logon_time\": 0" +
                           ", \"command_line\": \"?probe\", \"mode\": 0, \"keyboard\": \"\", \"acorn\": " + json_string(ORV_ACORN_DIR) + "}";
        harness::write_file(dir / "session.json", json);
        harness::RunResult run = harness::run({ORV_NODE, module_host, dir / "session.json"}, {});
        EXPECT_NE(run.out.find("result " + std::to_string(c.result) + "\n"), std::string::npos) << c.title << "\n" << run.out << run.err;
    }
}

}  // namespace
