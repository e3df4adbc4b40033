// Starting another program and waiting for it: the node runner's editor on
// the caller's terminal and its interpreter with the output kept from the
// caller, the installer's command interpreter, the programs that doscmd
// runs. One interface; program_posix.cpp and program_win32.cpp implement it.
#pragma once

#include <string>
#include <string_view>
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
/// POSIX hosts: they share its lock, see hold_lock).
ProgramRun run_program(const ProgramStart& start);

/// The interpreter that lies beside the system's programs and runs their
/// batch files: doscmd on POSIX hosts; none on Win32, where COMSPEC names
/// cmd.exe.
extern const std::string_view interpreter_beside_programs;

/// How the host's command interpreter runs a batch file with its words,
/// echo off: on Win32 COMSPEC (cmd.exe) /Q /C, on POSIX hosts the stand-in
/// interpreter `doscmd` in `interpreter_directory`.
ProgramStart batch_file_start(const std::string& interpreter_directory, const std::string& batch_file,
                              const std::vector<std::string>& words);

/// The directory that holds this program's file, as a host path with no
/// trailing separator; empty when the host cannot tell.
std::string program_directory();

/// The host's separator between the parts of a path: "/" or "\".
char path_separator();

/// Takes an exclusive lock on the file `path` (made when missing), waiting
/// while another process holds it. It is held until this program and every
/// program it starts afterwards have ended, and no longer: the host drops it
/// with its last holder, so a killed holder blocks no one. False, with the
/// reason, when the file cannot be opened or locked.
bool hold_lock(const std::string& path, std::string& why_not);

}  // namespace platform
