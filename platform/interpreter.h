// The host's command interpreter: which program it is, found here alone by
// one rule, and how it runs a batch file with its words. The installer's
// command lines (command.h) and the node runner's wrapper both start the
// program this names. One interface; interpreter_posix.cpp and
// interpreter_win32.cpp implement it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/program.h"

namespace platform {

/// The interpreter that the package puts beside the system's programs:
/// "doscmd" on POSIX hosts, which have no DOS interpreter of their own;
/// empty on Win32, whose own is cmd.exe.
extern const std::string_view interpreter_beside_programs;

/// Who asks, for whether COMSPEC may name the interpreter on a POSIX host,
/// where it is no variable of the system's.
enum class InterpreterFor {
    /// A DOS program's command lines (the installer): COMSPEC is heeded on
    /// every host, as DOS programs heed it.
    dos_program,
    /// The chain of the node runner: on POSIX hosts always the doscmd that
    /// the package put beside it, whatever COMSPEC the BBS passes on.
    node_chain,
};

/// The command interpreter, by the one rule: on Win32, the program COMSPEC
/// names (Windows always sets it), else C:\Windows\System32\cmd.exe. On
/// POSIX hosts, the program COMSPEC names for a DOS program; for the node
/// chain, or without COMSPEC, `interpreter_beside_programs` in the folder of
/// this program's own file (program_directory.h). An empty COMSPEC is none.
std::string command_interpreter(InterpreterFor asker);

/// How the node chain's interpreter runs a batch file with its words, echo
/// off: on Win32 "/Q /C" and the batch file, on POSIX hosts doscmd with the
/// batch file as its first word.
ProgramStart batch_file_start(const std::string& batch_file, const std::vector<std::string>& words);

}  // namespace platform
