// The WWIV 5 set-up of the sysop's guide on the real BBS: the WWIV installed
// on this machine (ORV_WWIV, else /opt/wwiv), a fresh BBS made as a sysop
// makes it (wwivconfig --initialize, then wwivconfig's screens in a terminal
// for the sysop account, the new-user security level and the editor entry
// typed as the guide gives it), the package installed with the guide's commands,
// callers signed up and posting over telnet by typing into wwivfsed, and
// the stored messages read back with wwivutil.
#include <gtest/gtest.h>

#include <cctype>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/guide.h"
#include "tests/support/harness.h"
#include "tests/support/linux_package.h"
#include "tests/support/stage_files.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/telnet_caller.h"

namespace fs = std::filesystem;
using harness::read_file;
using harness::TempDir;
using harness::TelnetCaller;

namespace {

const std::string source_dir = ORV_SOURCE_DIR;
const std::string native_tree = ORV_NATIVE_TREE;
const std::string guide_heading = "## Editor set-up in WWIV 5";
// The field of wwivconfig that holds an editor's command line.
constexpr std::size_t command_line_field = 66;
const std::string password = "SECRET";
// The tagline header as the guide's line hands it back to WWIV: its colours
// in pipe codes (normal ---, bright red ORVD v1.1, red *, a bright red
// tagline).
const std::string wwiv_header = "|07---|12ORVD v1.1 |04* ";
// The pipe code that colours a tagline of no colour of its own.
const std::string plain_tagline_colour = "|12";

// A line as a reader shows it: Ctrl-A codes and pipe codes left out.
std::string shown(const std::string& line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\x01') {
            ++i;
        } else if (line[i] == '|' && i + 2 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])) &&
                   std::isdigit(static_cast<unsigned char>(line[i + 2]))) {
            i += 2;
        } else {
            text += line[i];
        }
    }
    return text;
}

// The guide's WWIV section: its first code block is the install commands, its
// second the editor's command line.
struct GuideSetUp {
    std::string install;
    std::string command_line;
};

GuideSetUp guide_set_up() {
    std::vector<std::string> blocks = guide::code_blocks(guide::section(guide_heading));
    if (blocks.size() < 2) return {};
    std::string line = blocks[1];
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return {blocks[0], line};
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// One character a caller's ANSI terminal shows, in the colour it shows it.
struct ShownCharacter {
    char c;
    int foreground;  // 0 to 7, ANSI's order: black, red, green, yellow, blue, magenta, cyan, white
    bool bright;
};

// What a terminal shows of `bytes`, character by character, following the
// colour escape sequences (SGR) and leaving out every other sequence and
// the telnet commands.
std::vector<ShownCharacter> as_screen(const std::string& bytes) {
    std::vector<ShownCharacter> shown;
    int foreground = 7;
    bool bright = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = bytes[i];
        if (c == 0xff && i + 1 < bytes.size()) {
            unsigned char command = bytes[i + 1];
            i += (command >= 0xfb && command <= 0xfe) ? 2 : 1;
        } else if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[end]))) ++end;
            if (end < bytes.size() && bytes[end] == 'm') {
                std::stringstream parameters(bytes.substr(i + 2, end - i - 2));
                std::string parameter;
                bool any = false;
                while (std::getline(parameters, parameter, ';')) {
                    any = true;
                    int n = parameter.empty() ? 0 : std::stoi(parameter);
                    if (n == 0) foreground = 7, bright = false;
                    else if (n == 1) bright = true;
                    else if (n == 22) bright = false;
                    else if (n >= 30 && n <= 37) foreground = n - 30;
                    else if (n == 39) foreground = 7;
                }
                if (!any) foreground = 7, bright = false;
            }
            i = end;
        } else if (c == 0x1b) {
            ++i;
        } else if (c >= ' ' && c < 0x7f) {
            shown.push_back({static_cast<char>(c), foreground, bright});
        }
    }
    return shown;
}

// A caller's account on the BBS, made by the new-user sign-up.
struct Account {
    std::string handle;   // as typed; WWIV keeps it in capitals
    std::string number;
};
const Account ada{"Ada Lovell", "2"};
const Account bob{"Bob Marten", "3"};
const Account cy{"Cy Nobody", "4"};

