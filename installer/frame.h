// The frame of the installer's run: taking over the console, asking a
// question, running a command through the command interpreter, and the
// three ways to end.
#pragma once

#include <string>
#include <string_view>

/// Takes over the console and puts the installer's error ending in place
/// for every failure, and the break ending for the break key.
void start_installer();

/// Prints `prompt`, reads a typed line and takes the answer from it. A line
/// that is refused gets "Redo from start" and the same prompt again.
std::string ask(std::string_view prompt);

/// The longest command that a directory answer goes into, made from the answer.
using LongestCommand = std::string (*)(const std::string& directory);

/// Asks as `ask` does for a directory, which goes into commands and into
/// install.bat: an answer that the command interpreter would misread is
/// refused with a line that names what a directory must not hold, and the
/// same prompt comes again. Where the host refuses an answer too long for
/// its commands (platform::too_long_answer_refused), one that makes
/// `longest_command` longer than the interpreter takes is refused so too.
/// (Every other answer is taken as it was typed.)
std::string ask_for_directory(std::string_view prompt, LongestCommand longest_command);

/// Has the command interpreter run `command` and waits for it; its outcome
/// is not examined. A command longer than the interpreter takes, or an
/// interpreter that cannot be started, ends the installer with an error.
void run_command(const std::string& command);

/// The normal and the early end: every file written out (a write that fails
/// takes the error ending) and closed, the terminal given back, exit status 0.
[[noreturn]] void end_installer();
