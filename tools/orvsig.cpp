// orvsig: the signature door, a program that a caller runs from a BBS menu
// to make their own two signature files, and nobody else's.
//
//   orvsig [OPTION...] DROP-FOLDER [-- EDITOR [ARGUMENT...]]
//
// The caller's name comes from the drop file in DROP-FOLDER and the signature
// directory from orvand.cfg beside this program, read as the signature
// stages read them; the files are those the stages will open for that name
// (signature_files.h). The caller sees each as it will appear (the view of
// orvview), writes or replaces it in the BBS's editor on their own terminal,
// or removes it. What the editor saved goes in through the signature's rules
// and limits, in one step. Every ending, a failure too, has exit status 0:
// the BBS takes the caller back to its menu.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/chain.h"
#include "common/colour_codes.h"
#include "common/text_file.h"
#include "common/trap.h"
#include "noderunner/node_files.h"
#include "noderunner/node_run.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/file_identity.h"
#include "platform/process.h"
#include "platform/program.h"
#include "platform/program_directory.h"
#include "platform/terminal.h"
#include "tools/message_view.h"
#include "tools/signature_files.h"
#include "tools/visible_text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* usage =
    "usage: orvsig [OPTION...] DROP-FOLDER|DROP-FILE [-- EDITOR [ARGUMENT...]]\n"
    "       orvsig --help | --version\n"
    "The signature door: shows the caller's two signature files as they will\n"
    "appear, lets the caller write, replace or remove them. The caller's name is\n"
    "line 2 of the drop file chain.txt (in any letter case) in DROP-FOLDER, or\n"
    "DROP-FILE's folder; the signature directory is line 1 of orvand.cfg in the\n"
    "folder of orvsig.\n"
    "EDITOR (a path from where the door starts) runs there on the caller's\n"
    "terminal with the file to edit in place of the ARGUMENT %s, or after the\n"
    "last ARGUMENT when none is %s.\n"
    "  --codes synchronet|wwiv  the colour codes a signature keeps: Ctrl-A codes\n"
    "                           (the default) or WWIV's heart codes\n"
    "  --lines N                the most lines of a signature (20)\n"
    "  --bytes N                the most bytes of a signature (4096)\n"
    "Exit status: 0 always.\n";

constexpr std::string_view file_marker = "%s";

struct DoorSettings {
    fs::file_time_type started = fs::file_time_type::clock::now();
    std::string start_folder;  // where the BBS started the door; the editor runs there
    std::string drop_folder;
    std::vector<std::string> editor;  // empty: the caller may look and remove only
    colours::Language codes = colours::Language::ctrl_a;
    SignatureLimits limits;
};

struct Caller {
    std::string name;
    fs::path signature_directory;
    fs::path paths[2];  // of signature_kinds; empty when the stage takes no such name
};

// The copies of the drop file and the configuration file while they are read.
std::unique_ptr<WorkFolder> read_copies;

[[noreturn]] void end_door() {
    close_all_files();
    read_copies.reset();
    platform::close_console();
    std::fflush(stdout);
    platform::exit_process(0);
}

[[noreturn]] void end_with(const std::string& text) {
    platform::print_line("orvsig: " + text);
    end_door();
}

[[noreturn]] void end_on_failure(const Failure& failure) {
    end_with(std::string(failure.what) + ": " + failure.cause);
}

bool read_count(const char* text, std::size_t& count) {
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (!*text || *end || value == 0 || text[0] == '-') return false;
    count = static_cast<std::size_t>(value);
    return true;
}

[[noreturn]] void end_with_usage() {
    std::fputs(usage, stderr);
    end_door();
}

DoorSettings take_arguments(int argc, char** argv) {
    DoorSettings settings;
    int at = 1;
    for (; at < argc && std::string_view(argv[at]).starts_with("--") && argv[at] != std::string_view("--"); at += 2) {
        std::string_view option = argv[at];
        std::string_view value = at + 1 < argc ? argv[at + 1] : "";
        if (option == "--help") {
            std::fputs(usage, stdout);
            end_door();
        }
        if (option == "--version") {
            std::puts("orvsig " ORV_VERSION);
            end_door();
        }
        bool taken = false;
        if (option == "--codes") {
            taken = colours::language_named(value, settings.codes);
        } else if (option == "--lines") {
            taken = read_count(value.data(), settings.limits.lines);
        } else if (option == "--bytes") {
            taken = read_count(value.data(), settings.limits.bytes);
        }
        if (!taken) end_with_usage();
    }
    if (at >= argc) end_with_usage();
    // WWIV hands a door the drop file itself (%1), others its folder.
    settings.drop_folder = argv[at++];
    if (std::error_code error; fs::is_regular_file(settings.drop_folder, error))
        settings.drop_folder = fs::path(settings.drop_folder).parent_path().string();
    if (at < argc) {
        if (argv[at] != std::string_view("--") || at + 1 == argc) end_with_usage();
        settings.editor.assign(argv + at + 1, argv + argc);
    }
    // The door changes its folder before the editor runs: a path given
    // from where the BBS started it must still lead to the editor.
    std::error_code error;
    settings.start_folder = fs::current_path(error).string();
    if (!settings.editor.empty()) settings.editor.front() = fs::absolute(settings.editor.front(), error).string();
    return settings;
}

