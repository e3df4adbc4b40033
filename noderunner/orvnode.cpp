// orvnode: runs the chain for one node of a modern BBS, so that no two
// callers ever meet in the chain's fixed file names.
//
//   orvnode [--colours=wwiv | -cwwiv] [--edit-began=UNIX-SECONDS] [--anonymous] NODE MESSAGE-FILE [EDITOR [ARGUMENT...]]
//
// The BBS starts it in place of its editor, in the folder where it wrote the
// caller's drop file. It runs the editor (when named) on the caller's
// terminal, outside any lock: a caller may type for as long as they like.
// Only when the caller saved does the chain run: the fixed wrapper, through
// the command interpreter, in a stage directory of this node's own under
// <exec>/nodes/NODE/chain-N/, with its output in a log in <exec>/nodes/NODE/,
// never on the caller's screen. The finished message then replaces
// MESSAGE-FILE in one step; when anything fails, MESSAGE-FILE keeps the
// caller's text as written. Each run leaves one line in
// <exec>/nodes/NODE/orvnode.log. Exit status 0 always: a BBS drops the
// caller's text on any other.
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "noderunner/node_files.h"
#include "noderunner/node_run.h"
#include "platform/own_files.h"
#include "platform/process.h"
#include "platform/program.h"
#include "platform/program_directory.h"

namespace fs = std::filesystem;

namespace {

// A failure that no step foresaw still leaves its line, in the node's log
// when that folder is the node runner's.
void log_unexpected(const node::Request& request, const char* what) {
    std::string why_not;
    fs::path log = node::common_log(request.exec);
    if (!request.node.empty() && platform::hold_private_folder((request.exec / node::nodes_folder / request.node).string(), why_not)) {
        log = request.exec / node::nodes_folder / request.node / node::runner_log;
    }
    node::log_line(log, request.node.empty() ? "?" : request.node,
                   std::string("the chain failed (") + what + "); the caller's text is handed back to the BBS as written");
}

}  // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit must fail, not end orvnode.
    platform::turn_faults_into_errors();
    // The BBS's hang-up or a stop ends the run at its next step, with the
    // caller's text as written and the run's log line.
    platform::catch_stop_requests();
    const std::vector<std::string> words(argv + 1, argv + argc);
    node::Request request;
    request.exec = platform::program_directory();
    try {
        std::string why_not;
        if (request.exec.empty()) {
            // Without its own folder it finds no chain and no log: the
            // caller still gets the editor, and the BBS the text as written.
            std::fputs("orvnode: cannot tell the folder it lies in; no chain runs\n", stderr);
            if (node::read_request(words, request.exec, request, why_not) && !request.editor.empty()) {
                platform::ProgramStart editor;
                editor.program = request.editor.front();
                editor.arguments.assign(request.editor.begin() + 1, request.editor.end());
                platform::run_program(editor);
            }
            return 0;
        }
        if (!node::read_request(words, request.exec, request, why_not)) {
            std::fprintf(stderr, "%s\n", node::usage);
            node::log_line(node::common_log(request.exec), "?", why_not + "; " + node::usage);
            return 0;
        }
        const node::Outcome outcome = node::run(request);
        node::log_line(outcome.log, request.node, outcome.text);
    } catch (const std::bad_alloc&) {
        log_unexpected(request, "out of memory");
    } catch (...) {
        log_unexpected(request, "an unexpected error");
    }
    return 0;
}
