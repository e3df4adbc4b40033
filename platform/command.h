// The DOS command interpreter, as the installer uses it: one command line
// at a time, run to its end. One interface; command_posix.cpp and
// command_win32.cpp implement it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The longest command that the interpreter takes after "/C ".
constexpr std::size_t longest_command = 124;

/// The characters that the interpreter reads as more than text in a command
/// or a batch line, besides the control bytes (0x00 to 0x1F, 0x7F), which
/// every interpreter misreads: for cmd.exe on Win32 its parameter
/// separators ",;=", the "+" that copy reads as joining files, "()" and
/// "&|<>^%"; "%" for doscmd on POSIX hosts.
extern const std::string_view special_in_commands;

/// Whether an answer too long for a command it goes into is refused when it
/// is typed, so that the question comes again (Win32), or ends the
/// installer with "command too long" when that command comes, as under DOS
/// (POSIX hosts).
extern const bool too_long_answer_refused;

/// The characters, besides the control bytes, that a word handed to a batch
/// file as one of its parameters must not hold, since the interpreter would
/// split it there or read it as more than text: for cmd.exe the blank, its
/// parameter separators ",;=", the "+" that copy reads as joining files,
/// "()" and the special characters; for doscmd the blank, "%" and '"'.
extern const std::string_view special_in_batch_parameters;

/// How a command run went, as far as the caller may know: whether the
/// interpreter could be started. The command's own outcome is never told.
struct CommandRun {
    bool started = false;
    std::string why_not;  ///< the interpreter and the reason, when not started
};

/// The extensions, in lower case with their dot, by which the interpreter
/// runs a program named without one, besides the host's own programs': on
/// Win32 those that PATHEXT names (cmd.exe's list; real Windows names .msc
/// there too); none on POSIX hosts, where doscmd tries the name and .bat.
std::vector<std::string> extensions_run_by_name();

/// Starts the command interpreter of a DOS program (interpreter.h: COMSPEC,
/// else the host's own) with "/C" and `command`, and waits until it has
/// ended.
/// The interpreter prints on the console wherever the cursor stands.
CommandRun run_command_line(const std::string& command);

}  // namespace platform
