// The BBS's editor call, stood in for (editor_call.h). What it does follows
// the BBS's source: the specifiers of its command-line expansion, the drop
// file writer (lines 1 to 6 in capitals; bare LF for a native program on
// Unix, CR LF on Windows), the message file in the node's temporary
// directory, the start-up directory and shell rules of its external-program
// runner, and the check that decides whether a message was written.
#include "tests/bbs/editor_call.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace bbs {

namespace fs = std::filesystem;

Host host_under_test() { return harness::testing_win32_build() ? Host::windows : Host::linux; }

const EditorSettings& settings_for(Host host) { return host == Host::windows ? windows_settings : linux_settings; }

// Wine's drive Z: is the machine's root.
static std::string dos_path(const std::string& path) {
    std::string dos = "Z:" + path;
    for (char& c : dos)
        if (c == '/') c = '\\';
    return dos;
}

static std::string bbs_path(const Session& session, const std::string& path) {
    return session.host == Host::windows ? dos_path(path) : path;
}

static const char* separator(const Session& session) { return session.host == Host::windows ? "\\" : "/"; }

std::string Session::exec_dir() const { return bbs_path(*this, bbs_dir + "/exec") + separator(*this); }

std::string Session::node_dir() const {
    return bbs_path(*this, bbs_dir + "/node" + std::to_string(node)) + separator(*this);
}

std::string Session::temp_dir() const { return node_dir() + "temp" + separator(*this); }

// INPUT.MSG in the temporary directory; a QuickBBS-style editor gets MSGTMP
// in the node directory.
std::string Session::message_file(const EditorSettings& settings) const {
    if (settings.quickbbs_files) return node_dir() + (settings.lower_case_names ? "msgtmp" : "MSGTMP");
    return temp_dir() + (settings.lower_case_names ? "input.msg" : "INPUT.MSG");
}

std::string Session::host_path(const std::string& path) const {
    if (host == Host::linux) return path;
    std::string host_form = path.substr(2);
    for (char& c : host_form)
        if (c == '\\') c = '/';
    return host_form;
}

static std::string comspec(Host host) { return host == Host::windows ? "C:\\windows\\system32\\cmd.exe" : "/bin/sh"; }

// A lower-case specifier letter quotes a value holding a space; upper case never does.
static std::string quoted_for(char letter, const std::string& value) {
    if (std::isupper(static_cast<unsigned char>(letter)) || value.find(' ') == std::string::npos) return value;
    return "\"" + value + "\"";
}

std::string expand_specifiers(const std::string& command_line, const Session& session,
                              const EditorSettings& settings) {
    bool windows = session.host == Host::windows;
    std::string out;
    for (std::size_t i = 0; i < command_line.size(); ++i) {
        if (command_line[i] != '%') {
            out += command_line[i];
            continue;
        }
        ++i;  // the character after % is consumed whatever it is
        char letter = i < command_line.size() ? command_line[i] : '\0';
        char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        switch (ch) {
            case 'A': out += quoted_for(letter, session.caller.name); break;
            case 'C': out += session.connection; break;
            case 'F': out += quoted_for(letter, session.message_file(settings)); break;
            case 'G': out += session.temp_dir(); break;
            case 'L': out += std::to_string(session.lines_per_message); break;
            case 'N': out += session.node_dir(); break;
            case 'R': out += std::to_string(session.rows); break;
            case 'W': out += std::to_string(session.columns); break;
            case 'Y': out += comspec(session.host); break;
            case '!': out += session.exec_dir(); break;
            case '@': out += windows ? session.exec_dir() : ""; break;
            case '#': out += std::to_string(session.node); break;
            case '%': out += '%'; break;
            case '.': out += windows ? ".exe" : ""; break;
            default:
                // %0 to %9: the user number, zero-padded to that many digits.
                if (std::isdigit(static_cast<unsigned char>(letter))) {
                    char number[32];
                    std::snprintf(number, sizeof number, "%0*d", letter - '0', session.caller.number);
                    out += number;
                }
                break;  // any other specifier gives nothing
        }
    }
    return out;
}

