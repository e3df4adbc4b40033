// The command interpreter on POSIX hosts (command.h). The interpreter gets
// exactly three arguments: its own name, "/C" and the command line.
#include "platform/command.h"

#include "platform/interpreter.h"

namespace platform {

// doscmd substitutes %0 to %9, %% and %NAME% in a batch line; it splits a
// line at nothing else.
const std::string_view special_in_commands = "%";
const bool too_long_answer_refused = false;
const std::string_view special_in_batch_parameters = " %\"";

std::vector<std::string> extensions_run_by_name() { return {}; }

CommandRun run_command_line(const std::string& command) {
    ProgramStart interpreter;
    interpreter.program = command_interpreter(InterpreterFor::dos_program);
    interpreter.arguments = {"/C", command};
    // The installer meets a break at the keyboard itself, even while a command runs.
    interpreter.break_is_its_own = false;
    ProgramRun run = run_program(interpreter);
    return {run.started, run.why_not};
}

}  // namespace platform
