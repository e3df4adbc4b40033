// The command interpreter on Win32 hosts (command.h): the command line
// "interpreter /C command" (interpreter.h), with the program's own console
// and standard handles.
#include "platform/command.h"

#include <windows.h>

#include "platform/interpreter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform {

// cmd.exe splits a command's words at , ; and = as at a blank ("del C:\A,B"
// deletes C:\A), copy joins files at +, a parenthesis ends or opens a block;
// it joins commands with & and |, redirects with < and >, escapes with ^ and
// expands %NAME% on a command line and in a batch line.
const std::string_view special_in_commands = ",;=+()&|<>^%";
const bool too_long_answer_refused = true;
const std::string_view special_in_batch_parameters = " ,;=+()&|<>^%\"";

std::vector<std::string> extensions_run_by_name() {
    const char* pathext = std::getenv("PATHEXT");
    std::string names = pathext ? pathext : "";
    std::vector<std::string> extensions;
    for (std::size_t start = 0; start <= names.size();) {
        std::size_t end = std::min(names.find(';', start), names.size());
        std::string extension = names.substr(start, end - start);
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!extension.empty()) extensions.push_back(extension);
        start = end + 1;
    }
    return extensions;
}

CommandRun run_command_line(const std::string& command) {
    ProgramStart interpreter;
    interpreter.program = command_interpreter(InterpreterFor::dos_program);
    // The interpreter reads the rest of its line after /C as it stands.
    interpreter.arguments = {"/C", command};
    interpreter.words_as_given = true;
    ProgramRun run = run_program(interpreter);
    return {run.started, run.why_not};
}

}  // namespace platform
