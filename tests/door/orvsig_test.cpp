// The signature door orvsig, the real program in an exec directory of its
// own beside orvand.cfg, with a caller's drop folder: the menu typed through
// a pipe and on a terminal, an editor that saves a prepared text, and the
// stages run afterwards on what the door wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/sample_bbs.h"
#include "tests/support/tmux_pane.h"

using harness::exists;
using harness::read_file;
using harness::TempDir;
using harness::visible;
using harness::write_file;

namespace {

namespace fs = std::filesystem;

const std::string A = "\x01";

// A path as the program under test names it: Wine's drive Z: is the root.
std::string program_path(const std::string& path) {
    if (!harness::testing_win32_build()) return path;
    std::string dos = "Z:" + path;
    for (char& c : dos) c = c == '/' ? '\\' : c;
    return dos;
}

// The door natively and, where the Win32 build is tested, under Wine; the
// tests that need what only POSIX hosts have (links, pipes, /bin/sh as the
// editor, a terminal) are those of Door_posix.
class Door : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(sigs);
        fs::create_directories(node);
        fs::copy_file(harness::program_command("orvsig").back(), door_program());
        // The signature directory as the installer takes it: a DOS name,
        // here relative to the exec directory.
        write_file(exec + "/orvand.cfg", "sigs\r\nReserved for future use\r\nC:\\BBS\r\n250 - Not NEGOTABLE\r\n");
    }

    // The drop file's second line is the caller's name; the third is not.
    void call_as(const std::string& user) {
        write_file(node + "/chain.txt", "7\r\n" + user + "\r\nSomeone Else\r\n");
    }

    // The door with the menu keys `keys` (one a line) and an editor that
    // saves the text of the file `typed` into the file it is given.
    harness::RunResult run_door(const std::string& keys, const std::string& typed = "",
                                std::vector<std::string> options = {}, std::vector<std::string> run_under = {}) {
        std::vector<std::string> argv = harness::program_command("orvsig");
        argv.back() = program_path(door_program());
        argv.insert(argv.begin(), run_under.begin(), run_under.end());
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {program_path(node), "--", "/bin/sh", "-c", "cat \"$1\" > \"$0\"", "%s", typed});
        harness::RunOptions run;
        run.input = keys;
        run.timeout_seconds = 60;
        if (harness::testing_win32_build()) run.environment = harness::wine_environment();
        return harness::run(argv, run);
    }

    // Writes `text` as the caller's signature `which` (1 colour, 2 plain).
    harness::RunResult write_signature(int which, const std::string& text, std::vector<std::string> options = {}) {
        write_file(dir / "typed", text);
        return run_door("e\n" + std::to_string(which) + "\nq\n", dir / "typed", options);
    }

    // What the stage appends for the caller of the drop file, run as the
    // wrapper runs it: in the exec directory, the drop file copied there.
    std::string stage_appends(const std::string& stage) {
        fs::copy_file(node + "/chain.txt", exec + "/chain.txt", fs::copy_options::overwrite_existing);
        fs::remove(exec + "/i.msg");
        harness::RunResult run = harness::run_program(stage, exec);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        return exists(exec + "/i.msg") ? read_file(exec + "/i.msg") : "(no work file)";
    }

    TempDir dir;
    const std::string exec = dir / "exec";
    const std::string node = dir / "node";
    const std::string sigs = dir / "exec/sigs";
    const std::string door = dir / "exec/orvsig";

    std::string door_program() const { return harness::testing_win32_build() ? door + ".exe" : door; }
};

class Door_posix : public Door {};
class Door_win32 : public Door {};