std::string chain_txt(const Session& session, const EditorSettings& settings) {
    std::string head = std::to_string(session.caller.number) + "\n" + session.caller.name + "\n" +
                       session.caller.name + "\n\n" + std::to_string(session.caller.age) + "\n" +
                       session.caller.sex + "\n";
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string text = head + "0\n01/01/26\n" + std::to_string(session.columns) + "\n" +
                       std::to_string(session.rows) + "\n50\n0\n0\n1\n1\n3600\n" + session.node_dir() + "\n" +
                       bbs_path(session, session.bbs_dir + "/data") + separator(session) +
                       "\nnode.log\n115200\n0\nSample BBS\nSysop\n0\n0\n0\n0\n0\n0\n8N1\n";
    // Text mode on Windows; on Unix CR LF for DOS programs only.
    bool crlf = session.host == Host::windows || !settings.native_executable;
    if (!crlf) return text;
    std::string expanded;
    for (char c : text) expanded += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return expanded;
}

// The BBS removes a file whatever the case of its name.
static void remove_any_case(const std::string& dir, const std::string& name) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir, ignored))
        if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0) fs::remove(entry.path(), ignored);
}

static std::string find_any_case(const std::string& dir, const std::string& name) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir, ignored))
        if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0) return entry.path().string();
    return "";
}

static std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        out.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A relative program name is taken from the start-up directory (Windows:
// always; Unix: when it lies there); a shell runs the line when the entry
// asks for one or the line needs one.
static std::vector<std::string> command(const Session& session, const EditorSettings& settings,
                                        const std::string& line) {
    std::string startup = session.node_dir();
    if (session.host == Host::windows) {
        bool shell = settings.use_shell || line.find_first_of("<>|") != std::string::npos;
        std::string full = shell ? comspec(session.host) + " /C " : "";
        bool absolute = (line.size() > 1 && line[1] == ':') || line[0] == '/' || line[0] == '\\' || line[0] == '.';
        full += absolute ? line : startup + line;
        std::vector<std::string> argv = words(full);
        argv.insert(argv.begin(), "wine");
        return argv;
    }
    std::string program = words(line)[0];
    bool in_startup = line[0] != '/' && line[0] != '.' && fs::exists(startup + program.substr(program.rfind('/') + 1));
    std::string full = in_startup ? startup + line : line;
    if (settings.use_shell || full.find_first_of("<>|;\"") != std::string::npos)
        return {comspec(session.host), "-c", full};
    return words(full);
}

Session session_on(const std::string& bbs_dir, int node, const std::string& user) {
    Session session;
    session.host = host_under_test();
    session.bbs_dir = bbs_dir;
    session.node = node;
    session.caller = {node + 10, user, 30, 'F'};
    return session;
}

Outcome write_message(const Session& session, const EditorSettings& settings, const std::string& typed_text) {
    std::string node_dir = session.host_path(session.node_dir());
    fs::create_directories(session.host_path(session.temp_dir()));

    // Editor information file (WWIV style): subject, to, user number, from, real name, level.
    remove_any_case(node_dir, "RESULT.ED");
    remove_any_case(node_dir, "EDITOR.INF");
    harness::write_file(node_dir + (settings.lower_case_names ? "editor.inf" : "EDITOR.INF"),
                        "Dragon door\r\nAll\r\n" + std::to_string(session.caller.number) + "\r\n" +
                            session.caller.name + "\r\n" + session.caller.name + "\r\n50\r\n");
    remove_any_case(node_dir, "CHAIN.TXT");
    harness::write_file(node_dir + (settings.lower_case_names ? "chain.txt" : "CHAIN.TXT"), chain_txt(session, settings));
    std::string message_file = session.host_path(session.message_file(settings));
    std::string temp_dir = session.host_path(session.temp_dir());
    std::string message_name = message_file.substr(temp_dir.size());
    remove_any_case(temp_dir, message_name);

    Outcome outcome;
    std::string line = expand_specifiers(settings.command_line, session, settings);
    std::vector<std::string> argv = command(session, settings, line);
    for (const std::string& word : argv) outcome.command += (outcome.command.empty() ? "" : " ") + word;

    harness::RunOptions options;
    options.dir = node_dir;
    options.timeout_seconds = 120;
    if (session.host == Host::windows) options.environment = harness::wine_environment();
    std::string editor_text = typed_text.empty() ? "" : bbs_path(session, typed_text);
    options.environment.push_back(editor_text.empty() ? "SYNCEDIT_TEXT" : "SYNCEDIT_TEXT=" + editor_text);
    outcome.run = harness::run(argv, options);

    std::string written = find_any_case(temp_dir, message_name);
    outcome.saved = outcome.run.status == 0 && !written.empty();
    if (outcome.saved) outcome.message = harness::read_file(written);
    return outcome;
}

}  // namespace bbs