// One message as wwivutil's dump shows it: control bytes as [^A] … [ESC],
// which this reads back into bytes; empty lines are not shown.
struct StoredMessage {
    std::string from;
    std::string title;
    std::vector<std::string> lines;
};

std::string undumped(const std::string& line) {
    std::string bytes;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line.compare(i, 2, "[^") == 0 && i + 3 < line.size() && line[i + 3] == ']') {
            bytes += static_cast<char>(line[i + 2] - '@');
            i += 3;
        } else if (line.compare(i, 5, "[ESC]") == 0) {
            bytes += '\x1b';
            i += 4;
        } else {
            bytes += line[i];
        }
    }
    return bytes;
}

// The lines of a file, without their line ends.
std::vector<std::string> text_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Lines as wwivutil's dump shows them: blanks at a line's start dropped,
// empty lines left out.
std::vector<std::string> as_dumped(const std::vector<std::string>& lines) {
    std::vector<std::string> shown;
    for (const std::string& line : lines) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start != std::string::npos) shown.push_back(line.substr(start));
    }
    return shown;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class WWIV5 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (const char* problem = make_bbs()) why_not_ = problem;
    }
    static void TearDownTestSuite() { home_.reset(); }

    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_EQ(why_not_, "") << why_not_;
    }

    static std::string bbs() { return home_->path() + "/wwiv"; }

    // The installed WWIV this suite runs against: a folder holding its
    // programs and install/*.zip, the zipped folders of WWIV's install/
    // tree. A machine without one skips the suite, saying so.
    static void find_wwiv() {
        const char* named = std::getenv("ORV_WWIV");
        cache_ = named && *named ? named : "/opt/wwiv";
        for (const char* program : {"bbs", "wwivconfig", "wwivutil", "wwivfsed"}) {
            if (!harness::exists(cache_ + "/" + program)) {
                skip_ = "no WWIV 5 installed: " + cache_ + "/" + program +
                        " is missing (set ORV_WWIV to the folder that holds WWIV's programs and install/*.zip)";
                return;
            }
        }
        if (!harness::exists(cache_ + "/install/data.zip")) skip_ = "no WWIV 5 installed: " + cache_ + "/install/data.zip is missing";
    }

    static const char* make_bbs() {
        find_wwiv();
        if (!skip_.empty()) return nullptr;
        home_ = std::make_unique<TempDir>();
        fs::create_directories(bbs());
        for (const char* program : {"bbs", "wwivconfig", "wwivutil", "wwivfsed"}) {
            fs::copy_file(cache_ + "/" + program, bbs() + "/" + program);
        }
        for (const auto& zip : fs::directory_iterator(cache_ + "/install")) {
            fs::copy_file(zip.path(), bbs() + "/" + zip.path().filename().string());
        }
        harness::RunOptions in_bbs;
        in_bbs.dir = bbs();
        harness::RunResult initialized = harness::run({"./wwivconfig", "--initialize"}, in_bbs);
        if (initialized.status != 0) return fail("wwivconfig --initialize: " + initialized.out + initialized.err);
        if (const char* failed = configure_as_sysop()) return failed;
        if (const char* failed = install_package()) return failed;
        for (const auto& sig : fs::directory_iterator(source_dir + "/samples/sigs")) {
            fs::copy_file(sig.path(), bbs() + "/sigs/" + sig.path().filename().string());
        }
        for (const Account& account : {ada, bob, cy}) {
            if (const char* failed = sign_up(account)) return failed;
        }
        return nullptr;
    }

    static const char* fail(const std::string& why) {
        problem_ = why;
        return problem_.c_str();
    }

    // wwivconfig's screens, as the sysop goes through them: the sysop
    // account, new users allowed to post in General (security level 30, no
    // restriction), and the editor entry with the guide's command line.
    static const char* configure_as_sysop() {
        GuideSetUp set_up = guide_set_up();
        if (set_up.command_line.empty()) return fail(guide::path() + " has no two code blocks under " + guide_heading);
        fs::create_directories(home_->path() + "/tmux");
        harness::TmuxPane pane(home_->path() + "/tmux",
                               "cd " + bbs() + " && ESCDELAY=25 ./wwivconfig; touch " + home_->path() + "/tmux/ended");
        auto step = [&](const std::string& screen_text) { return pane.wait_for_text(screen_text, 15); };
        if (!step("create a sysop account now?")) return fail("no sysop question:\n" + pane.screen());
        pane.type("y");
        if (!step("Create Sysop Account")) return fail("no sysop account screen:\n" + pane.screen());
        for (const char* answer : {"SYSOP", "Sam Sysop", "SECRET", "555-555-5555"}) {
            pane.type(answer);
            pane.keys({"Enter"});
        }
        pane.keys({"Escape"});
        if (!step("External Editor Configuration")) return fail("no main menu:\n" + pane.screen());

        pane.type("G");
        if (!step("Newuser Settings")) return fail("no system configuration:\n" + pane.screen());
        for (int field = 0; field < 15; ++field) pane.keys({"Down"});
        pane.keys({"Enter"});
        if (!step("New User Configuration")) return fail("no new user configuration:\n" + pane.screen());
        pane.keys({"Down", "Down"});
        pane.type("30");
        pane.keys({"Down", "Down", "Down"});
        pane.type("M");   // the restriction "messages need validation" off
        pane.keys({"Down"});
        pane.keys({"Escape"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pane.keys({"Escape"});
        if (!step("External Editor Configuration")) return fail("not back in the main menu:\n" + pane.screen());

        pane.type("E");
        if (!step("Select Editor")) return fail("no editor list:\n" + pane.screen());
        pane.type("I");
        if (!step("Insert before which")) return fail("no insert question:\n" + pane.screen());
        pane.type("1");
        pane.keys({"Enter"});
        if (!step("Use STDIO")) return fail("no editor entry:\n" + pane.screen());
        pane.type("Orvandel wwivfsed");
        pane.keys({"Enter", "Enter", "Space", "Enter", "Enter"});
        pane.type(set_up.command_line);
        pane.keys({"Enter"});
        if (!step("Remote: " + set_up.command_line)) return fail("the entry does not show the line:\n" + pane.screen());
        pane.keys({"Escape"});
        if (!step("1. Orvandel wwivfsed")) return fail("the editor is not listed:\n" + pane.screen());
        pane.keys({"Escape"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pane.type("Q");
        if (!pane.wait_for_file("ended", 15)) return fail("wwivconfig did not end:\n" + pane.screen());
        return nullptr;
    }

    // the guide's install commands, with the test's BBS for /srv/wwiv, in a
    // folder that holds the package as CPack makes it.
    static const char* install_package() {
        std::string packages = home_->path() + "/package";
        std::string why_not;
        if (!linux_package::pack(native_tree, packages, why_not)) return fail(why_not);
        std::string commands = replace_all(guide_set_up().install, "/srv/wwiv", bbs());
        harness::RunOptions in_packages;
        in_packages.dir = packages;
        harness::RunResult ran = harness::run({"bash", "-euc", commands}, in_packages);
        if (ran.status != 0) return fail("the guide's install commands:\n" + commands + "\n" + ran.out + ran.err);
        if (!harness::exists(bbs() + "/exec/orvnode")) return fail("no orvnode in the exec directory:\n" + ran.out + ran.err);
        return nullptr;
    }

    // The new-user sign-up, as a caller types it; the caller picks the
    // Orvandel editor and turns the pause off under Defaults.
    static const char* sign_up(const Account& account) {
        TelnetCaller caller(bbs(), 1, home_->path() + "/bbs-signup.log");
        const std::vector<std::pair<std::string, std::string>> steps = {
            {"NN: ", "NEW\r"}, {"More?", "\r"}, {"newuser.msg", ""}, {"More?", "\r"},
            {"account on", "Y"}, {"wide is your screen", "\r"}, {"tall is your screen", "\r"},
            {"(alias or real)", account.handle + "\r"}, {"Real Name", account.handle + "\r"},
            {"Birth Date", "12/10/1980\r"}, {"Voice Phone", "555-555-1212\r"}, {"Data Phone", "\r"},
            {"Callsign", "\r"}, {"Gender", "F"}, {"Country", "\r"}, {"Postal Code", "10001\r"},
            {"Street Address", "\r"}, {"Mail Address", "caller@example.org\r"}, {"closest to it", ""},
            {":", "3\r"}, {"to Quit :", "Q"}, {"different password", "Y"}, {"3-8 chars.", password + "\r"},
            {"Your User Number: " + account.number, ""}, {"PW:", password + "\r"},
            {"[---=", "Please validate me.\r/S\r"}, {"Anonymous?", "N"}, {"to others?", "N"},
            {"Attach a file", "N"}};
        for (const auto& [prompt, keys] : steps) {
            if (!caller.wait_for(prompt)) return fail("sign-up of " + account.handle + ": no \"" + prompt + "\":\n" + caller.tail());
            caller.type(keys);
        }
        if (!caller.wait_for("[General]: ", logon_answers())) return fail("no main menu after the sign-up:\n" + caller.tail());
        const std::vector<std::pair<std::string, std::string>> defaults = {
            {"", "D"}, {"Defaults: ", "3"}, {"Defaults: ", "9"}, {"Orvandel wwivfsed", ""},
            {"(Q=No Change) ?", "1\r"}, {"Defaults: ", "Q"}, {"[General]: ", ""}};
        for (const auto& [prompt, keys] : defaults) {
            if (!caller.wait_for(prompt, logon_answers())) return fail("defaults of " + account.handle + ": no \"" + prompt + "\":\n" + caller.tail());
            caller.type(keys);
        }
        return nullptr;
    }

    static std::map<std::string, std::string> logon_answers() {
        return {{"More? [Y/n/c]", "\r"}, {"Read your mail now?", "N"}, {"Scan All Message Areas", "N"}};
    }

    // A caller logged on at the General sub-board's prompt.
    static std::unique_ptr<TelnetCaller> log_on(const Account& account, int instance) {
        auto caller = std::make_unique<TelnetCaller>(bbs(), instance,
                                                     home_->path() + "/bbs-" + std::to_string(instance) + ".log");
        EXPECT_TRUE(caller->wait_for("NN: ")) << caller->tail();
        caller->type(account.number + "\r");
        EXPECT_TRUE(caller->wait_for("PW:")) << caller->tail();
        caller->type(password + "\r");
        EXPECT_TRUE(caller->wait_for("[General]: ", logon_answers())) << caller->tail();
        return caller;
    }

    // Posts in General as far as wwivfsed's screen, types `lines` and opens
    // the editor's menu.
    static void start_post(TelnetCaller& caller, const std::string& title, const std::vector<std::string>& lines) {
        caller.type("P");
        ASSERT_TRUE(caller.wait_for("Title:")) << caller.tail();
        caller.type(title + "\r");
        ASSERT_TRUE(caller.wait_for("[INS]")) << "wwivfsed did not reach the caller:\n" << caller.tail();
        // Enter between the lines, none after the last: wwivfsed saves the
        // line the cursor ends on, empty or not.
        for (std::size_t i = 0; i < lines.size(); ++i) caller.type((i ? "\r" : "") + lines[i]);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Escape opens wwivfsed's menu once curses has waited out a key
        // sequence (a second); S then saves, A aborts.
        caller.type("\x1b");
        ASSERT_TRUE(caller.wait_for("=Save")) << caller.tail();
    }

    static void end_post(TelnetCaller& caller, const std::string& key) {
        caller.type(key);
        ASSERT_TRUE(caller.wait_for("[General]: ", {{"Anonymous?", "N"}}, 30)) << caller.tail();
    }

    static std::vector<StoredMessage> stored_messages() {
        // Until the first message the sub-board has no message file, and
        // wwivutil fails on it.
        if (!harness::exists(bbs() + "/msgs/GENERAL.dat")) return {};
        harness::RunOptions in_bbs;
        in_bbs.dir = bbs();
        harness::RunResult dump = harness::run({"./wwivutil", "messages", "dump", "GENERAL"}, in_bbs);
        EXPECT_EQ(dump.status, 0) << dump.err;
        std::vector<StoredMessage> messages;
        std::istringstream in(dump.out);
        const std::string rule(72, '-');
        bool in_text = false;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("#", 0) == 0 && line.find("From: ") != std::string::npos && !in_text) {
                std::size_t from = line.find("From: ") + 6;
                std::string name = line.substr(from, line.find("   date:") - from);
                messages.push_back({name.substr(0, name.find_last_not_of(' ') + 1), "", {}});
            } else if (messages.empty()) {
                continue;
            } else if (line.rfind("title: ", 0) == 0 && !in_text) {
                messages.back().title = line.substr(7);
            } else if (line == rule) {
                in_text = !in_text;
            } else if (in_text) {
                messages.back().lines.push_back(undumped(line));
            }
        }
        return messages;
    }

    static std::string sig(const std::string& name) { return read_file(source_dir + "/samples/sigs/" + name); }

    // The signature files as the chain hands them back to WWIV: with a
    // colour signature, its Ctrl-A codes said in pipe codes and each later
    // line's colour said again (the fixture beside this test); plain ones
    // as they are.
    static std::string signatures_in_pipe_codes(const std::vector<std::string>& names) {
        std::string joined_names, raw;
        for (const std::string& name : names) {
            joined_names += (joined_names.empty() ? "" : " and ") + name;
            raw += sig(name);
        }
        const std::string fixture = source_dir + "/tests/wwiv/" + joined_names + " in pipe codes";
        return harness::exists(fixture) ? read_file(fixture) : raw;
    }

    static std::set<std::string> taglines() {
        std::vector<std::string> lines = text_lines(read_file(source_dir + "/samples/taglines.orv"));
        return {lines.begin(), lines.end()};
    }

    // The caller's text, the signature files' lines, then one tagline
    // behind its header, as wwivutil shows the message.
    static void expect_finished(const StoredMessage& message, const std::vector<std::string>& text,
                                const std::vector<std::string>& signatures) {
        std::vector<std::string> expected = as_dumped(text);
        expected = joined(expected, as_dumped(text_lines(signatures_in_pipe_codes(signatures))));
        // The tagline stage appends nothing on a draw of 0, one message in 500.
        const bool drew_no_tagline = message.lines.size() == expected.size();
        if (!drew_no_tagline) {
            ASSERT_EQ(message.lines.size(), expected.size() + 1) << dumped(message);
        }
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(harness::visible(message.lines[i]), harness::visible(expected[i])) << "line " << i + 1;
        }
        if (drew_no_tagline) return;
        const std::string& last = message.lines.back();
        ASSERT_EQ(last.rfind(wwiv_header, 0), 0u) << harness::visible(last);
        // A tagline of no colour of its own is bright red; one with its own
        // Ctrl-A codes has them in pipe codes.
        const std::string tagline = last.substr(wwiv_header.size());
        bool one_of_them = false;
        for (const std::string& line : taglines()) {
            if (line.rfind('\x01', 0) != 0 && tagline == plain_tagline_colour + line) one_of_them = true;
            if (line.rfind('\x01', 0) == 0 && tagline.rfind('|', 0) == 0 && shown(tagline) == shown(line)) one_of_them = true;
        }
        EXPECT_TRUE(one_of_them) << harness::visible(last);
    }

    // The same message byte for byte as WWIV stored it: each line ended by
    // CR LF, the signature files in pipe codes (blanks and empty lines too),
    // in the sub-board's file (expect_finished holds the tagline block).
    static void expect_stored_bytes(const std::vector<std::string>& text, const std::vector<std::string>& signatures) {
        std::string expected = stage_files::crlf_lines(text);
        expected += signatures_in_pipe_codes(signatures);
        std::string base = read_file(bbs() + "/msgs/GENERAL.dat");
        EXPECT_NE(base.find(expected), std::string::npos) << harness::visible(expected);
    }

    static std::string dumped(const StoredMessage& message) {
        std::string all = "From " + message.from + ", " + message.title + ":\n";
        for (const std::string& line : message.lines) all += harness::visible(line) + "\n";
        return all;
    }

    // Nothing of the interpreter or the stages reaches the caller's screen.
    static void expect_no_machinery(const TelnetCaller& caller) {
        std::string shown = caller.shown();
        for (const char* word : {"Bad command", "File not found", "orvpre", "orvwrap", "copy "}) {
            EXPECT_EQ(shown.find(word), std::string::npos) << word << " reached the caller:\n" << caller.tail();
        }
    }

    static inline std::unique_ptr<TempDir> home_;
    static inline std::string cache_;
    static inline std::string skip_;
    static inline std::string problem_;
    static inline std::string why_not_;
};