// The door writes exactly the files that orvpen2 and orvpen5 open for the
// caller: the name of the drop file's second line, the stages' letter-case
// lookup, and nothing for a name that the stage would not take.
TEST_F(Door_posix, WritesTheFilesTheStagesAppendForTheCaller) {
    struct Case {
        std::string user;
        std::vector<std::string> there_before;  // files in sigs/ before the door runs
        std::map<std::string, std::string> after;
    } cases[] = {
        {"Bob Marten", {}, {{"Bob Marten.ans", "colour\r\n"}, {"Bob Marten", "plain\r\n"}}},
        {"  blanks  ", {}, {{"  blanks  .ans", "colour\r\n"}, {"  blanks  ", "plain\r\n"}}},
        {"Zo\xc3\xab", {}, {{"Zo\xc3\xab.ans", "colour\r\n"}, {"Zo\xc3\xab", "plain\r\n"}}},
        // The stage finds BOB.ans for bob: that is the file replaced.
        {"bob", {"BOB.ans", "BOB"}, {{"BOB.ans", "colour\r\n"}, {"BOB", "plain\r\n"}}},
        // Two spellings: the stage takes neither, and finds the one spelt as given.
        {"eve", {"EVE.ans", "Eve.ans"}, {{"EVE.ans", "old\r\n"}, {"Eve.ans", "old\r\n"}, {"eve.ans", "colour\r\n"},
                                         {"eve", "plain\r\n"}}},
        // x.ans is the colour signature of the caller x, never a plain one.
        {"x.ans", {}, {{"x.ans.ans", "colour\r\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        fs::remove_all(sigs);
        fs::create_directories(sigs);
        for (const std::string& file : c.there_before) write_file(sigs + "/" + file, "old\r\n");
        call_as(c.user);
        harness::RunResult colour = write_signature(1, "colour");
        harness::RunResult plain = write_signature(2, "plain");
        EXPECT_EQ(colour.status, 0);
        EXPECT_EQ(plain.status, 0);
        EXPECT_EQ(harness::snapshot(sigs), c.after) << colour.out << plain.out;
        EXPECT_EQ(stage_appends("orvpen2"), "colour\r\n");
        EXPECT_EQ(stage_appends("orvpen5"), c.after.size() == 1 ? "" : "plain\r\n");
    }
}

// A name the stages refuse gets no file anywhere, whatever it points at.
TEST_F(Door, RefusesANameThatCannotBeASignatureFile) {
    for (std::string user : {"", "..", ".", "../orvand.cfg", "..\\orvand.cfg", "sub/x", "C:x"}) {
        SCOPED_TRACE(user);
        call_as(user);
        write_file(dir / "typed", "mine");
        std::map<std::string, std::string> before = harness::snapshot(dir.path());
        harness::RunResult run = run_door("e\n1\ne\n2\nq\n", dir / "typed");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(harness::snapshot(dir.path()), before);
        EXPECT_NE(run.out.find("Your name cannot have a colour signature."), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Your name cannot have a plain signature."), std::string::npos) << run.out;
    }
}

// Whatever stands under the caller's name that is not a regular file stays
// as it is: it is neither written through, replaced, removed nor opened.
TEST_F(Door_posix, LeavesLinksAndOtherFilesAlone) {
    struct Case {
        const char* what;
        void (*make)(const std::string& target, const std::string& victim);
    } cases[] = {
        {"link to another file", [](const std::string& t, const std::string& v) { fs::create_symlink(v, t); }},
        {"link to nothing",
         [](const std::string& t, const std::string& v) { fs::create_symlink(v + ".absent", t); }},
        {"folder", [](const std::string& t, const std::string&) { fs::create_directory(t); }},
        {"pipe", [](const std::string& t, const std::string&) { ASSERT_EQ(mkfifo(t.c_str(), 0600), 0); }},
    };
    call_as("Bob");
    const std::string victim = dir / "victim";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(sigs);
        fs::create_directories(sigs);
        write_file(victim, "not Bob's\r\n");
        const std::string target = sigs + "/Bob.ans";
        c.make(target, victim);
        fs::file_type type = fs::symlink_status(target).type();
        write_file(dir / "typed", "mine");
        harness::RunResult run = run_door("s\ne\n1\nr\n1\ny\nq\n", dir / "typed");
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(fs::symlink_status(target).type(), type) << run.out;
        EXPECT_EQ(read_file(victim), "not Bob's\r\n");
        EXPECT_FALSE(exists(victim + ".absent"));
        EXPECT_NE(run.out.find("Your colour signature is not a plain file; ask the sysop."), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("Not removed: it is not a plain file"), std::string::npos) << run.out;
    }
}

TEST_F(Door, RemovesTheChosenSignatureOnlyWhenTheCallerSaysYes) {
    call_as("Bob");
    write_file(sigs + "/Bob.ans", "colour\r\n");
    write_file(sigs + "/Bob", "plain\r\n");
    harness::RunResult run = run_door("r\n2\nn\nr\n1\ny\nq\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(harness::snapshot(sigs), (std::map<std::string, std::string>{{"Bob", "plain\r\n"}})) << run.out;
    EXPECT_EQ(stage_appends("orvpen2"), "");
    EXPECT_EQ(stage_appends("orvpen5"), "plain\r\n");
}

// What the editor saved goes in by the signature's rules, and only whole:
// over the sysop's limits, the old signature stays byte for byte.
TEST_F(Door_posix, KeepsTheSignatureWithinItsRulesAndLimits) {
    struct Case {
        const char* what;
        std::string typed;
        std::string file;  // the colour signature afterwards
    } cases[] = {
        {"colour codes kept, escapes dropped", A + "HAda\x1b[2J\x07" + A + "N\nline 2",
         A + "HAda" + A + "N\r\nline 2\r\n"},
        {"three lines are the limit", "1\r\n2\r\n3\r\n", "1\r\n2\r\n3\r\n"},
        {"four lines are over it", "1\r\n2\r\n3\r\n4\r\n", "old\r\n"},
        {"thirty bytes are the limit", std::string(28, 'x'), std::string(28, 'x') + "\r\n"},
        {"thirty-one are over it", std::string(29, 'x'), "old\r\n"},
        {"nothing but controls", "\x1b[2J\x07", "old\r\n"},
    };
    call_as("Ada");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(sigs + "/Ada.ans", "old\r\n");
        harness::RunResult run = write_signature(1, c.typed, {"--lines", "3", "--bytes", "30"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(visible(read_file(sigs + "/Ada.ans")), visible(c.file)) << run.out;
        EXPECT_TRUE(fs::is_empty(sigs + "/orvsig.work")) << "the door's own files stay behind";
    }
}

// An editor that saved far more than any limit: the door reads no more of
// it than the limit's room, under a memory limit far below its size.
TEST_F(Door_posix, ASaveFarOverTheLimitIsNeverReadWhole) {
    if (std::getenv("ASAN_OPTIONS")) GTEST_SKIP() << "AddressSanitizer's shadow memory alone is larger than the limit";
    call_as("Ada");
    write_file(sigs + "/Ada.ans", "old\r\n");
    write_file(dir / "typed", std::string(100 << 20, 'x'));
    harness::RunResult run = run_door("e\n1\nq\n", dir / "typed", {}, {"prlimit", "--as=67108864"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Not saved: more than 65536 bytes."), std::string::npos) << run.out;
    EXPECT_EQ(read_file(sigs + "/Ada.ans"), "old\r\n");
}

// One caller on two nodes at once: each save replaces the file whole, and
// neither leaves a file of its own behind.
TEST_F(Door_posix, TwoNodesOfOneCallerEachSaveWhole) {
    call_as("Bob");
    std::string first = dir / "first", second = dir / "second";
    write_file(first, std::string(3000, 'a'));
    write_file(second, std::string(3000, 'b'));
    for (int round = 0; round < 10; ++round) {
        auto one = std::async(std::launch::async, [&] { return run_door("e\n1\nq\n", first); });
        auto other = std::async(std::launch::async, [&] { return run_door("e\n1\nq\n", second); });
        EXPECT_EQ(one.get().status, 0);
        EXPECT_EQ(other.get().status, 0);
        std::string saved = read_file(sigs + "/Bob.ans");
        EXPECT_TRUE(saved == std::string(3000, 'a') + "\r\n" || saved == std::string(3000, 'b') + "\r\n")
            << visible(saved.substr(0, 80));
        EXPECT_TRUE(fs::is_empty(sigs + "/orvsig.work"));
    }
}

// The whole road on the sample BBS: the door installed by install.bat in
// the exec directory, the drop file as a Linux BBS writes it (CHAIN.TXT,
// bare LF line ends), and a message posted afterwards through the node
// runner carries the signature the caller wrote, after the text.
TEST(DoorOnTheSampleBbs_posix, TheSignatureWrittenThroughTheDoorIsPosted) {
    TempDir dir;
    harness::RunResult installed = sample_bbs::run({"install", dir.path()});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    const std::string folder = dir / "bbs/node1";
    fs::create_directories(folder);
    write_file(folder + "/CHAIN.TXT", "7\nCy Door\n");
    write_file(dir / "typed", A + "HCy" + A + "N was here\n");
    harness::RunOptions keys;
    keys.input = "e\n1\nq\n";
    harness::RunResult door = harness::run({dir / "sbbs/exec/orvsig", folder, "--", "/bin/sh", "-c",
                                            "cat \"$1\" > \"$0\"", "%s", dir / "typed"}, keys);
    ASSERT_EQ(door.status, 0);
    ASSERT_NE(door.out.find("Your colour signature is saved."), std::string::npos) << door.out;
    EXPECT_EQ(read_file(dir / "sigs/Cy Door.ans"), A + "HCy" + A + "N was here\r\n");

    write_file(dir / "body", "Hello all\r\n");
    harness::RunResult posted = sample_bbs::run({"node", dir.path(), "1", "Cy Door", dir / "body"});
    ASSERT_EQ(posted.status, 0) << posted.out << posted.err;
    std::string message = read_file(folder + "/INPUT.MSG");
    EXPECT_EQ(message.rfind("Hello all\r\n" + A + "HCy" + A + "N was here\r\n", 0), 0u) << visible(message);
}

// On WWIV the signature keeps WWIV's heart codes, and Ctrl-A codes go.
TEST_F(Door_posix, KeepsTheColourCodesOfTheBbsItIsToldOf) {
    call_as("Ada");
    const std::string codes = "\x03" "5Ada" + A + "H|12x";
    harness::RunResult wwiv = write_signature(1, codes, {"--codes", "wwiv"});
    EXPECT_EQ(visible(read_file(sigs + "/Ada.ans")), visible("\x03" "5AdaH|12x\r\n")) << wwiv.out;
    harness::RunResult synchronet = write_signature(1, codes + " ", {"--codes", "synchronet"});
    EXPECT_EQ(visible(read_file(sigs + "/Ada.ans")), visible("5Ada" + A + "H|12x \r\n")) << synchronet.out;

    // Shown as WWIV's reader shows it: the pipe code's colour, not the code.
    write_file(sigs + "/Ada.ans", "|12Ada\r\n");
    harness::RunResult shown = run_door("s\nq\n", "", {"--codes", "wwiv"});
    EXPECT_EQ(shown.out.find("|12"), std::string::npos) << visible(shown.out);
    EXPECT_NE(shown.out.find("\x1b[0;1;31mAda"), std::string::npos) << visible(shown.out);
}

// Names that Windows does not keep as they are spelt: a device name opens
// the device, a blank or a dot at the end is stripped (and would name
// another caller's file). The stages cannot open them, so the door makes none.
TEST_F(Door_win32, RefusesTheNamesWindowsDoesNotKeep) {
    struct Case {
        std::string user;
        bool colour, plain;  // whether the name may have one
    } cases[] = {
        {"CON", false, false}, {"nul", false, false}, {"COM1.txt", false, false}, {"Lpt9", false, false},
        {"Bob ", true, false}, {"Bob.", true, false}, {"Bob", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        call_as(c.user);
        harness::RunResult run = run_door("s\nq\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.find("Your name cannot have a colour signature.") == std::string::npos, c.colour) << run.out;
        EXPECT_EQ(run.out.find("Your name cannot have a plain signature.") == std::string::npos, c.plain) << run.out;
    }
}

// A name with control bytes in it reaches the caller's screen written out.
TEST_F(Door, ShowsTheCallersNameWithoutObeyingIt) {
    call_as("Bob\x1b[2J\x07");
    harness::RunResult run = run_door("q\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Signatures of Bob\\x1b[2J\\x07"), std::string::npos) << visible(run.out);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << visible(run.out);
}

// WWIV names the drop file itself on a door's command line (%1).
TEST_F(Door, TakesTheDropFileInPlaceOfItsFolder) {
    write_file(node + "/CHAIN.TXT", "7\r\nBob\r\n");
    write_file(sigs + "/Bob", "plain\r\n");
    std::vector<std::string> argv = harness::program_command("orvsig");
    argv.back() = program_path(door_program());
    argv.push_back(program_path(node + "/CHAIN.TXT"));
    harness::RunOptions keys;
    keys.input = "s\nq\n";
    if (harness::testing_win32_build()) keys.environment = harness::wine_environment();
    harness::RunResult run = harness::run(argv, keys);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Signatures of Bob"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("plain\n"), std::string::npos) << run.out;
}

// With a file or a line missing the door says so and ends at once.
TEST_F(Door, EndsWithANoteWhenTheDropFileOrTheConfigurationIsMissing) {
    struct Case {
        const char* what;
        void (*spoil)(const std::string& exec, const std::string& node);
        const char* note;
    } cases[] = {
        {"no drop file", [](const std::string&, const std::string& n) { fs::remove(n + "/chain.txt"); },
         "orvsig: no chain.txt in "},
        {"a drop file of one line", [](const std::string&, const std::string& n) { write_file(n + "/chain.txt", "7\r\n"); },
         "orvsig: chain.txt: end of text"},
        {"no configuration", [](const std::string& e, const std::string&) { fs::remove(e + "/orvand.cfg"); },
         "orvsig: no orvand.cfg in "},
        {"a configuration without lines", [](const std::string& e, const std::string&) { write_file(e + "/orvand.cfg", ""); },
         "orvsig: orvand.cfg: end of text"},
        {"no drop folder", [](const std::string&, const std::string& n) { fs::remove_all(n); }, "orvsig: no chain.txt in "},
        {"two drop files that differ in case",
         [](const std::string&, const std::string& n) { write_file(n + "/CHAIN.TXT", "7\r\nMallory\r\n"); },
         "orvsig: several files chain.txt in different letter case in "},
        // A drop file from before the call is another caller's, left by a
        // door that writes none.
        {"an old drop file",
         [](const std::string&, const std::string& n) {
             fs::last_write_time(n + "/chain.txt", fs::file_time_type::clock::now() - std::chrono::minutes(11));
         },
         "orvsig: the drop file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(exec);
        fs::remove_all(node);
        SetUp();
        call_as("Bob");
        c.spoil(exec, node);
        harness::RunResult run = run_door("s\nq\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind(c.note, 0), 0u) << run.out;
    }
}

// The caller at a terminal: the editor runs on it, the saved signature
// shows in its colours, and the menu's keys remove it again.
TEST_F(Door_posix, TheMenuOnTheCallersTerminal) {
    call_as("Ada Lovell");
    write_file(dir / "typed", A + "HAda" + A + "N Lovell\r\n");
    // The editor saves only when it has the terminal, as a caller's editor
    // would; it is named from the folder where the door starts, and runs there.
    fs::create_directories(dir / "control");
    write_file(dir / "editor", "#!/bin/sh\npwd > '" + (dir / "control/editor-folder") + "'\n[ -t 0 ] && [ -t 1 ] && cat '" +
                                   (dir / "typed") + "' > \"$1\"\n");
    fs::permissions(dir / "editor", fs::perms::owner_all);
    std::string command = "cd '" + node + "' && LC_ALL=C.UTF-8 '" + door + "' . -- ../editor %s; echo $? > '" +
                          (dir / "control/status") + "'; exec sleep 600";
    harness::TmuxPane pane(dir / "control", command);
    ASSERT_TRUE(pane.wait_for_text("S show, E write, R remove, Q quit:")) << pane.screen();
    pane.type("e");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("Which one? 1 colour, 2 plain:")) << pane.screen();
    pane.type("1");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("Your colour signature is saved.")) << pane.screen();
    EXPECT_EQ(read_file(sigs + "/Ada Lovell.ans"), A + "HAda" + A + "N Lovell\r\n");
    EXPECT_EQ(pane.control_file("editor-folder"), node + "\n");
    pane.type("s");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("Ada Lovell")) << pane.screen();
    ASSERT_TRUE(pane.wait_for_text("You have no plain signature.")) << pane.screen();
    // Ctrl-A H is high intensity on the caller's screen, Ctrl-A N normal again.
    bool bright = false;
    std::string screen;
    for (const std::string& row : pane.rows(true)) {
        bright = bright || row.starts_with("\x1b[1mAda\x1b[0m");
        screen += row + "\n";
    }
    EXPECT_TRUE(bright) << visible(screen);
    pane.type("r");
    pane.keys({"Enter"});
    pane.type("1");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("Remove your colour signature? (Y/N)")) << pane.screen();
    pane.type("y");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_text("Removed.")) << pane.screen();
    pane.type("q");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_until([&] { return !pane.control_file("status").empty(); })) << pane.screen();
    EXPECT_EQ(pane.control_file("status"), "0\n");
    EXPECT_FALSE(exists(sigs + "/Ada Lovell.ans"));
}

// WWIV's own full-screen editor as the door's editor, on the caller's
// terminal: the caller types, saves with Escape and S, and the text is the
// signature, its bare LF line ends made CR LF. The wwivfsed of the WWIV
// installed on this machine (ORV_WWIV, else /opt/wwiv).
TEST_F(Door_posix, WwivfsedWritesTheSignatureOnTheCallersTerminal) {
    const char* installed = std::getenv("ORV_WWIV");
    const std::string wwivfsed = std::string(installed && *installed ? installed : "/opt/wwiv") + "/wwivfsed";
    if (!fs::is_regular_file(wwivfsed)) GTEST_SKIP() << "no WWIV installed here: no " << wwivfsed;
    call_as("Ada Lovell");
    fs::create_directories(dir / "control");
    std::string command = "cd '" + node + "' && TERM=ansi '" + door + "' . -- '" + wwivfsed + "' -F; echo $? > '" +
                          (dir / "control/status") + "'; exec sleep 600";
    harness::TmuxPane pane(dir / "control", command);
    ASSERT_TRUE(pane.wait_for_text("S show, E write, R remove, Q quit:")) << pane.screen();
    pane.type("e");
    pane.keys({"Enter"});
    pane.type("2");
    pane.keys({"Enter"});
    // wwivfsed draws its screen only once curses has its terminal; with the
    // whole suite running that took over 10 s once.
    ASSERT_TRUE(pane.wait_for_text("(ESC or /=Menu/Help)", 60)) << pane.screen();
    pane.type("Ada was here");
    pane.keys({"Enter"});
    pane.type("twice");
    pane.keys({"Escape"});
    ASSERT_TRUE(pane.wait_for_text("S=Save")) << pane.screen();
    pane.type("S");
    ASSERT_TRUE(pane.wait_for_text("Your plain signature is saved.")) << pane.screen();
    EXPECT_EQ(visible(read_file(sigs + "/Ada Lovell")), visible("Ada was here\r\ntwice\r\n"));
    EXPECT_EQ(stage_appends("orvpen5"), "Ada was here\r\ntwice\r\n");
    pane.type("q");
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_until([&] { return !pane.control_file("status").empty(); })) << pane.screen();
    EXPECT_EQ(pane.control_file("status"), "0\n");
}

}  // namespace
