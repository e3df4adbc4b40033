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

/// Has the command interpreter run `command` and waits for it; its outcome
/// is not examined. A command longer than the interpreter takes, or an
/// interpreter that cannot be started, ends the installer with an error.
void run_command(const std::string& command);

/// The normal and the early end: every file written out (a write that fails
/// takes the error ending) and closed, the terminal given back, exit status 0.
[[noreturn]] void end_installer();