TEST_F(WWIV5, GuideCommandLineFitsTheFieldAndIsStoredWhole) {
    GuideSetUp set_up = guide_set_up();
    EXPECT_LE(set_up.command_line.size(), command_line_field) << set_up.command_line;
    EXPECT_EQ(set_up.command_line.find('\n'), std::string::npos) << "the line is one line";
    // editors.dat: description[81], filename[81] (Remote), bbs_type,
    // old flags, flags (16 bits), filenamecon[81] (Local), …
    std::string record = read_file(bbs() + "/data/editors.dat");
    ASSERT_EQ(record.size(), 366u);
    EXPECT_EQ(std::string(record.c_str()), "Orvandel wwivfsed");
    EXPECT_EQ(std::string(record.c_str() + 81), set_up.command_line);
    EXPECT_EQ(record[162], 0) << "BBS Type WWIV";
    unsigned flags = static_cast<unsigned char>(record[164]) | static_cast<unsigned char>(record[165]) << 8;
    EXPECT_NE(flags & 0x08, 0u) << "Use STDIO: Yes";
    EXPECT_NE(flags & 0x10, 0u) << "Use Temp: Yes";
    EXPECT_EQ(std::string(record.c_str() + 166), "") << "Local: empty";
}

// Ada's handle reaches the chain in capitals; her signature files are
// spelt "Ada Lovell" and are found, colour codes and all.
TEST_F(WWIV5, CallerWithBothSignaturesInCapitals) {
    std::size_t before = stored_messages().size();
    auto caller = log_on(ada, 1);
    const std::vector<std::string> text = {"Has anyone beaten the dragon door?", "I keep running out of turns."};
    start_post(*caller, "Dragon door", text);
    end_post(*caller, "S");
    expect_no_machinery(*caller);
    // The drop file that WWIV wrote for the editor, which orvnode takes.
    std::vector<std::string> drop = text_lines(read_file(bbs() + "/e/1/temp/chain.txt"));
    ASSERT_GE(drop.size(), 2u);
    EXPECT_EQ(drop[1], "ADA LOVELL");
    caller->hang_up();

    std::vector<StoredMessage> messages = stored_messages();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back().from, "Ada Lovell #2 @0");
    EXPECT_EQ(messages.back().title.rfind("Dragon door", 0), 0u) << messages.back().title;
    expect_finished(messages.back(), text, {"Ada Lovell.ans", "Ada Lovell"});
    expect_stored_bytes(text, {"Ada Lovell.ans", "Ada Lovell"});
}