// The file `name` of `folder` in any letter case, as the node runner finds
// the drop file and the configuration file; the door ends when there is
// none, or several that differ only in case.
fs::path one_file_named(const fs::path& folder, std::string_view name) {
    bool twins = false;
    fs::path found = node::entry_in_any_case(folder, std::string(name), twins);
    if (twins) end_with("several files " + std::string(name) + " in different letter case in " + folder.string());
    if (found.empty()) end_with("no " + std::string(name) + " in " + folder.string());
    return found;
}

// The caller's name and the signature directory exactly as the stages get
// them on a modern BBS: the node runner's copies of the drop file and the
// configuration file (node_files.h: bare LF line ends made CR LF, a relative
// signature directory made one from the exec directory), read by the stages'
// own reads, which end the door through end_on_failure when a line is missing.
Caller find_caller(const DoorSettings& settings) {
    fs::path exec = platform::program_directory();
    if (exec.empty()) end_with("cannot find the folder of orvsig");
    fs::path drop = one_file_named(settings.drop_folder, node::bbs_drop_file);
    std::error_code error;
    // The BBS writes the drop file just before it starts the door, as it
    // does for the editor: the node runner's rule tells an old one, another
    // caller's, from this call's.
    const fs::file_time_type written = fs::last_write_time(drop, error);
    if (error || written < settings.started - node::drop_file_before_edit ||
        written > fs::file_time_type::clock::now() + node::drop_file_clock_ahead)
        end_with("the drop file " + drop.string() + " was not written for this call: another caller's");
    fs::path configuration = one_file_named(exec, chain::configuration_file);
    read_copies = std::make_unique<WorkFolder>(fs::temp_directory_path(error));
    if (read_copies->path().empty()) end_with(read_copies->why_not());
    fs::path copies = read_copies->path();
    std::string why_not;
    std::string user_name_line;
    if (!node::copy_drop_file(drop, copies / chain::drop_file, user_name_line, why_not) ||
        !node::copy_configuration(configuration, copies / chain::configuration_file, exec, why_not))
        end_with(why_not);
    fs::current_path(copies, error);
    Caller caller;
    caller.name = chain::read_user_name();
    std::string directory(chain::read_signature_directory());
    close_all_files();
    fs::current_path(exec, error);
    read_copies.reset();
    caller.signature_directory = platform::tool_path(platform::host_path(directory));
    for (int kind = 0; kind < 2; ++kind) caller.paths[kind] = signature_path(directory, caller.name, signature_kinds[kind]);
    return caller;
}

