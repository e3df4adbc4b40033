// One run of the node runner (node_run.h). Each step returns nothing when
// the run goes on, or the text of the log line the run ends with.
#include "noderunner/node_run.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "common/chain.h"
#include "noderunner/colours_hand_back.h"
#include "noderunner/node_files.h"
#include "platform/command.h"
#include "platform/dos_path.h"
#include "platform/interpreter.h"
#include "platform/node_lock.h"
#include "platform/own_files.h"
#include "platform/process.h"
#include "platform/path_separator.h"
#include "platform/program.h"

namespace node {

const char* const usage =
    "usage: orvnode [--colours=wwiv | -cwwiv] [--edit-began=UNIX-SECONDS] [--anonymous] NODE MESSAGE-FILE [EDITOR "
    "[ARGUMENT...]]";

namespace {

using Ending = std::optional<std::string>;
using Clock = std::chrono::system_clock;

const std::string as_written = "; the caller's text is handed back to the BBS as written";

std::string did_not_run(const std::string& why) { return "the chain did not run (" + why + ")" + as_written; }
std::string failed(const std::string& why) { return "the chain failed (" + why + ")" + as_written; }

// A node number as the BBS gives it: digits, 1 to 99999; leading zeros dropped.
std::string canonical_node(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return {};
    std::string number = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    return number.size() <= 5 ? number : "";
}

bool starts_with(const std::string& word, const std::string& start) { return word.compare(0, start.size(), start) == 0; }

// The options before NODE.
void read_options(const std::vector<std::string>& words, std::size_t& at, Request& request) {
    for (; at < words.size() && starts_with(words[at], "-"); ++at) {
        const std::string& word = words[at];
        if (starts_with(word, "--colours=") && colours::language_named(word.substr(10), request.colours)) continue;
        if (starts_with(word, "-c") && colours::language_named(word.substr(2), request.colours)) continue;
        if (word == "--anonymous") {
            request.anonymous = true;
            continue;
        }
        const std::string seconds = starts_with(word, "--edit-began=") ? word.substr(13) : "";
        if (!seconds.empty() && seconds.size() <= 12 && seconds.find_first_not_of("0123456789") == std::string::npos) {
            // No edit began after now: a later time is none the clock can
            // hold, or a set-up's mistake.
            using std::chrono::duration_cast;
            const long long now = duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count();
            const std::chrono::seconds given(std::min(std::stoll(seconds), now));
            request.edit_began = Clock::time_point(duration_cast<Clock::duration>(given));
            continue;
        }
        // The caller still gets the editor; the run ends after it, saying why.
        if (request.unknown_option.empty()) request.unknown_option = word;
    }
}

// The wrapper's parameters are paths below the exec directory: the
// interpreter must read each as one plain word.
bool interpreter_reads_as_is(const std::string& path) {
    for (unsigned char c : path) {
        if (c < ' ' || c >= 127 || platform::special_in_batch_parameters.find(static_cast<char>(c)) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool is_wrapper_program_or_taglines(const std::string& name) {
    std::string stem = name.substr(0, name.find('.'));
    for (std::string_view program : chain::wrapper_programs) {
        if (platform::same_in_any_case(stem, program)) return true;
    }
    return platform::same_in_any_case(name, chain::tagline_file);
}

bool lies_in(const fs::path& file, const fs::path& folder) {
    const fs::path relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// A file time of the host's file clock for a time of the system clock.
fs::file_time_type as_file_time(Clock::time_point time) {
    return fs::file_time_type::clock::now() +
           std::chrono::duration_cast<fs::file_time_type::duration>(time - Clock::now());
}

// The folders this run works in: this user's, and the node's its alone.
struct Folders {
    fs::path node_home;   // exec/nodes/NODE
    fs::path run_folder;  // this run's stage and node directories, once made
    fs::path stage_exec;  // the stage directory
    fs::path stage_node;  // the node directory, %1
    // Nothing of the caller's text stays in the node's folders, however the
    // run ends.
    ~Folders() {
        if (!run_folder.empty()) remove_what_can_go(run_folder);
    }
};

Ending hold_node_folders(const Request& request, Folders& folders) {
    std::string why_not;
    // The callers' messages pass through here: the BBS's user alone reads them.
    if (!platform::hold_own_folder((request.exec / nodes_folder).string(), why_not) ||
        !platform::hold_private_folder((request.exec / nodes_folder / request.node).string(), why_not)) {
        return did_not_run(why_not);
    }
    folders.node_home = request.exec / nodes_folder / request.node;
    return {};
}

// The editor, for as long as the caller likes, with no lock held; the run
// goes on only when the caller saved a message.
Ending wait_for_the_callers_message(const Request& request) {
    const FileState before = state_of(request.message);
    if (request.editor.empty()) {
        if (platform::entry_kind(request.message.string()) != platform::EntryKind::missing && !before.exists) {
            return "the message file " + request.message.string() + " is no regular file; nothing is changed";
        }
        if (!before.exists) return "no message file " + request.message.string() + "; nothing is handed back";
        return {};
    }
    platform::ProgramStart editor;
    editor.program = request.editor.front();
    editor.arguments.assign(request.editor.begin() + 1, request.editor.end());
    // A file system that keeps times to two seconds, or a save in the same
    // second as the BBS's draft, leaves time and size as they were: the
    // bytes tell.
    const std::uint64_t draft = before.exists ? digest_of(request.message) : 0;
    const platform::ProgramRun edited = platform::run_program(editor);
    const FileState after = state_of(request.message);
    const bool saved = after.exists && (!(after == before) || digest_of(request.message) != draft);
    if (edited.started && saved) return {};
    // What the BBS put there before the editor (a draft, quoted text) must
    // not be taken for a message the caller saved. Only a regular file the
    // BBS's folders hold goes: never a device, a link or a file elsewhere.
    if (before.exists && lies_in(request.message, request.drop_folder)) platform::remove_file_or_link(request.message.string());
    if (!edited.started) return "the editor cannot be started (" + edited.why_not + "); nothing is handed back";
    return std::string("no message saved; nothing is handed back");
}

// What the caller's text is: a blank one is no message, and one that holds
// a tagline was finished by the chain before (an edit of a posted message).
Ending look_at_the_callers_text(const Request& request, CallersText& text) {
    std::string why_not;
    if (!look_at_callers_text(request.message, text, why_not)) return did_not_run(why_not);
    if (text.blank) {
        platform::remove_file_or_link(request.message.string());
        return std::string("the caller's message is blank; the message file is removed, so the BBS takes the edit as aborted");
    }
    if (text.goes_on_after_its_end) {
        return did_not_run("the caller's text goes on after a Ctrl-Z, where the chain would end it");
    }
    if (text.signed_once) {
        return did_not_run("the caller's text holds a tagline already: an edit of a message the chain finished before");
    }
    return {};
}

// From here on the node is this run's alone, until it and the programs it
// starts have ended.
Ending hold_the_node(const Request& request, const Folders& folders) {
    std::string why_not;
    const fs::path lock = folders.node_home / lock_file;
    const platform::EntryKind kind = platform::entry_kind(lock.string());
    if (kind != platform::EntryKind::missing && kind != platform::EntryKind::regular_file) {
        return did_not_run(lock.string() + " is no regular file");
    }
    if (!platform::hold_lock(lock.string(), why_not)) return did_not_run(why_not);
    // A run killed while it handed back left its finished message beside the BBS's.
    platform::remove_file_or_link(beside(request.message).string());
    if (!interpreter_reads_as_is(request.exec.string())) {
        return did_not_run("the exec directory " + request.exec.string() +
                           " holds a blank or a character that the interpreter would misread");
    }
    return {};
}

// The file of `dir` named `name` in any case.
Ending one_file_named(const fs::path& dir, std::string_view name, const std::string& what, fs::path& found) {
    bool twins = false;
    found = entry_in_any_case(dir, std::string(name), twins);
    if (twins) return did_not_run("several files " + std::string(name) + " in different letter case in " + dir.string());
    if (found.empty()) return did_not_run("no " + what + " in " + dir.string());
    if (!state_of(found).exists) return did_not_run(found.string() + " is no regular file");
    return {};
}

// The BBS writes the drop file just before the caller's edit begins; one
// written long before is none of this edit's: the BBS wrote none for an
// edit of a posted message, and an old one is another caller's, left by a
// door.
Ending take_the_drop_file(const Request& request, const Folders& folders, bool& anonymous) {
    fs::path drop;
    if (Ending end = one_file_named(request.drop_folder, bbs_drop_file, "drop file " + std::string(bbs_drop_file), drop)) return end;
    const fs::file_time_type written = state_of(drop).modified;
    const fs::file_time_type began = as_file_time(request.edit_began.value_or(Clock::now()));
    if (written < began - drop_file_before_edit || written > fs::file_time_type::clock::now() + drop_file_clock_ahead) {
        return did_not_run("the drop file " + drop.string() +
                           " was not written for this edit: an edit of a posted message, or another caller's");
    }
    std::string user_name, why_not;
    if (!copy_drop_file(drop, folders.stage_node / chain::drop_file, user_name, why_not)) return did_not_run(why_not);
    anonymous = request.anonymous || platform::same_in_any_case(user_name, anonymous_name);
    return {};
}

// This run's stage directory and node directory, side by side as the
// wrapper expects them, holding nothing of an earlier chain.
Ending make_the_stage(const Request& request, Folders& folders) {
    std::string why_not;
    std::error_code error;
    // The stage's copy of the message and the finished one beside it.
    const std::uintmax_t message_size = state_of(request.message).size;
    const fs::space_info space = fs::space(folders.node_home, error);
    if (!error && space.available < 2 * message_size + (1u << 20)) {
        return did_not_run("too little free space in " + folders.node_home.string() + " for the message");
    }
    if (!fresh_chain_folder(folders.node_home, folders.run_folder, why_not)) return did_not_run(why_not);
    folders.stage_exec = folders.run_folder / "exec";
    folders.stage_node = folders.run_folder / ("node" + request.node);
    if (!fs::create_directory(folders.stage_exec, error) || !fs::create_directory(folders.stage_node, error)) {
        return did_not_run(folders.run_folder.string() + ": " + error.message());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(request.exec, error)) {
        std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !is_wrapper_program_or_taglines(name)) continue;
        if (!link_or_copy(entry.path(), folders.stage_exec / name, why_not)) return did_not_run(why_not);
    }
    return {};
}

Ending copy_into_the_stage(const Request& request, const Folders& folders, bool anonymous) {
    std::string why_not;
    fs::path configuration;
    if (Ending end = one_file_named(request.exec, chain::configuration_file, "configuration file " + std::string(chain::configuration_file), configuration)) {
        return end;
    }
    // An anonymous post's signature directory is an empty folder: whoever
    // put a file there under the anonymous name signs nobody's post.
    std::string signature_directory;
    if (anonymous) {
        std::error_code error;
        fs::create_directory(folders.run_folder / "no-signatures", error);
        signature_directory = (folders.run_folder / "no-signatures").string();
    }
    if (!copy_configuration(configuration, folders.stage_exec / chain::configuration_file, request.exec, why_not,
                            signature_directory)) {
        return did_not_run(why_not);
    }
    if (!copy_with_dos_line_ends(request.message, folders.stage_exec / chain::message_file, why_not)) return did_not_run(why_not);
    return {};
}

// The wrapper, as the DOS-era BBS ran it: %1 the node directory with its
// separator, %9 the node. The editor ran already; the interpreter finds
// programs in the stage directory only, so no other SYNCEDIT runs.
Ending run_the_wrapper(const Request& request, const Folders& folders) {
    const fs::path log = folders.node_home / chain_log;
    // Each run's log begins empty; whatever else lies under its name stays.
    if (!platform::remove_file_or_link(log.string())) return did_not_run(log.string() + " is no regular file");
    const std::string node_argument = folders.stage_node.string() + platform::path_separator();
    platform::ProgramStart wrapper = platform::batch_file_start(
        (request.exec / chain::wrapper_file).string(),
        {node_argument, (folders.stage_exec / chain::message_file).string(), "80", "24", "0", request.node,
         "result.ed", "-", request.node});
    wrapper.directory = folders.stage_exec.string();
    wrapper.output_file = log.string();
    wrapper.input_from_nothing = true;
    // A break at the caller's keyboard ends a stage part way: it is a stop
    // of the run like any other, never a finished message.
    wrapper.break_is_its_own = false;
    wrapper.search_path = folders.stage_exec.string();
    platform::ProgramRun interpreter = platform::run_program(wrapper);
    if (!interpreter.started) return did_not_run("the interpreter cannot be started: " + interpreter.why_not);
    return {};
}

// The finished message must begin with the caller's whole text as the
// message copy stage writes it, and no stage may have lost a block on its
// way out; then it takes the message file's place, in the BBS's colours.
Ending hand_back(const Request& request, const Folders& folders, const CallersText& text) {
    std::string why_not;
    const fs::path finished = folders.stage_node / chain::message_file;
    if (!state_of(finished).exists) return failed("the wrapper handed back no " + std::string(chain::message_file) + "; see chain.log");
    if (!begins_with_callers_text(finished, request.message)) {
        return failed("the finished message does not begin with the caller's text; see chain.log");
    }
    if (holds_text(folders.node_home / chain_log, "Error writing")) return failed("a stage could not write; see chain.log");
    if (!say_appended_part_in(request.colours, finished, text.size, why_not)) return failed(why_not);
    if (!replace_with(request.message, finished, why_not)) return failed(why_not);
    return {};
}

std::string steps(Request& request, Folders& folders, const Ending& folder_problem);

// The step's ending, or the run's when a request to stop came meanwhile:
// the caller's text then goes back as written.
Ending then(Ending step) {
    if (!step && platform::stop_requested()) return did_not_run("orvnode was asked to stop");
    return step;
}

}  // namespace

bool read_request(const std::vector<std::string>& words, const fs::path& exec, Request& request, std::string& why_not) {
    std::error_code error;
    request.exec = exec;
    std::size_t at = 0;
    read_options(words, at, request);
    if (words.size() < at + 2 || canonical_node(words[at]).empty()) {
        why_not = "bad arguments";
        return false;
    }
    request.node = canonical_node(words[at]);
    request.message = fs::absolute(words[at + 1], error);
    request.drop_folder = fs::current_path(error);
    request.editor.assign(words.begin() + static_cast<std::ptrdiff_t>(at) + 2, words.end());
    return true;
}

fs::path common_log(const fs::path& exec) {
    std::string why_not;
    return platform::hold_own_folder((exec / nodes_folder).string(), why_not) ? exec / nodes_folder / runner_log : fs::path();
}

Outcome run(Request request) {
    Folders folders;
    // A node folder that cannot be used is told after the edit, in the
    // nodes folder's log: the caller still gets the editor.
    Ending folder_problem = hold_node_folders(request, folders);
    const fs::path log = folder_problem ? common_log(request.exec) : folders.node_home / runner_log;
    return {steps(request, folders, folder_problem), log};
}

namespace {

std::string steps(Request& request, Folders& folders, const Ending& folder_problem) {
    if (!request.editor.empty() && !request.edit_began) request.edit_began = Clock::now();
    // A message file in the exec directory is an editor entry that lost its
    // message file: the chain would overwrite one of the system's files.
    std::error_code error;
    if (fs::equivalent(request.message.parent_path(), request.exec, error)) {
        return "the message file " + request.message.string() + " lies in the exec directory; nothing is changed";
    }
    if (Ending end = wait_for_the_callers_message(request)) return *end;
    if (folder_problem) return *folder_problem;
    if (!request.unknown_option.empty()) {
        return did_not_run("unknown option " + request.unknown_option + " on the editor entry's line; " + usage);
    }
    if (platform::stop_requested()) return did_not_run("orvnode was asked to stop");
    CallersText text;
    bool anonymous = false;
    if (Ending end = then(look_at_the_callers_text(request, text))) return *end;
    if (Ending end = then(hold_the_node(request, folders))) return *end;
    if (Ending end = then(make_the_stage(request, folders))) return *end;
    if (Ending end = then(take_the_drop_file(request, folders, anonymous))) return *end;
    if (Ending end = then(copy_into_the_stage(request, folders, anonymous))) return *end;
    if (Ending end = run_the_wrapper(request, folders)) return *end;
    if (platform::stop_requested()) return failed("orvnode was asked to stop");
    if (Ending end = hand_back(request, folders, text)) return *end;
    return "the chain ran; the finished message is handed back to the BBS";
}

}  // namespace

}  // namespace node
