// orvnode: runs the chain for one node of a modern BBS, so that no two
// callers ever meet in the chain's fixed file names.
//
//   orvnode NODE MESSAGE-FILE [EDITOR [ARGUMENT...]]
//
// The BBS starts it in place of its editor, in the folder where it wrote the
// caller's drop file. It runs the editor (when named) on the caller's
// terminal, outside any lock: a caller may type for as long as they like.
// Only when the caller saved does the chain run: the fixed wrapper, through
// the command interpreter, in a stage directory of this node's own under
// <exec>/nodes/NODE/chain-N/, with its output in a log in <exec>/nodes/NODE/,
// never on the caller's screen. The finished message then replaces MESSAGE-FILE in one step; when
// anything fails, MESSAGE-FILE keeps the caller's text as written. Each run
// leaves one line in <exec>/nodes/NODE/orvnode.log. Exit status 0 always:
// the caller's text is posted either way.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "common/chain.h"
#include "glue/node_files.h"
#include "platform/command.h"
#include "platform/dos_path.h"
#include "platform/process.h"
#include "platform/program.h"

namespace fs = std::filesystem;
using namespace node;

namespace {

constexpr const char* usage = "usage: orvnode NODE MESSAGE-FILE [EDITOR [ARGUMENT...]]\n";

// How long before this run began the BBS may have written the drop file.
constexpr std::chrono::minutes drop_file_longest_age{10};

fs::path log_file;
std::string node_number = "?";
fs::path run_folder;  // this run's stage and node directories, once made

[[noreturn]] void end_run(const std::string& text) {
    log_line(log_file, node_number, text);
    std::exit(0);
}

[[noreturn]] void chain_failed(const std::string& why) {
    // Nothing of the caller's text stays in the node's folders.
    if (!run_folder.empty()) remove_what_can_go(run_folder);
    end_run("the chain failed (" + why + "); the caller's text is posted as written");
}

// A node number as the BBS gives it: digits, 1 to 99999; leading zeros dropped.
std::string canonical_node(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return {};
    std::string number = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    return number.size() <= 5 ? number : "";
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

// The editor's command line as the BBS gave it, on the caller's terminal.
platform::ProgramRun run_editor(char** first, char** end) {
    platform::ProgramStart editor;
    editor.program = *first;
    editor.arguments.assign(first + 1, end);
    return platform::run_program(editor);
}

// What one run works on, from its arguments and where it was started.
struct NodeRun {
    fs::path exec;         // the exec directory, where orvnode lies
    fs::path node_home;    // exec/nodes/NODE
    fs::path message;      // the BBS's message file
    fs::path drop_folder;  // where the BBS wrote the drop file
    fs::file_time_type started;
};

NodeRun take_arguments(int argc, char** argv, const fs::path& exec) {
    std::error_code error;
    fs::create_directories(exec / "nodes", error);
    log_file = exec / "nodes" / "orvnode.log";
    if (argc < 3 || canonical_node(argv[1]).empty()) {
        std::fputs(usage, stderr);
        end_run(std::string("bad arguments; ") + std::string(usage, std::strlen(usage) - 1));
    }
    node_number = canonical_node(argv[1]);
    NodeRun run{exec, exec / "nodes" / node_number, fs::absolute(argv[2], error), fs::current_path(error),
                fs::file_time_type::clock::now()};
    // The callers' messages pass through here: the BBS's user alone reads them.
    fs::create_directories(run.node_home, error);
    fs::permissions(run.node_home, fs::perms::owner_all, error);
    log_file = run.node_home / "orvnode.log";
    // A message file in the exec directory is an editor entry that lost its
    // message file: the chain would overwrite one of the system's files.
    if (fs::equivalent(run.message.parent_path(), exec, error)) {
        end_run("the message file " + run.message.string() + " lies in the exec directory; nothing is changed");
    }
    return run;
}

// The editor, for as long as the caller likes, with no lock held; the run
// goes on only when the caller saved a message.
void wait_for_the_callers_message(const NodeRun& run, int argc, char** argv) {
    const FileState before = state_of(run.message);
    if (argc <= 3) {
        if (!before.exists) end_run("no message file " + run.message.string() + "; nothing is posted");
        return;
    }
    platform::ProgramRun editor = run_editor(argv + 3, argv + argc);
    const FileState after = state_of(run.message);
    if (!editor.started || !after.exists || after == before) {
        // What the BBS put there before the editor (a draft, quoted text)
        // must not be taken for a message the caller saved.
        std::error_code error;
        fs::remove(run.message, error);
        if (!editor.started) end_run("the editor cannot be started (" + editor.why_not + "); nothing is posted");
        end_run("no message saved; nothing is posted");
    }
}

// The file of `dir` named `name` in any case, or the run fails saying why.
fs::path one_file_named(const fs::path& dir, std::string_view name, const char* what) {
    bool twins = false;
    fs::path found = entry_in_any_case(dir, std::string(name), twins);
    if (twins) chain_failed("several files " + std::string(name) + " in different letter case in " + dir.string());
    if (found.empty()) chain_failed("no " + std::string(what) + " in " + dir.string());
    return found;
}

// This run's stage directory and node directory, side by side as the
// wrapper expects them, holding nothing of an earlier chain.
struct Stage {
    fs::path exec;         // the stage directory
    fs::path node;         // the node directory, %1
    std::string callers_text;  // the caller's text as the message copy stage writes it
};

Stage prepare_stage(const NodeRun& run) {
    std::string why_not;
    std::error_code error;
    if (!fresh_chain_folder(run.node_home, run_folder, why_not)) chain_failed(why_not);
    Stage stage{run_folder / "exec", run_folder / ("node" + node_number), {}};
    if (!fs::create_directory(stage.exec, error) || !fs::create_directory(stage.node, error)) {
        chain_failed(run_folder.string() + ": " + error.message());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(run.exec, error)) {
        std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !is_wrapper_program_or_taglines(name)) continue;
        if (!link_or_copy(entry.path(), stage.exec / name, why_not)) chain_failed(why_not);
    }
    fs::path configuration = one_file_named(run.exec, chain::configuration_file, "configuration file orvand.cfg");
    if (!copy_configuration(configuration, stage.exec / chain::configuration_file, run.exec, why_not)) chain_failed(why_not);

    fs::path drop = one_file_named(run.drop_folder, chain::drop_file, "drop file chain.txt");
    // The BBS writes the drop file just before it starts the editor entry;
    // an old one is another caller's, left by a door.
    if (fs::last_write_time(drop, error) < run.started - drop_file_longest_age) {
        chain_failed("the drop file " + drop.string() + " was written before this message began: another caller's");
    }
    if (!copy_with_dos_line_ends(drop, stage.node / chain::drop_file, why_not)) chain_failed(why_not);
    if (!copy_with_dos_line_ends(run.message, stage.exec / chain::message_file, why_not)) chain_failed(why_not);
    if (!copied_text_of(stage.exec / chain::message_file, stage.callers_text, why_not)) chain_failed(why_not);
    // An empty message is none: the BBS takes it as aborted, and the chain
    // would make a post of signatures alone.
    if (stage.callers_text.empty()) {
        remove_what_can_go(run_folder);
        end_run("the caller's message is empty; it is left as the editor saved it");
    }
    return stage;
}

// The wrapper, as the DOS-era BBS ran it: %1 the node directory with its
// separator, %9 the node. The editor ran already; the interpreter finds
// programs in the stage directory only, so no other SYNCEDIT runs.
void run_the_wrapper(const NodeRun& run, const Stage& stage) {
    const std::string node_argument = stage.node.string() + platform::path_separator();
    platform::ProgramStart wrapper = platform::batch_file_start(
        run.exec.string(), (run.exec / chain::wrapper_file).string(),
        {node_argument, (stage.exec / chain::message_file).string(), "80", "24", "0", node_number, "result.ed", "-",
         node_number});
    wrapper.directory = stage.exec.string();
    wrapper.output_file = (run.node_home / "chain.log").string();
    wrapper.input_from_nothing = true;
    wrapper.search_path = stage.exec.string();
    platform::ProgramRun interpreter = platform::run_program(wrapper);
    if (!interpreter.started) chain_failed("the interpreter cannot be started: " + interpreter.why_not);
}

// The finished message must begin with the caller's whole text as the
// message copy stage writes it, and no stage may have lost a block on its
// way out; then it takes the message file's place.
void hand_back(const NodeRun& run, const Stage& stage) {
    std::string why_not;
    const fs::path finished = stage.node / chain::message_file;
    if (!state_of(finished).exists) chain_failed("the wrapper handed back no " + std::string(chain::message_file) + "; see chain.log");
    if (!begins_with(finished, stage.callers_text)) {
        chain_failed("the finished message does not begin with the caller's text; see chain.log");
    }
    if (holds_text(run.node_home / "chain.log", "Error writing")) chain_failed("a stage could not write; see chain.log");
    if (!replace_with(run.message, finished, why_not)) chain_failed(why_not);
}

}  // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit must fail, not end orvnode with a
    // status that makes the BBS drop the caller's text.
    platform::turn_faults_into_errors();
    const fs::path exec = platform::program_directory();
    if (exec.empty()) {
        // Without its own folder it finds no chain and no log: the caller
        // still gets the editor, and the BBS the text as written.
        std::fputs("orvnode: cannot tell the folder it lies in; no chain runs\n", stderr);
        if (argc > 3) run_editor(argv + 3, argv + argc);
        return 0;
    }
    const NodeRun run = take_arguments(argc, argv, exec);
    wait_for_the_callers_message(run, argc, argv);

    // From here on the node is this run's alone, until it and the programs it starts have ended.
    std::string why_not;
    if (!platform::hold_lock((run.node_home / "lock").string(), why_not)) chain_failed(why_not);
    if (!interpreter_reads_as_is(exec.string())) {
        chain_failed("the exec directory " + exec.string() + " holds a blank or a character that the interpreter would misread");
    }
    const Stage stage = prepare_stage(run);
    run_the_wrapper(run, stage);
    hand_back(run, stage);
    // The caller's text leaves the node's folders with the message.
    remove_what_can_go(run_folder);
    end_run("the chain ran; the finished message is posted");
}