// A caller reading the message sees the chain's colours as colours: the
// header's normal ---, bright red ORVD v1.1, red *, the bright red tagline,
// and the colour signature's own colours, with no code letters among them.
TEST_F(WWIV5, AReaderSeesTheHeaderAndSignatureInTheirColours) {
    auto writer = log_on(ada, 1);
    start_post(*writer, "Colours", {"In colour, I hope."});
    end_post(*writer, "S");
    writer->hang_up();
    const std::size_t number = stored_messages().size();

    auto reader = log_on(bob, 1);
    // Scan the sub-board, then read the message by its number.
    const std::map<std::string, std::string> pauses = {{"More? [Y/n/c]", "Y"}, {"[PAUSE]", "\r"}};
    reader->type("S");
    ASSERT_TRUE(reader->wait_for("Start listing at", pauses, 30)) << reader->tail();
    reader->type(std::to_string(number) + "\r");
    ASSERT_TRUE(reader->wait_for("Q=Quit", pauses, 30)) << reader->tail();
    const std::size_t from = reader->received().size();
    reader->type(std::to_string(number) + "\r");
    ASSERT_TRUE(reader->wait_for("Q=Quit", pauses, 30)) << reader->tail();
    const std::vector<ShownCharacter> screen = as_screen(reader->received().substr(from));
    reader->hang_up();
    std::string text;
    for (const ShownCharacter& shown : screen) text += shown.c;
    for (const char* stray : {"NR* ", "RHORVD", "HCAda", "HB."}) {
        EXPECT_EQ(text.find(stray), std::string::npos) << "code letters on the screen: " << stray << "\n" << text;
    }
    const std::size_t header = text.find("---ORVD v1.1 * ");
    ASSERT_NE(header, std::string::npos) << text;
    struct Expected {
        std::size_t at;
        const char* what;
        int foreground;
        bool bright;
    } expected[] = {
        {header, "---, normal", 7, false},
        {header + 3, "ORVD v1.1, bright red", 1, true},
        {header + 13, "*, red", 1, false},
    };
    for (const Expected& e : expected) {
        ASSERT_LT(e.at, screen.size());
        EXPECT_EQ(screen[e.at].foreground, e.foreground) << e.what;
        EXPECT_EQ(screen[e.at].bright, e.bright) << e.what;
    }
    // The tagline bright red, unless it has a colour of its own.
    const std::string drawn = text.substr(header + 15, text.find("\n", header) - header - 15);
    bool plain = true;
    for (const std::string& line : taglines()) {
        if (line.rfind('\x01', 0) == 0 && drawn.rfind(shown(line).substr(0, 20), 0) == 0) plain = false;
    }
    if (plain) {
        ASSERT_LT(header + 15, screen.size());
        EXPECT_EQ(screen[header + 15].foreground, 1) << "the tagline, bright red";
        EXPECT_TRUE(screen[header + 15].bright) << "the tagline, bright red";
    }
    const std::size_t name = text.find("Ada Lovell  night caller");
    ASSERT_NE(name, std::string::npos) << text;
    // Her name's |11 reaches the screen as cyan: WWIV's reader sends it as
    // ESC [36m after a |07, without the bold of its high intensity.
    EXPECT_EQ(screen[name].foreground, 6) << "Ada Lovell in cyan";
    EXPECT_EQ(screen[name + 12].foreground, 5) << "night caller in magenta";
}

