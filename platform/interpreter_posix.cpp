// The command interpreter on POSIX hosts (interpreter.h): doscmd beside the
// system's programs, or COMSPEC for a DOS program.
#include "platform/interpreter.h"

#include <cstdlib>

#include "platform/program_directory.h"

namespace platform {

const std::string_view interpreter_beside_programs = "doscmd";

std::string command_interpreter(InterpreterFor asker) {
    const char* comspec = std::getenv("COMSPEC");
    if (asker == InterpreterFor::dos_program && comspec && *comspec) return comspec;
    return program_directory() + "/" + std::string(interpreter_beside_programs);
}

ProgramStart batch_file_start(const std::string& batch_file, const std::vector<std::string>& words) {
    ProgramStart start;
    start.program = command_interpreter(InterpreterFor::node_chain);
    start.arguments.push_back(batch_file);
    start.arguments.insert(start.arguments.end(), words.begin(), words.end());
    return start;
}

}  // namespace platform
