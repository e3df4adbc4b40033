// The Synchronet 3 module orvedit.js of the sysop's guide, run the way the BBS runs
// an editor entry that names a module: a stand-in of the BBS's module host
// (module_host.js, under Node) runs the guide's command line with the drop file
// and the message file where the BBS puts them, on a sample BBS installed by
// install.bat. SlyEdit's place is taken by the tests' editor module
// (typist.js, in the BBS's mods/ folder, which the BBS searches before exec/),
// fed with what the caller types. The chain runs through the real orvnode
// and interpreter: doscmd natively, Wine's cmd.exe for the win32.* cases.
#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/bbs/editor_call.h"
#include "tests/support/harness.h"
#include "tests/support/sample_bbs.h"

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

class Module : public testing::Test {
protected:
    void SetUp() override {
        harness::RunResult installed = sample_bbs::run({"install", dir.path()});
        ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
        fs::create_directories(dir / "sbbs/mods");
        fs::copy_file(source_dir + "/tests/bbs/typist.js", dir / "sbbs/mods/slyedit.js");
    }

    bbs::Session session(int node, const std::string& user) { return bbs::session_on(dir / "sbbs", node, user); }

    // What the BBS does for one message up to its editor call: the drop file
    // in the node directory, no message file; the session file for the host.
    std::string prepare(const bbs::Session& s, const std::string& keys, const std::string& command_line = "",
                        bool online = true) {
        const bbs::EditorSettings& settings = bbs::module_settings;
        std::string node_dir = s.host_path(s.node_dir());
        fs::create_directories(s.host_path(s.temp_dir()));
        harness::write_file(node_dir + "CHAIN.TXT", bbs::chain_txt(s, settings));
        std::error_code ignored;
        fs::remove(s.host_path(s.message_file(settings)), ignored);
        std::string tag = "node" + std::to_string(s.node);
        std::string keyboard = keys.empty() ? "" : dir / (tag + ".keys");
        if (!keys.empty()) harness::write_file(keyboard, keys);
        std::string line = bbs::expand_specifiers(command_line.empty() ? settings.command_line : command_line, s, settings);
        std::string mods = s.exec_dir();  // the BBS's mods/ beside exec/, as the BBS spells it
        mods.replace(mods.size() - 5, 4, "mods");
        std::string json = "{\"host\": " + json_string(s.host == bbs::Host::windows ? "windows" : "linux") +
                           ", \"exec_dir\": " + json_string(s.exec_dir()) + ", \"node_dir\": " + json_string(s.node_dir()) +
                           ", \"temp_dir\": " + json_string(s.temp_dir()) + ", \"mods_dir\": " + json_string(mods) +
                           ", \"node\": " + std::to_string(s.node) + ", \"online\": " + (online ? "true" : "false") +
                           ", \"logon_time\": " + std::to_string(std::time(nullptr) - 60) +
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

    Posting outcome_of(const bbs::Session& s, const harness::RunResult& run) {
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
        std::string file = s.host_path(s.message_file(bbs::module_settings));
        p.posted = p.result == 0 && harness::exists(file);
        if (p.posted) p.message = read_file(file);
        return p;
    }

    Posting post(const bbs::Session& s, const std::string& keys, const std::string& command_line = "") {
        std::string json = prepare(s, keys, command_line);
        return outcome_of(s, harness::run({ORV_NODE, module_host, json}, host_options()));
    }

    std::string node_log(int node) {
        std::string file = dir / ("sbbs/exec/nodes/" + std::to_string(node) + "/orvnode.log");
        return harness::exists(file) ? read_file(file) : "";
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
    Posting aborted = post(session(1, "Ada Lovell"), "Half a thought\r\nand then\x03");
    EXPECT_NE(aborted.result, 0) << aborted.report;
    EXPECT_FALSE(aborted.posted) << visible(aborted.message);
    EXPECT_TRUE(aborted.logged("no message saved")) << aborted.report;
    EXPECT_EQ(node_log(1), "") << "the chain ran for an aborted edit";
}

TEST_F(Module, CallerWhoHungUpInTheEditorGetsNoChain) {
    // The BBS posts nothing for a caller who is gone and keeps the message
    // file as a draft: it must hold the caller's own text, not the chain's.
    bbs::Session s = session(1, "Ada Lovell");
    std::string json = prepare(s, sample("message-ada.txt") + save, "", false);
    Posting gone = outcome_of(s, harness::run({ORV_NODE, module_host, json}, host_options()));
    EXPECT_NE(gone.result, 0) << gone.report;
    EXPECT_TRUE(gone.logged("hung up")) << gone.report;
    EXPECT_EQ(node_log(1), "") << "the chain ran for a caller who hung up";
    EXPECT_EQ(visible(read_file(s.host_path(s.message_file(bbs::module_settings)))),
              visible(as_the_editor_wrote(sample("message-ada.txt"))));
}

TEST_F(Module, BadArgumentOfTheEntryPostsNothingAndSaysWhyInTheLog) {
    struct Case {
        std::string command_line, why;
    } cases[] = {
        {"?orvedit", "no editor given"},
        {"?orvedit %f", "no editor given"},
        {"?orvedit ?slyedit %f", "is not the BBS's message file (%f)"},
        {"?orvedit %f ?orvedit %f", "is this module itself"},
    };
    for (const Case& c : cases) {
        Posting p = post(session(1, "Ada Lovell"), sample("message-ada.txt") + save, c.command_line);
        EXPECT_FALSE(p.posted) << c.command_line;
        EXPECT_TRUE(p.logged("3 orvedit: ")) << c.command_line << ": no error line\n" << p.report;
        EXPECT_TRUE(p.logged(c.why)) << c.command_line << "\n" << p.report;
        EXPECT_TRUE(p.logged("?orvedit %f EDITOR...")) << c.command_line << ": the log does not tell the right line";
    }
}

// What a sysop can get wrong around the chain: each time the caller's text
// is posted as the editor wrote it, without signatures or tagline, and the
// BBS's log says why.
TEST_F(Module, ChainThatCannotRunPostsTheCallersTextAsWritten) {
    struct Case {
        std::string title;
        std::vector<std::string> missing;  ///< exec/ files taken away
        std::string why;                   ///< in the BBS's log
        bool native_only = false;
    } cases[] = {
        {"node runner missing", {"orvnode", "orvnode.exe"}, "no orvnode in "},
        {"wrapper missing", {"orvwrap.bat"}, "the chain failed"},
        {"message copy stage missing", {"orvcopy", "orvcopy.exe"}, "the chain failed"},
        {"interpreter missing", {"doscmd"}, "the chain failed", true},
        {"no drop file (Drop File Type None)", {}, "no drop file CHAIN.TXT"},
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
        std::string json = prepare(s, sample("message-ada.txt") + save);
        if (c.missing.empty()) fs::remove(s.host_path(s.node_dir()) + "CHAIN.TXT");
        Posting p = outcome_of(s, harness::run({ORV_NODE, module_host, json}, host_options()));
        for (const std::string& name : taken) fs::rename(dir / ("taken/" + name), dir / ("sbbs/exec/" + name));
        ASSERT_TRUE(p.posted) << c.title << "\n" << p.report;
        EXPECT_EQ(visible(p.message), visible(as_the_editor_wrote(sample("message-ada.txt")))) << c.title;
        EXPECT_TRUE(p.logged(c.why)) << c.title << "\n" << p.report;
        EXPECT_TRUE(p.logged("the caller's text is posted as written")) << c.title << "\n" << p.report;
    }
}

TEST_F(Module, DropFileOfAnEarlierCallerIsNotTaken) {
    // A door left CHAIN.TXT in the node directory before this caller logged on,
    // and the entry writes none: Ada must not get that caller's signatures.
    bbs::Session s = session(1, "Carol Nobody");
    std::string json = prepare(s, sample("message-bob.txt") + save);
    bbs::Session earlier = session(1, "Ada Lovell");
    std::string drop = s.host_path(s.node_dir()) + "CHAIN.TXT";
    harness::write_file(drop, bbs::chain_txt(earlier, bbs::module_settings));
    struct utimbuf old_times = {std::time(nullptr) - 3600, std::time(nullptr) - 3600};
    ASSERT_EQ(utime(drop.c_str(), &old_times), 0);
    Posting p = outcome_of(s, harness::run({ORV_NODE, module_host, json}, host_options()));
    ASSERT_TRUE(p.posted) << p.report;
    EXPECT_EQ(visible(p.message), visible(as_the_editor_wrote(sample("message-bob.txt"))));
    EXPECT_TRUE(p.logged("older than this caller's logon")) << p.report;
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
        std::string ada_json = prepare(ada, sample("message-ada.txt") + save);
        std::string bob_json = prepare(bob, sample("message-bob.txt") + save);
        std::string script = "\"$0\" \"$1\" \"$2\" > \"$2.out\" & sleep " + std::to_string(offset / 1000.0) +
                             "; \"$0\" \"$1\" \"$3\" > \"$3.out\"; wait";
        harness::RunResult both = harness::run({"sh", "-c", script, ORV_NODE, module_host, ada_json, bob_json}, host_options());
        ASSERT_EQ(both.status, 0) << both.err;
        Posting a = outcome_of(ada, {0, read_file(ada_json + ".out"), ""});
        Posting b = outcome_of(bob, {0, read_file(bob_json + ".out"), ""});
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
