// The Synchronet 3 set-up of the sysop's guide on the real BBS: the
// Synchronet installed on this machine (ORV_SBBS, else /opt/sbbs), copied
// into a fresh BBS that nothing else uses (the installed one is only read),
// the package installed with the guide's Linux commands, an editor entry
// `?orvedit %f ?fseditor %f` with the guide's settings, the BBS's terminal
// server on a free port of 127.0.0.1, callers posting over telnet by typing
// into fseditor (and writing their signatures through the door orvsig, an
// online program), and the stored messages read back with Synchronet's
// smbutil.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/guide.h"
#include "tests/support/harness.h"
#include "tests/support/linux_package.h"
#include "tests/support/stage_files.h"
#include "tests/support/telnet_caller.h"

namespace fs = std::filesystem;
using harness::read_file;
using harness::TelnetCaller;
using harness::TempDir;

namespace {

const std::string source_dir = ORV_SOURCE_DIR;
const std::string native_tree = ORV_NATIVE_TREE;
const std::string linux_install_heading = "## Installing on Linux";
const std::string module_heading = "### SlyEdit or fseditor: the module orvedit.js";
const std::string password = "SECRET";

// Synchronet's bits (its sbbsdefs.h) for the settings of an editor entry
// that the guide's fseditor set-up turns on; every other field is No.
constexpr unsigned quoted_text_none = 1u << 13;
// … and of its SlyEdit set-up.
constexpr unsigned quickbbs_information_files = 1u << 10;
constexpr unsigned quoted_text_all = 1u << 12;
constexpr unsigned native_executable = 1u << 14;
constexpr unsigned word_wrap_quoted_text = 1u << 21;
constexpr unsigned retain_ctrl_a_in_quotes = 1u << 28;
// … and of an online program: I/O Method standard I/O.
constexpr unsigned intercept_standard_io = 1u << 2;
// BBS Drop File Type WWIV CHAIN.TXT.
constexpr int drop_file_wwiv_chain_txt = 2;
// … and of a sub-board's toggle options.
constexpr unsigned anonymous_posts_only = 1u << 9;
constexpr unsigned users_can_edit_posts = 1u << 28;
constexpr unsigned suppress_user_signatures = 1u << 30;

const std::string fseditor_entry = "Orvandel fseditor";
const std::string slyedit_entry = "Orvandel SlyEdit";
const std::string door_heading = "## Callers' signature files";
const std::string door_entry = "Orvandel signatures";
const std::string line_editor_prompt = "Lines, then a line with a dot alone:";
const std::string anonymous_signature = "Anonymous";

struct Account {
    std::string name;
    std::string editor;
};
const Account ada{"Ada Lovell", fseditor_entry};
const Account bob{"Bob Marten", fseditor_entry};
const Account cy{"Cy Nobody", fseditor_entry};
const Account dee{"Dee Sly", slyedit_entry};
// Dee's signature file; the others' are the package's samples.
const std::string dee_signature = "-- Dee Sly, who writes in SlyEdit\r\n";

// The caller's own signature at the BBS (data/user/NNNN.sig).
const std::string bbs_signature_mark = ", as the BBS signs";
std::string bbs_signature_of(const Account& account) { return account.name + bbs_signature_mark + "\r\n"; }

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The guide's module command line for SlyEdit, its code block.
std::string slyedit_command_line() {
    std::vector<std::string> blocks = guide::code_blocks(guide::section(module_heading));
    if (blocks.empty()) return "";
    std::string line = blocks[0];
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

// … and for fseditor as the guide names it.
std::string fseditor_command_line() {
    std::string line = replace_all(slyedit_command_line(), "?slyedit", "?fseditor");
    return guide::section(module_heading).find("`" + line + "`") == std::string::npos ? "" : line;
}

// The guide's command line of the signature door on Synchronet, with the
// BBS's exec directory for its /sbbs/exec/ and `editor` for EDITOR; empty
// when the guide has no such line.
std::string door_command_line(const std::string& exec_dir, const std::string& editor) {
    const std::string guide_line = "/sbbs/exec/orvsig %n -- EDITOR";
    if (guide::section(door_heading).find("`" + guide_line + "`") == std::string::npos) return "";
    return replace_all(replace_all(guide_line, "/sbbs/exec/", exec_dir + "/"), "EDITOR", editor);
}

// Rewrites the value of `key` in `[section]` of a Synchronet .ini file;
// false when the file has no such key there.
bool change_ini(const std::string& path, const std::string& section, const std::string& key,
                const std::function<std::string(const std::string&)>& change) {
    std::istringstream in(read_file(path));
    std::string out;
    std::string current;
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start != std::string::npos && line[start] == '[') {
            current = line.substr(start + 1, line.find(']') - start - 1);
        } else if (current == section && start != std::string::npos && line.compare(start, key.size(), key) == 0) {
            std::size_t equals = line.find('=', start);
            std::string name = line.substr(start, equals == std::string::npos ? 0 : equals - start);
            if (name.find_last_not_of(" \t") + 1 == key.size()) {
                std::string value = line.substr(equals + 1);
                value = value.substr(std::min(value.size(), value.find_first_not_of(" \t")));
                line = line.substr(0, equals + 1) + " " + change(value);
                found = true;
            }
        }
        out += line + "\n";
    }
    harness::write_file(path, out);
    return found;
}

bool set_ini(const std::string& path, const std::string& section, const std::string& key, const std::string& value) {
    return change_ini(path, section, key, [&](const std::string&) { return value; });
}

std::string hex(unsigned value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

// Control-A codes out, as smbutil shows a message.
std::string without_ctrl_a(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x01') {
            ++i;
        } else {
            text += bytes[i];
        }
    }
    return text;
}

std::vector<std::string> text_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// A free TCP port of 127.0.0.1 for the BBS's terminal server.
int free_port() {
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (probe >= 0) close(probe);
    return port;
}

// One message as smbutil shows it.
struct StoredMessage {
    std::string from;
    std::string attributes;
    std::string body;   // Ctrl-A codes removed, lines ended by CR LF
};

