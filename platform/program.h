// Starting another program and waiting for it: the node runner's editor on
// the caller's terminal and its interpreter with the output kept from the
// caller, the installer's command interpreter, the programs that doscmd
// runs. One interface; program_posix.cpp and program_win32.cpp implement it.
// Which program is the command interpreter, and how it runs a batch file,
// is interpreter.h's.
#pragma once

#include <string>
#include <vector>

namespace platform {

/// What to start and how.
struct ProgramStart {
    std::string program;                 ///< the program file, a host path
    std::vector<std::string> arguments;  ///< the words after the program's name
    std::string directory;               ///< its current directory; empty: this program's
    std::string output_file;             ///< standard output and error go here, made anew; empty: this program's
    bool input_from_nothing = false;     ///< standard input from the null device instead of this program's
    std::string search_path;             ///< PATH for it; empty: this program's
    /// While it runs, a break at the keyboard is its business alone: on
    /// POSIX hosts this program ignores SIGINT and SIGQUIT meanwhile.
    bool break_is_its_own = true;
    /// Win32: the words go on its command line as they are, joined by
    /// blanks, for an interpreter that reads the rest of its line itself
    /// ("/C" and a command); otherwise each word is quoted as the C runtime
    /// splits it again. POSIX hosts hand the words over one by one anyway.
    bool words_as_given = false;
};

/// How a start went: whether the program ran, and its exit status.
struct ProgramRun {
    bool started = false;
    int status = 0;
    std::string why_not;  ///< the program and the reason, when not started
};

/// Starts the program and waits until it has ended. Every program started
/// so ends when this program is killed (Win32: a job that closes with this
/// process, which a program that cannot be put in is not started;
/// POSIX hosts: they share its node lock, node_lock.h).
ProgramRun run_program(const ProgramStart& start);

}  // namespace platform