TEST_F(WWIV5, CallerWithoutSignatures) {
    std::size_t before = stored_messages().size();
    auto caller = log_on(cy, 1);
    const std::vector<std::string> text = {"Nothing to sign with."};
    start_post(*caller, "Plain", text);
    end_post(*caller, "S");
    expect_no_machinery(*caller);
    caller->hang_up();

    std::vector<StoredMessage> messages = stored_messages();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back().from, "Cy Nobody #4 @0");
    expect_finished(messages.back(), text, {});
    expect_stored_bytes(text, {});
}

TEST_F(WWIV5, AbortedEditStoresNothing) {
    std::size_t before = stored_messages().size();
    auto caller = log_on(ada, 1);
    start_post(*caller, "Never mind", {"I changed my mind."});
    caller->type("A");
    EXPECT_TRUE(caller->wait_for("Aborted.")) << caller->tail();
    EXPECT_TRUE(caller->wait_for("[General]: ")) << caller->tail();
    expect_no_machinery(*caller);
    caller->hang_up();
    EXPECT_EQ(stored_messages().size(), before);
    std::string log = read_file(bbs() + "/exec/nodes/1/orvnode.log");
    EXPECT_NE(log.find("no message saved"), std::string::npos) << log;
}

// Two callers on two instances save at the same moment, three times over:
// each message has its own caller's text, signatures and a tagline.
TEST_F(WWIV5, TwoInstancesSavingAtOnce) {
    auto first = log_on(ada, 1);
    auto second = log_on(bob, 2);
    for (int round = 1; round <= 3; ++round) {
        std::size_t before = stored_messages().size();
        const std::vector<std::string> ada_text = {"Ada on instance 1, round " + std::to_string(round)};
        const std::vector<std::string> bob_text = {"Bob on instance 2, round " + std::to_string(round), "and a second line"};
        std::thread ada_types([&] { start_post(*first, "Ada " + std::to_string(round), ada_text); });
        start_post(*second, "Bob " + std::to_string(round), bob_text);
        ada_types.join();
        first->type("S");
        second->type("S");
        end_post(*first, "");
        end_post(*second, "");

        std::vector<StoredMessage> messages = stored_messages();
        ASSERT_EQ(messages.size(), before + 2);
        for (std::size_t i = before; i < messages.size(); ++i) {
            if (messages[i].from == "Ada Lovell #2 @0") {
                expect_finished(messages[i], ada_text, {"Ada Lovell.ans", "Ada Lovell"});
            } else {
                EXPECT_EQ(messages[i].from, "Bob Marten #3 @0");
                expect_finished(messages[i], bob_text, {"Bob Marten"});
            }
        }
        EXPECT_NE(messages[before].from, messages[before + 1].from);
    }
    expect_no_machinery(*first);
    expect_no_machinery(*second);
}

}  // namespace