// What a signature file or a saved edit holds, up to `most` bytes and one
// more, so that a file far over any limit is never read whole.
std::string file_bytes(const fs::path& path, std::size_t most) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(most + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

// The most of a file the door reads: room for the colour codes and
// sequences that the kept text loses, many times the byte limit.
std::size_t most_read(const SignatureLimits& limits) { return std::max<std::size_t>(65536, 16 * limits.bytes); }

// One signature as the caller will see it in a message.
void show(const Caller& caller, colours::Language codes, int kind) {
    const fs::path& path = caller.paths[kind];
    std::string title(signature_kinds[kind].title);
    platform::begin_new_line();
    if (path.empty()) return platform::print_line("Your name cannot have a " + title + ".");
    PathHolds holds = what_path_holds(path);
    if (holds == PathHolds::nothing) return platform::print_line("You have no " + title + ".");
    if (holds == PathHolds::other) return platform::print_line("Your " + title + " is not a plain file; ask the sysop.");
    platform::print_line("Your " + title + ":");
    // A file the sysop put there may be of any size: its first MiB shows
    // what it looks like.
    std::string bytes = file_bytes(path, std::size_t{1} << 20);
    // WWIV's codes become the ANSI colours its reader shows, which the view
    // passes as it passes signature art's.
    if (codes == colours::Language::wwiv)
        bytes = colours::as_ansi(std::string_view(bytes).substr(0, bytes.find(static_cast<char>(ctrl_z))), codes);
    ShownAs as = shown_on(platform::terminal_charset(), is_utf8_text(bytes));
    MessageView view(as);
    std::string shown;
    view.add(bytes, shown);
    view.finish(shown);
    platform::print(shown);
    platform::begin_new_line();
}

// The editor's words with the file to edit in place of the marker.
std::vector<std::string> editor_words(const std::vector<std::string>& editor, const std::string& file) {
    std::vector<std::string> words(editor.begin() + 1, editor.end());
    bool placed = false;
    for (std::string& word : words) {
        if (word == file_marker) word = file, placed = true;
    }
    if (!placed) words.push_back(file);
    return words;
}

void edit(const Caller& caller, const DoorSettings& settings, int kind) {
    const fs::path& path = caller.paths[kind];
    std::string title(signature_kinds[kind].title);
    if (path.empty()) return platform::print_line("Your name cannot have a " + title + ".");
    if (what_path_holds(path) == PathHolds::other)
        return platform::print_line("Your " + title + " is not a plain file; ask the sysop.");
    WorkFolder work(caller.signature_directory / std::string(signature_work_folder));
    if (work.path().empty()) return platform::print_line("Cannot edit now: " + work.why_not());
    fs::path edited = work.path() / "signature.txt";
    std::string before =
        what_path_holds(path) == PathHolds::regular_file ? file_bytes(path, most_read(settings.limits)) : "";
    std::ofstream start(edited, std::ios::binary);
    if (!start.write(before.data(), static_cast<std::streamsize>(before.size())).flush())
        return platform::print_line("Cannot edit now: cannot write " + edited.string());
    start.close();

    platform::ProgramStart editor;
    editor.program = settings.editor.front();
    editor.arguments = editor_words(settings.editor, edited.string());
    editor.directory = settings.start_folder;
    platform::lend_console();
    platform::ProgramRun run = platform::run_program(editor);
    platform::take_console_back();
    platform::begin_new_line();
    if (!run.started) return platform::print_line("The editor cannot be started.");

    std::string typed = file_bytes(edited, most_read(settings.limits));
    if (typed.size() > most_read(settings.limits)) {
        return platform::print_line("Not saved: more than " + std::to_string(most_read(settings.limits)) + " bytes.");
    }
    if (typed == before) return platform::print_line("Nothing changed.");
    std::string text = signature_text(typed, settings.codes);
    if (text.empty()) return platform::print_line("Nothing written; your " + title + " stays as it was.");
    if (std::string over = over_limits(text, settings.limits); !over.empty())
        return platform::print_line("Not saved: " + over + ".");
    std::string why = replace_signature(path, text, work.path());
    platform::print_line(why.empty() ? "Your " + title + " is saved." : "Not saved: " + why + ".");
}

void remove(const Caller& caller, int kind) {
    std::string title(signature_kinds[kind].title);
    PathHolds holds = caller.paths[kind].empty() ? PathHolds::nothing : what_path_holds(caller.paths[kind]);
    if (holds == PathHolds::nothing) return platform::print_line("You have no " + title + ".");
    platform::print("Remove your " + title + "? (Y/N) ");
    std::string answer = platform::read_typed_line(1);
    if (answer != "y" && answer != "Y") return platform::print_line("Kept.");
    std::string why = remove_signature(caller.paths[kind]);
    platform::print_line(why.empty() ? "Removed." : "Not removed: " + why + ".");
}

// Which signature a key names: 1 the colour one, 2 the plain one; -1 none.
int chosen_kind() {
    platform::print("Which one? 1 colour, 2 plain: ");
    std::string answer = platform::read_typed_line(1);
    return answer == "1" ? 0 : answer == "2" ? 1 : -1;
}

void menu(const Caller& caller, const DoorSettings& settings) {
    // The name is the BBS's text, not the door's: its control bytes are shown, not obeyed.
    platform::print_line("Signatures of " +
                         escaped(caller.name, shown_on(platform::terminal_charset(), is_utf8_text(caller.name))));
    for (;;) {
        platform::begin_new_line();
        platform::print(settings.editor.empty() ? "S show, R remove, Q quit: " : "S show, E write, R remove, Q quit: ");
        std::string key = platform::read_typed_line(1);
        char choice = key.empty() ? 0 : static_cast<char>(key[0] | 0x20);
        if (choice == 'q') return;
        if (choice == 's') {
            for (int kind = 0; kind < 2; ++kind) show(caller, settings.codes, kind);
        } else if (choice == 'e' && !settings.editor.empty()) {
            if (int kind = chosen_kind(); kind >= 0) edit(caller, settings, kind);
        } else if (choice == 'r') {
            if (int kind = chosen_kind(); kind >= 0) remove(caller, kind);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    DoorSettings settings = take_arguments(argc, argv);
    platform::open_console(end_door);
    set_failure_ending(end_on_failure);
    Caller caller = find_caller(settings);
    menu(caller, settings);
    end_door();
}
