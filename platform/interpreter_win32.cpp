// The command interpreter on Win32 hosts (interpreter.h): the one COMSPEC
// names, for every program.
#include "platform/interpreter.h"

#include <cstdlib>

namespace platform {

const std::string_view interpreter_beside_programs = "";

std::string command_interpreter(InterpreterFor) {
    const char* comspec = std::getenv("COMSPEC");
    return comspec && *comspec ? comspec : "C:\\Windows\\System32\\cmd.exe";
}

ProgramStart batch_file_start(const std::string& batch_file, const std::vector<std::string>& words) {
    ProgramStart start;
    start.program = command_interpreter(InterpreterFor::node_chain);
    start.arguments = {"/Q", "/C", batch_file};
    start.arguments.insert(start.arguments.end(), words.begin(), words.end());
    return start;
}

}  // namespace platform