class Synchronet3 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (const char* problem = make_bbs()) why_not_ = problem;
    }
    static void TearDownTestSuite() {
        stop_bbs();
        home_.reset();
    }

    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_EQ(why_not_, "") << why_not_ << "\n" << bbs_log_tail();
    }

    static std::string bbs() { return home_->path() + "/sbbs"; }
    static std::string exec_dir() { return bbs() + "/exec"; }
    static std::string ctrl_dir() { return bbs() + "/ctrl"; }
    static std::string line_editor() { return home_->path() + "/line-editor"; }

    // The installed Synchronet this suite copies: its ctrl/, exec/ (with the
    // programs sbbs, smbutil and makeuser and the editor fseditor.js),
    // text/ and node directories. A machine without one skips the suite,
    // saying so.
    static void find_sbbs() {
        const char* named = std::getenv("ORV_SBBS");
        installed_ = named && *named ? named : "/opt/sbbs";
        for (const char* part : {"exec/sbbs", "exec/smbutil", "exec/makeuser", "exec/fseditor.js", "ctrl/main.ini",
                                 "ctrl/sbbs.ini", "ctrl/xtrn.ini", "ctrl/msgs.ini", "text"}) {
            if (!harness::exists(installed_ + "/" + part)) {
                skip_ = "no Synchronet 3 installed: " + installed_ + "/" + part +
                        " is missing (set ORV_SBBS to the folder that holds Synchronet's ctrl/, exec/ and text/)";
                return;
            }
        }
    }

    static const char* make_bbs() {
        find_sbbs();
        if (!skip_.empty()) return nullptr;
        home_ = std::make_unique<TempDir>();
        fs::create_directories(bbs() + "/data/user");
        for (const auto& entry : fs::directory_iterator(installed_)) {
            std::string name = entry.path().filename().string();
            if (name == "ctrl" || name == "exec" || name == "text" || name.rfind("node", 0) == 0) {
                fs::copy(entry.path(), bbs() + "/" + name, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            }
        }
        if (const char* failed = configure_as_sysop()) return failed;
        if (const char* failed = install_package()) return failed;
        fs::create_directories(bbs() + "/sigs");
        for (const auto& sig : fs::directory_iterator(source_dir + "/samples/sigs")) {
            fs::copy_file(sig.path(), bbs() + "/sigs/" + sig.path().filename().string(),
                          fs::copy_options::overwrite_existing);
        }
        // A signature under the name that an anonymous post's drop file
        // holds: it must sign no anonymous post.
        harness::write_file(bbs() + "/sigs/" + anonymous_signature, "-- signed as nobody in particular\r\n");
        harness::write_file(bbs() + "/sigs/" + dee.name, dee_signature);
        for (const Account& account : {ada, bob, cy, dee}) {
            if (const char* failed = make_user(account)) return failed;
        }
        if (const char* failed = start_bbs()) return failed;
        for (const Account& account : {ada, bob, cy, dee}) {
            if (const char* failed = choose_editor(account)) return failed;
        }
        return nullptr;
    }

    static const char* fail(const std::string& why) {
        problem_ = why;
        return problem_.c_str();
    }

    // What the sysop sets in SCFG and sbbs.ini, written into the copy's
    // files as SCFG stores them: the terminal server alone, on 127.0.0.1;
    // the guide's editor entry for fseditor; in the sub-boards, user
    // signatures suppressed (the guide), posts that their callers may edit
    // (General) and one for anonymous posts only (Debate).
    static const char* configure_as_sysop() {
        std::string sbbs_ini = ctrl_dir() + "/sbbs.ini";
        if (!set_ini(sbbs_ini, "Global", "Interface", "127.0.0.1")) return fail("sbbs.ini has no Global Interface");
        if (!set_ini(sbbs_ini, "BBS", "Options", "XTRN_MINIMIZED")) return fail("sbbs.ini has no BBS Options");
        for (const char* server : {"Mail", "FTP", "Web", "Services"}) {
            if (!set_ini(sbbs_ini, server, "AutoStart", "false")) return fail(std::string("sbbs.ini has no ") + server + " AutoStart");
        }
        std::string command_line = fseditor_command_line();
        if (command_line.empty()) return fail(guide::path() + ": no fseditor command line under " + module_heading);
        std::ofstream(ctrl_dir() + "/xtrn.ini", std::ios::app)
            << "[editor:ORVFSE]\n\tname=" << fseditor_entry << "\n\tcmd=" << command_line << "\n\tsettings="
            << hex(native_executable | quoted_text_none | word_wrap_quoted_text | retain_ctrl_a_in_quotes)
            << "\n\tars=ANSI\n\ttype=" << drop_file_wwiv_chain_txt << "\n\tsoft_cr=0\n\tquotewrap_cols=0\n"
            << "[editor:ORVSLY]\n\tname=" << slyedit_entry << "\n\tcmd=" << slyedit_command_line() << "\n\tsettings="
            << hex(native_executable | quickbbs_information_files | quoted_text_all | word_wrap_quoted_text |
                   retain_ctrl_a_in_quotes)
            << "\n\tars=ANSI AND COLS 80\n\ttype=" << drop_file_wwiv_chain_txt << "\n\tsoft_cr=0\n\tquotewrap_cols=0\n";
        // The guide's signature door, an online program of the Main section,
        // with a line editor of the sysop's for EDITOR.
        std::string door_line = door_command_line(exec_dir(), line_editor());
        if (door_line.empty()) return fail(guide::path() + ": no Synchronet line for orvsig under " + door_heading);
        harness::write_file(line_editor(),
                            "#!/bin/sh\n"
                            "# Lines of the caller up to a line '.' into the file named last.\n"
                            "for file; do :; done\n"
                            "echo \"" + line_editor_prompt + "\"\n"
                            ": > \"$file\"\n"
                            "while IFS= read -r line; do\n"
                            "  line=$(printf '%s' \"$line\" | tr -d '\\r')\n"
                            "  [ \"$line\" = . ] && break\n"
                            "  printf '%s\\n' \"$line\" >> \"$file\"\n"
                            "done\n");
        fs::permissions(line_editor(), fs::perms::owner_all, fs::perm_options::add);
        std::ofstream(ctrl_dir() + "/xtrn.ini", std::ios::app)
            << "[prog:MAIN:ORVSIG]\n\tname=" << door_entry << "\n\tars=\n\texecution_ars=\n\ttype="
            << drop_file_wwiv_chain_txt << "\n\tsettings=" << hex(native_executable | intercept_standard_io)
            << "\n\tevent=0\n\tcost=0\n\tcmd=" << door_line
            << "\n\tclean_cmd=\n\tstartup_dir=\n\ttextra=0\n\tmax_time=0\n\tmax_inactivity=0\n";
        std::string msgs_ini = ctrl_dir() + "/msgs.ini";
        auto add_bits = [&](const std::string& sub, unsigned bits) {
            return change_ini(msgs_ini, sub, "settings",
                              [&](const std::string& value) { return hex(std::stoul(value, nullptr, 0) | bits); });
        };
        if (!add_bits("sub:Local:GENERAL", suppress_user_signatures | users_can_edit_posts)) return fail("msgs.ini has no Local General");
        if (!add_bits("sub:Local:DEBATE", suppress_user_signatures | anonymous_posts_only)) return fail("msgs.ini has no Local Debate");
        return nullptr;
    }

    // The guide's Linux install commands, with the guide's answers to the
    // installer for this BBS, in a folder that holds the package as CPack
    // makes it.
    static const char* install_package() {
        std::string packages = home_->path() + "/package";
        std::string why_not;
        if (!linux_package::pack(native_tree, packages, why_not)) return fail(why_not);
        std::vector<std::string> blocks = guide::code_blocks(guide::section(linux_install_heading));
        if (blocks.empty()) return fail(guide::path() + " has no code block under " + linux_install_heading);
        harness::RunOptions in_packages;
        in_packages.dir = packages;
        // Go on, the signature directory, the BBS directory, SyncEdit
        // registered (fseditor stands in its place).
        in_packages.input = "y\n" + bbs() + "/sigs\n" + bbs() + "\ny\n";
        harness::RunResult ran = harness::run({"bash", "-euc", blocks[0]}, in_packages);
        if (ran.status != 0) return fail("the guide's install commands:\n" + blocks[0] + "\n" + ran.out + ran.err);
        for (const char* file : {"orvnode", "orvedit.js", "orvwrap.bat", "doscmd"}) {
            if (!harness::exists(exec_dir() + "/" + file)) return fail(std::string("no ") + file + " in the exec directory:\n" + ran.out + ran.err);
        }
        return nullptr;
    }

    // The sysop's tool makeuser, with everything that the logon would
    // otherwise ask for.
    static const char* make_user(const Account& account) {
        harness::RunOptions in_exec;
        in_exec.dir = exec_dir();
        harness::RunResult made = harness::run({exec_dir() + "/makeuser", ctrl_dir(), account.name, "-P", password,
                                                "-R", account.name, "-G", "F", "-B", "12/10/80", "-L", "Gotham, NY",
                                                "-T", "555-555-1212", "-N", "caller@example.org", "-Z", "10001",
                                                "-A", "1 Main Street"},
                                               in_exec);
        std::size_t number = made.out.find("User record #");
        if (made.status != 0 || number == std::string::npos || made.out.find("created successfully") == std::string::npos) {
            return fail("makeuser " + account.name + ": " + made.out + made.err);
        }
        // The caller's own signature at the BBS, which the BBS would append
        // after the chain's tagline; the guide has the sub-boards suppress it.
        char file[16];
        user_numbers_[account.name] = std::stoul(made.out.substr(number + 13));
        std::snprintf(file, sizeof file, "%04lu.sig", user_numbers_[account.name]);
        harness::write_file(bbs() + "/data/user/" + file, bbs_signature_of(account));
        return nullptr;
    }

    // sbbs with its terminal server alone on a free port, no timed events
    // (they would reach out to the network), in the foreground.
    static const char* start_bbs() {
        port_ = free_port();
        if (port_ == 0) return fail("no free port on 127.0.0.1");
        std::string log = bbs_log();
        std::string port_setting = "tp" + std::to_string(port_);
        std::string control = ctrl_dir();
        std::string program = exec_dir() + "/sbbs";
        pid_ = fork();
        if (pid_ == 0) {
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            int nothing = open("/dev/null", O_RDONLY);
            dup2(nothing, 0);
            dup2(out, 1);
            dup2(out, 2);
            setpgid(0, 0);
            setenv("SBBSCTRL", control.c_str(), 1);
            if (chdir(exec_dir().c_str()) != 0) _exit(127);
            execl(program.c_str(), "sbbs", "t!", port_setting.c_str(), "ne", "nd", control.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ < 0) return fail("fork failed");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (harness::exists(log) && read_file(log).find("Terminal Server thread started") != std::string::npos) {
                return nullptr;
            }
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return fail("sbbs ended at its start:\n" + bbs_log_tail());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return fail("sbbs's terminal server did not start in 60 s:\n" + bbs_log_tail());
    }

    static void stop_bbs() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    static std::string bbs_log() { return home_->path() + "/sbbs.log"; }

    static std::string bbs_log_tail() {
        if (!home_ || !harness::exists(bbs_log())) return "";
        std::string all = read_file(bbs_log());
        return all.substr(all.size() > 3000 ? all.size() - 3000 : 0);
    }

    // What the logon shows on the way: pauses and the bulletins' prompt.
    static std::map<std::string, std::string> logon_answers() {
        return {{"[Hit a key]", "\r"}, {"bulletin or [Quit]: ", "Q\r"}};
    }

    // The main menu's prompt ends with the current sub-board's name.
    static std::string prompt_of(const std::string& sub) { return "] " + sub + ": "; }

    // A caller who logs on by name lands in the sub-board of the last call,
    // Notices on the first.
    static std::unique_ptr<TelnetCaller> log_on(const Account& account, const std::string& sub) {
        auto caller = std::make_unique<TelnetCaller>(port_);
        EXPECT_TRUE(caller->wait_for("Login: ", {}, 30)) << caller->tail();
        caller->type(account.name + "\r");
        EXPECT_TRUE(caller->wait_for("Password: ")) << caller->tail();
        caller->type(password + "\r");
        EXPECT_TRUE(caller->wait_for(prompt_of(sub), logon_answers(), 40)) << caller->tail();
        return caller;
    }

    // The caller picks the Orvandel editor under Default user config, turns
    // off the new-message scan of the logon (it would show the other tests'
    // posts) and moves on to General, where every later call begins.
    static const char* choose_editor(const Account& account) {
        auto caller = log_on(account, "Notices");
        auto step = [&](const std::string& text, const std::string& keys) {
            if (!caller->wait_for(text)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            caller->type(keys);
            return true;
        };
        if (!step("", "D") || !step("to Quit: ", "E") || !step("external editor?", "Y")) {
            return fail("no editor question for " + account.name + ":\n" + caller->tail());
        }
        if (!caller->wait_for("Which, Quit or")) return fail("no editor list for " + account.name + ":\n" + caller->tail());
        std::string shown = caller->shown();
        std::size_t entry = shown.rfind(") " + account.editor);
        std::size_t number = shown.rfind('(', entry);
        if (entry == std::string::npos || number == std::string::npos) return fail("the editor is not listed:\n" + caller->tail());
        // The list has fewer than ten entries, so one digit ends the choice;
        // an Enter after it would quit the settings.
        if (!step("", shown.substr(number + 1, entry - number - 1)) || !step("External Editor", "") ||
            !caller->wait_for(account.editor) || !step("to Quit: ", "N") || !caller->wait_for("Message/File Scan: Off") ||
            !step("to Quit: ", "Q") || !step(prompt_of("Notices"), "}") ||
            !caller->wait_for(prompt_of("General"))) {
            return fail("the editor was not taken for " + account.name + ":\n" + caller->tail());
        }
        caller->hang_up();
        return nullptr;
    }

    // Waits for fseditor's screen to take keys.
    static void wait_for_fseditor(TelnetCaller& caller) {
        ASSERT_TRUE(caller.wait_for("FSEditor")) << "fseditor did not reach the caller:\n" << caller.tail();
        // The ruler is the last of fseditor's screen before it takes keys.
        ASSERT_TRUE(caller.wait_for("\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfe")) << caller.tail();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // Types `lines` into the editor, one Enter between them.
    static void type_lines(TelnetCaller& caller, const std::vector<std::string>& lines) {
        std::string keys;
        for (std::size_t i = 0; i < lines.size(); ++i) keys += (i ? "\r" : "") + lines[i];
        caller.type(keys);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // fseditor's keys.
    static constexpr const char* save_key = "\x1a";         // Ctrl-Z
    static constexpr const char* abort_key = "\x11";        // Ctrl-Q, quick abort
    static constexpr const char* safe_abort_key = "\x1f";   // Ctrl-_, safe quick abort
    static constexpr const char* quote_key = "\x15";        // Ctrl-U, the quote window

    // Ctrl-Z: the caller is then back at the prompt of `sub`.
    static void save(TelnetCaller& caller, const std::string& sub) {
        caller.type(save_key);
        ASSERT_TRUE(caller.wait_for(prompt_of(sub), {{"[Hit a key]", "\r"}}, 40)) << caller.tail();
    }

    // P and a subject: the caller is in fseditor.
    static void start_post(TelnetCaller& caller, const std::string& subject) {
        caller.type("P");
        ASSERT_TRUE(caller.wait_for("Subject: ", {{"draft message found", "N"}})) << caller.tail();
        caller.type(subject + "\r");
        wait_for_fseditor(caller);
    }

    static void post(TelnetCaller& caller, const std::string& subject, const std::vector<std::string>& lines,
                     const std::string& sub) {
        start_post(caller, subject);
        type_lines(caller, lines);
        save(caller, sub);
        std::string shown = caller.shown();
        EXPECT_NE(shown.find("Posted on Local " + sub), std::string::npos) << caller.tail();
    }

    static std::size_t size_of(const std::string& path) {
        std::error_code error;
        std::uintmax_t size = fs::file_size(path, error);
        return error ? 0 : static_cast<std::size_t>(size);
    }

    // What the BBS and the module logged from `offset` of the BBS's log on.
    static std::string bbs_log_since(std::size_t offset) {
        std::string all = harness::exists(bbs_log()) ? read_file(bbs_log()) : "";
        return offset < all.size() ? all.substr(offset) : "";
    }

    // Waits until the BBS's log shows `text` after `offset`.
    static bool bbs_logs(const std::string& text, std::size_t offset, int seconds = 30) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (bbs_log_since(offset).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

    // orvnode's lines of every node, one after another.
    static std::string node_runner_logs() {
        std::string all;
        for (int node = 1; node <= 4; ++node) {
            std::string log = exec_dir() + "/nodes/" + std::to_string(node) + "/orvnode.log";
            if (harness::exists(log)) all += read_file(log);
        }
        return all;
    }

    // The drop file that the BBS wrote last, in the node directory of the
    // caller who is in the editor now.
    static std::string newest_drop_file() {
        std::string newest;
        fs::file_time_type newest_time{};
        for (int node = 1; node <= 4; ++node) {
            for (const char* name : {"CHAIN.TXT", "chain.txt"}) {
                std::string path = bbs() + "/node" + std::to_string(node) + "/" + name;
                std::error_code error;
                fs::file_time_type written = fs::last_write_time(path, error);
                if (!error && (newest.empty() || written > newest_time)) {
                    newest = path;
                    newest_time = written;
                }
            }
        }
        return newest;
    }

    static std::string base(const std::string& sub) { return bbs() + "/data/subs/local-" + sub + ".shd"; }

    static std::size_t message_count(const std::string& sub) {
        if (!harness::exists(base(sub))) return 0;
        harness::RunOptions in_exec;
        in_exec.dir = exec_dir();
        harness::RunResult status = harness::run({exec_dir() + "/smbutil", "s", base(sub)}, in_exec);
        EXPECT_EQ(status.status, 0) << status.out << status.err;
        std::size_t at = status.out.find("total_msgs");
        if (at == std::string::npos) return 0;
        return std::stoul(status.out.substr(status.out.find('=', at) + 1));
    }

    // Message `number` (from 1) of the sub-board, read with smbutil.
    static StoredMessage stored_message(const std::string& sub, std::size_t number) {
        harness::RunOptions in_exec;
        in_exec.dir = exec_dir();
        in_exec.input = "q\n";
        harness::RunResult read = harness::run({exec_dir() + "/smbutil", "-r", "r" + std::to_string(number), base(sub)}, in_exec);
        EXPECT_EQ(read.status, 0) << read.out << read.err;
        StoredMessage message;
        auto field = [&](const std::string& name) {
            std::size_t at = read.out.find("\n" + name);
            if (at == std::string::npos) return std::string();
            at += name.size() + 1;
            return read.out.substr(at, read.out.find('\n', at) - at);
        };
        message.from = field("From : ");
        message.attributes = field("Attr : ");
        std::size_t start = read.out.find("\n\n", read.out.find("\nDate : "));
        std::size_t end = read.out.rfind("\nReading ");
        if (start != std::string::npos && end != std::string::npos && end >= start + 2) {
            message.body = read.out.substr(start + 2, end - start - 2);
        }
        return message;
    }

    static std::string sig(const std::string& name) { return read_file(bbs() + "/sigs/" + name); }

    static std::set<std::string> taglines() {
        std::vector<std::string> lines = text_lines(read_file(source_dir + "/samples/taglines.orv"));
        std::set<std::string> shown;
        for (const std::string& line : lines) shown.insert(without_ctrl_a(line));
        return shown;
    }

    // The caller's text, the signature files, an empty line and one tagline
    // behind its header, and nothing else: no signature of the BBS's own,
    // no second tagline.
    static void expect_finished(const StoredMessage& message, const std::vector<std::string>& text,
                                const std::vector<std::string>& signatures) {
        std::string expected = stage_files::crlf_lines(text);
        for (const std::string& name : signatures) expected += without_ctrl_a(sig(name));
        EXPECT_EQ(message.body.find(bbs_signature_mark), std::string::npos) << harness::visible(message.body);
        // The tagline stage appends nothing on a draw of 0, one message in 500.
        if (message.body == expected) return;
        expected += "\r\n" + without_ctrl_a(stage_files::tagline_header());
        ASSERT_EQ(message.body.substr(0, expected.size()), expected)
            << harness::visible(message.body) << "\nexpected to begin with\n" << harness::visible(expected);
        std::string tagline = message.body.substr(expected.size());
        ASSERT_GE(tagline.size(), 2u) << harness::visible(message.body);
        EXPECT_EQ(tagline.substr(tagline.size() - 2), "\r\n");
        tagline.resize(tagline.size() - 2);
        EXPECT_TRUE(taglines().count(tagline)) << "not one tagline: " << harness::visible(tagline);
        EXPECT_EQ(count_of(message.body, "ORVD v1.1"), 1u) << harness::visible(message.body);
    }

    // A reply: whatever the BBS and the quoted lines put first, it ends
    // with the caller's text, the signatures and one tagline, as
    // expect_finished has them, and holds no second signature or tagline
    // of its own (the quoted ones stand behind the quote prefix).
    static void expect_reply_signed_once(const StoredMessage& message, const std::vector<std::string>& text,
                                         const std::vector<std::string>& signatures) {
        std::string signed_text = "\r\n" + stage_files::crlf_lines(text);
        for (const std::string& name : signatures) signed_text += without_ctrl_a(sig(name));
        std::size_t at = message.body.rfind(signed_text);
        ASSERT_NE(at, std::string::npos) << harness::visible(message.body);
        StoredMessage own = message;
        own.body = message.body.substr(at + 2);
        expect_finished(own, text, signatures);
        EXPECT_LE(count_of(message.body, "\r\n" + without_ctrl_a(stage_files::tagline_header())), 1u)
            << harness::visible(message.body);
        for (const std::string& name : signatures) {
            std::string first = "\r\n" + text_lines(without_ctrl_a(sig(name)))[0] + "\r\n";
            EXPECT_EQ(count_of(message.body, first), 1u) << harness::visible(message.body);
        }
    }

    // The colour codes as the chain wrote them, in the sub-board's data file
    // (expect_finished holds the tagline block).
    static void expect_stored_bytes(const std::string& sub, const std::vector<std::string>& text,
                                    const std::vector<std::string>& signatures) {
        std::string expected = stage_files::crlf_lines(text);
        for (const std::string& name : signatures) expected += sig(name);
        std::string data = read_file(bbs() + "/data/subs/local-" + sub + ".sdt");
        EXPECT_NE(data.find(expected), std::string::npos) << harness::visible(expected);
    }

    // Nothing of the interpreter or the stages reaches the caller's screen.
    static void expect_no_machinery(const TelnetCaller& caller) {
        std::string shown = caller.shown();
        for (const char* word : {"Bad command", "File not found", "orvpre", "orvwrap", "copy "}) {
            EXPECT_EQ(shown.find(word), std::string::npos) << word << " reached the caller:\n" << caller.tail();
        }
    }

    static inline std::unique_ptr<TempDir> home_;
    static inline std::string installed_;
    static inline std::string skip_;
    static inline std::string problem_;
    static inline std::string why_not_;
    static inline std::map<std::string, unsigned long> user_numbers_;
    static inline int port_ = 0;
    static inline pid_t pid_ = -1;
};

// Ada has both signature files; the drop file names her in capitals, and
// the stages find "Ada Lovell.ans" and "Ada Lovell" for "ADA LOVELL".
TEST_F(Synchronet3, PostCarriesTheSignaturesAndOneTagline) {
    std::size_t before = message_count("general");
    auto caller = log_on(ada, "General");
    const std::vector<std::string> text = {"Has anyone beaten the dragon door?", "I keep running out of turns."};
    post(*caller, "Dragon door", text, "General");
    expect_no_machinery(*caller);
    caller->hang_up();

    ASSERT_EQ(message_count("general"), before + 1);
    StoredMessage message = stored_message("general", before + 1);
    EXPECT_EQ(message.from, ada.name);
    expect_finished(message, text, {"Ada Lovell.ans", "Ada Lovell"});
    expect_stored_bytes("general", text, {"Ada Lovell.ans", "Ada Lovell"});
}

TEST_F(Synchronet3, CallerWithoutSignaturesGetsTheTaglineAlone) {
    std::size_t before = message_count("general");
    auto caller = log_on(cy, "General");
    const std::vector<std::string> text = {"Nothing to sign with."};
    post(*caller, "Plain", text, "General");
    caller->hang_up();

    ASSERT_EQ(message_count("general"), before + 1);
    expect_finished(stored_message("general", before + 1), text, {});
}

// Bob edits the post he has just made (Users Can Edit Posts): the BBS runs
// the editor entry on the stored text again, and the message keeps its one
// set of signatures and its one tagline.
TEST_F(Synchronet3, EditOfAPostKeepsOneTagline) {
    auto caller = log_on(bob, "General");
    const std::vector<std::string> text = {"The modem base is back.", "Bring your own init strings."};
    // A post that drew no tagline (a draw of 0, one in 500) holds nothing
    // that tells an edit of it from a new message: post again.
    std::size_t before = 0;
    StoredMessage posted;
    for (int attempt = 0; attempt < 3; ++attempt) {
        before = message_count("general");
        post(*caller, "Modems", text, "General");
        ASSERT_EQ(message_count("general"), before + 1);
        posted = stored_message("general", before + 1);
        expect_finished(posted, text, {"Bob Marten"});
        if (posted.body.find("ORVD v1.1") != std::string::npos) break;
    }

    // Read the sub-board, go to the post by its number (the last one's
    // number takes no Enter: no further digit could follow) and edit it:
    // the cursor starts on its first line.
    const std::string count = std::to_string(before + 1);
    caller->type("R");
    ASSERT_TRUE(caller->wait_for(" of " + count + "): ", {{"[Hit a key]", "\r"}})) << caller->tail();
    caller->type(count);
    ASSERT_TRUE(caller->wait_for("(" + count + " of " + count + "): ", {{"[Hit a key]", "\r"}})) << caller->tail();
    caller->type("E");
    const std::string added = "Edited: ";
    ASSERT_TRUE(caller->wait_for("FSEditor")) << caller->tail();
    ASSERT_TRUE(caller->wait_for("\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfe")) << caller->tail();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    caller->type(added);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    caller->type("\x1a");
    ASSERT_TRUE(caller->wait_for("of " + std::to_string(before + 1) + "): ", {{"[Hit a key]", "\r"}}, 40)) << caller->tail();
    caller->type("Q");
    caller->hang_up();

    ASSERT_EQ(message_count("general"), before + 1);
    StoredMessage edited = stored_message("general", before + 1);
    std::vector<std::string> edited_text = text;
    edited_text[0] = added + edited_text[0];
    expect_finished(edited, edited_text, {"Bob Marten"});
    EXPECT_EQ(edited.body.substr(edited.body.rfind("\r\n", edited.body.size() - 3)),
              posted.body.substr(posted.body.rfind("\r\n", posted.body.size() - 3)))
        << "the tagline of the post stays";
}

// Debate takes anonymous posts only: the drop file names ANONYMOUS, and
// the message carries neither Ada's signatures nor the one filed under the
// anonymous name, only the tagline.
TEST_F(Synchronet3, AnonymousPostHasNoSignature) {
    std::size_t before = message_count("debate");
    auto caller = log_on(ada, "General");
    caller->type("}");
    ASSERT_TRUE(caller->wait_for(prompt_of("Debate"))) << caller->tail();
    const std::vector<std::string> text = {"Nobody needs to know who wrote this."};
    post(*caller, "Unsigned", text, "Debate");
    EXPECT_NE(caller->shown().find("Posting anonymously"), std::string::npos) << caller->tail();
    caller->type("{");
    EXPECT_TRUE(caller->wait_for(prompt_of("General"))) << caller->tail();
    caller->hang_up();

    ASSERT_EQ(message_count("debate"), before + 1);
    StoredMessage message = stored_message("debate", before + 1);
    EXPECT_NE(message.attributes.find("ANONYMOUS"), std::string::npos) << message.attributes;
    expect_finished(message, text, {});
}

// The caller leaves fseditor without saving, by either of its abort keys:
// nothing is stored, orvnode does not run, and the BBS's log says so.
TEST_F(Synchronet3, AbortedEditStoresNothing) {
    auto caller = log_on(cy, "General");
    for (const char* key : {abort_key, safe_abort_key}) {
        SCOPED_TRACE(harness::visible(key));
        std::size_t before = message_count("general");
        std::size_t logged = size_of(bbs_log());
        std::string runs = node_runner_logs();
        start_post(*caller, "Never mind");
        type_lines(*caller, {"On second thought, no."});
        caller->type(key);
        ASSERT_TRUE(caller->wait_for(prompt_of("General"), {{"[Hit a key]", "\r"}}, 40)) << caller->tail();
        EXPECT_TRUE(bbs_logs("orvedit: no message saved (the editor returned ", logged)) << bbs_log_since(logged);
        EXPECT_EQ(message_count("general"), before);
        EXPECT_EQ(node_runner_logs(), runs) << "orvnode ran on an aborted edit";
    }
    caller->hang_up();
}

// The caller hangs up in fseditor, while typing or with Ctrl-Z on its way:
// the BBS stores nothing and keeps the caller's text as a draft, the chain
// does not run, and the BBS's log says why.
TEST_F(Synchronet3, HangUpInTheEditorStoresNothing) {
    const std::vector<std::string> text = {"The line drops here."};
    for (bool saved_first : {false, true}) {
        SCOPED_TRACE(saved_first ? "Ctrl-Z, then the hang-up" : "a hang-up while typing");
        std::size_t before = message_count("general");
        std::size_t logged = size_of(bbs_log());
        std::string runs = node_runner_logs();
        auto caller = log_on(bob, "General");
        start_post(*caller, "Gone");
        type_lines(*caller, text);
        if (saved_first) caller->type(save_key);
        caller->hang_up();
        ASSERT_TRUE(bbs_logs("draft message saved: ", logged)) << bbs_log_since(logged);
        EXPECT_NE(bbs_log_since(logged).find("orvedit: the caller hung up in the editor; the chain does not run"),
                  std::string::npos)
            << bbs_log_since(logged);
        EXPECT_EQ(node_runner_logs(), runs) << "orvnode ran for a caller who had hung up";
        EXPECT_EQ(message_count("general"), before);
        std::string log = bbs_log_since(logged);
        std::size_t draft = log.find("draft message saved: ") + 21;
        EXPECT_EQ(read_file(log.substr(draft, log.find(" (", draft) - draft)), stage_files::crlf_lines(text));
    }
}

// The drop file's time against the edit's: the module tells orvnode when
// the editor started, and the chain runs only on a drop file that the BBS
// wrote within 60 s before that, however long the caller then types.
struct DropFileCase {
    const char* what;
    int seconds_from_edit_start;   // the drop file's time, set while the caller types
    bool signed_message;
};
const DropFileCase drop_file_cases[] = {
    {"written 50 s before the edit began, saved more than 60 s after it was written", -50, true},
    {"written 10 minutes before the edit began: another caller's", -600, false},
    {"written an hour ahead of the clock", 3600, false},
};

TEST_F(Synchronet3, DropFileCountsFromTheStartOfTheEdit) {
    auto caller = log_on(ada, "General");
    for (const DropFileCase& row : drop_file_cases) {
        SCOPED_TRACE(row.what);
        std::size_t before = message_count("general");
        std::size_t logged = size_of(bbs_log());
        start_post(*caller, "Slow writer");
        const std::vector<std::string> text = {"I took my time over this one."};
        type_lines(*caller, text);
        std::string drop = newest_drop_file();
        ASSERT_FALSE(drop.empty()) << "no drop file in the node directories";
        // The BBS writes the drop file just before it starts the module.
        const fs::file_time_type edit_start = fs::last_write_time(drop);
        fs::last_write_time(drop, edit_start + std::chrono::seconds(row.seconds_from_edit_start));
        // Long enough that the drop file is more than 60 s old at the save.
        if (row.signed_message) std::this_thread::sleep_until(std::chrono::system_clock::now() + std::chrono::seconds(15));
        save(*caller, "General");
        fs::last_write_time(drop, edit_start);

        ASSERT_EQ(message_count("general"), before + 1);
        StoredMessage message = stored_message("general", before + 1);
        if (row.signed_message) {
            expect_finished(message, text, {"Ada Lovell.ans", "Ada Lovell"});
        } else {
            EXPECT_EQ(message.body, stage_files::crlf_lines(text)) << harness::visible(message.body);
            EXPECT_TRUE(bbs_logs("was not written for this edit: an edit of a posted message, or another caller's",
                                 logged))
                << bbs_log_since(logged);
        }
    }
    caller->hang_up();
}

// Ada and Bob save on two nodes at the same moment: each message holds its
// own caller's text and signatures, none of the other's.
TEST_F(Synchronet3, TwoNodesSavingAtOnceKeepTheirOwnMessages) {
    struct Writer {
        const Account& account;
        std::vector<std::string> text;
        std::vector<std::string> signatures;
    };
    const Writer writers[] = {
        {ada, {"Ada's line, and hers alone."}, {"Ada Lovell.ans", "Ada Lovell"}},
        {bob, {"Bob writes this one.", "Two lines of it."}, {"Bob Marten"}},
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::size_t before = message_count("general");
        std::vector<std::unique_ptr<TelnetCaller>> callers;
        for (const Writer& writer : writers) {
            callers.push_back(log_on(writer.account, "General"));
            start_post(*callers.back(), "At once");
            type_lines(*callers.back(), writer.text);
        }
        for (auto& caller : callers) caller->type(save_key);
        for (auto& caller : callers) {
            ASSERT_TRUE(caller->wait_for(prompt_of("General"), {{"[Hit a key]", "\r"}}, 40)) << caller->tail();
            caller->hang_up();
        }
        ASSERT_EQ(message_count("general"), before + 2);
        std::set<std::string> authors;
        for (std::size_t number = before + 1; number <= before + 2; ++number) {
            StoredMessage message = stored_message("general", number);
            authors.insert(message.from);
            for (const Writer& writer : writers) {
                if (message.from == writer.account.name) expect_finished(message, writer.text, writer.signatures);
            }
        }
        EXPECT_EQ(authors.size(), 2u);
    }
}

// Bob replies to Ada's signed post. The BBS writes QUOTES.TXT with the
// WWIV header lines of a CHAIN.TXT entry; fseditor's quote window must
// open on the quoted text itself. The reply, quoting one line of the post
// or all of it (Ada's signatures and tagline too), is signed once, with
// Bob's signature and one tagline of its own at its end.
struct ReplyCase {
    const char* what;
    const char* selection;   // the quote window's keys before Enter
};
const ReplyCase reply_cases[] = {
    {"quoting the first line", " "},
    {"quoting the whole post", "A"},
};

TEST_F(Synchronet3, ReplyQuotesOnlyTheTextAndIsSignedOnce) {
    auto writer = log_on(ada, "General");
    const std::vector<std::string> original = {"Who still runs a FidoNet feed?", "Mine died in the storm."};
    post(*writer, "Feeds", original, "General");
    writer->hang_up();

    for (const ReplyCase& row : reply_cases) {
        SCOPED_TRACE(row.what);
        // The newest message: Ada's post, then Bob's reply to it.
        const std::string number = std::to_string(message_count("general"));
        const std::string first_line = text_lines(stored_message("general", message_count("general")).body)[0];
        auto caller = log_on(bob, "General");
        caller->type("R");
        ASSERT_TRUE(caller->wait_for(" of " + number + "): ", {{"[Hit a key]", "\r"}})) << caller->tail();
        caller->type(number);
        ASSERT_TRUE(caller->wait_for("(" + number + " of " + number + "): ", {{"[Hit a key]", "\r"}})) << caller->tail();
        caller->type("A");
        ASSERT_TRUE(caller->wait_for("Post to:")) << caller->tail();
        caller->type("\r");
        ASSERT_TRUE(caller->wait_for("Subject:")) << caller->tail();
        caller->type("\r");
        // fseditor opens on its quote window, the cursor (shown as "-") on
        // the first quote line, its help below.
        const std::string help = "Quote mode keys:";
        ASSERT_TRUE(caller->wait_for(help)) << caller->tail();
        std::string shown = caller->shown();
        std::size_t help_at = shown.rfind(help);
        std::size_t window_at = shown.rfind(" Quote ", help_at);
        ASSERT_NE(window_at, std::string::npos) << caller->tail();
        std::string window = shown.substr(window_at + 7, help_at - window_at - 7);
        window = window.substr(std::min(window.size(), window.find_first_not_of("^v \xc3\xc4")));
        EXPECT_EQ(window.substr(0, 3 + first_line.size()), "-> " + first_line)
            << "the quote window's first line: " << harness::visible(window);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        caller->type(row.selection);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        caller->type("\r");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::vector<std::string> reply = {"Bob's node still polls twice a night."};
        type_lines(*caller, reply);
        std::size_t before = message_count("general");
        caller->type(save_key);
        ASSERT_TRUE(caller->wait_for("Posted on Local General", {{"[Hit a key]", "\r"}}, 40)) << caller->tail();
        ASSERT_TRUE(caller->wait_for("): ", {{"[Hit a key]", "\r"}})) << caller->tail();
        caller->type("Q");
        ASSERT_TRUE(caller->wait_for(prompt_of("General"))) << caller->tail();
        caller->hang_up();

        ASSERT_EQ(message_count("general"), before + 1);
        expect_reply_signed_once(stored_message("general", before + 1), reply, {"Bob Marten"});
    }
}

// Dee writes in SlyEdit through the guide's line ?orvedit %f ?slyedit %f,
// with SlyEdit's taglines and auto-sign turned on in her SlyEdit settings
// (a caller can set both with Ctrl-U): the message is signed once, by the
// chain, with neither SlyEdit's tagline nor her name from auto-sign.
TEST_F(Synchronet3, SlyEditPostIsSignedOnceByTheChain) {
    char settings[64];
    std::snprintf(settings, sizeof settings, "/data/user/%04lu.SlyEdit_Settings", user_numbers_[dee.name]);
    // The UI mode too, which SlyEdit would otherwise ask for first.
    harness::write_file(bbs() + settings, "[BEHAVIOR]\nslyEditMode=ICE\nenableTaglines=true\nautoSignMessages=true\n");
    std::size_t before = message_count("general");
    auto caller = log_on(dee, "General");
    caller->type("P");
    ASSERT_TRUE(caller->wait_for("Subject: ", {{"draft message found", "N"}})) << caller->tail();
    caller->type("Sly\r");
    ASSERT_TRUE(caller->wait_for("SUBJECT")) << "SlyEdit did not reach the caller:\n" << caller->tail();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::vector<std::string> text = {"SlyEdit and nothing of its own."};
    type_lines(*caller, text);
    caller->type(save_key);
    ASSERT_TRUE(caller->wait_for("The message has been saved.", {}, 30)) << caller->tail();
    ASSERT_TRUE(caller->wait_for(prompt_of("General"), {{"[Hit a key]", "\r"}}, 40)) << caller->tail();
    caller->hang_up();

    ASSERT_EQ(message_count("general"), before + 1);
    StoredMessage message = stored_message("general", before + 1);
    EXPECT_EQ(message.from, dee.name);
    expect_finished(message, text, {dee.name});
}

// Cy, who has no signature, runs the guide's signature door from the
// external programs menu, writes a colour signature in the sysop's line
// editor (E, 1, a line with Ctrl-A codes, "."), ends the door and posts:
// the post carries that signature, exactly once.
TEST_F(Synchronet3, ACallerWritesASignatureThroughTheDoorAndPostsWithIt) {
    const std::string colour_signature = "-- \x01h\x01" "cCy\x01n, through the door";
    // The door names the file as the drop file names the caller, in
    // capitals; the stages find it in any letter case.
    auto folded = [](std::string name) {
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    };
    auto colour_file = [&] {
        for (const auto& entry : fs::directory_iterator(bbs() + "/sigs")) {
            std::string name = entry.path().filename().string();
            if (folded(name) == folded(cy.name + ".ans")) return name;
        }
        return std::string();
    };
    ASSERT_EQ(colour_file(), "");
    std::size_t before = message_count("general");
    auto caller = log_on(cy, "General");
    // The number on the line of `entry` in the list that the BBS sent
    // last (its screen is cleared before it); fewer than ten entries, so
    // the number alone picks it.
    auto pick = [&](const std::string& entry, const std::string& prompt) {
        ASSERT_TRUE(caller->wait_for(prompt)) << caller->tail();
        const std::string& received = caller->received();
        std::size_t at = received.rfind(entry);
        ASSERT_NE(at, std::string::npos) << entry << " is not listed:\n" << caller->tail();
        std::size_t line = received.rfind('\n', at) + 1;
        std::string number;
        for (std::size_t i = line; i < at; ++i) {
            if (received[i] == '\x1b') {
                i = received.find_first_of("ABCDHJKmsu", i);
            } else if (std::isdigit(static_cast<unsigned char>(received[i]))) {
                number += received[i];
            } else if (!number.empty()) {
                break;
            }
        }
        ASSERT_FALSE(number.empty()) << harness::visible(received.substr(line, at - line));
        caller->type(number);
    };
    caller->type("X");
    pick("Main", "Which, Quit or");
    pick(door_entry, "Which or Quit: ");
    const std::string door_prompt = "S show, E write, R remove, Q quit: ";
    ASSERT_TRUE(caller->wait_for(door_prompt)) << "the door did not start:\n" << caller->tail();
    caller->type("E\r");
    ASSERT_TRUE(caller->wait_for("Which one? 1 colour, 2 plain: ")) << caller->tail();
    caller->type("1\r");
    ASSERT_TRUE(caller->wait_for(line_editor_prompt)) << "the editor did not start:\n" << caller->tail();
    caller->type(colour_signature + "\r.\r");
    ASSERT_TRUE(caller->wait_for("is saved.")) << caller->tail();
    ASSERT_TRUE(caller->wait_for(door_prompt)) << caller->tail();
    // Q ends the door, then the programs' and the sections' lists.
    caller->type("Q\r");
    ASSERT_TRUE(caller->wait_for("Which or Quit: ", {{"[Hit a key]", "\r"}})) << caller->tail();
    caller->type("Q");
    ASSERT_TRUE(caller->wait_for("Which, Quit or")) << caller->tail();
    caller->type("Q");
    ASSERT_TRUE(caller->wait_for(prompt_of("General"))) << caller->tail();
    std::string written = colour_file();
    ASSERT_NE(written, "") << "no colour signature of " << cy.name << " in " << bbs() << "/sigs";
    EXPECT_EQ(sig(written), colour_signature + "\r\n");

    const std::vector<std::string> text = {"Signed by my own hand."};
    post(*caller, "Door", text, "General");
    caller->hang_up();

    ASSERT_EQ(message_count("general"), before + 1);
    StoredMessage message = stored_message("general", before + 1);
    EXPECT_EQ(count_of(message.body, without_ctrl_a(colour_signature)), 1u) << harness::visible(message.body);
    expect_finished(message, text, {written});
    expect_stored_bytes("general", text, {written});
    // Cy signs nothing in the other tests.
    fs::remove(bbs() + "/sigs/" + written);
}

}  // namespace
