// What a program needs of its own process: how it meets host faults, how it
// writes a notice and how it ends.
#pragma once

#include <cstddef>

namespace platform {

/// Makes host faults reach the program as failed calls: on POSIX hosts a
/// write past the file-size limit or into a closed pipe fails instead of
/// killing the process; on Win32 no critical-error box asks the user.
void turn_faults_into_errors();

/// From now on a request to stop this program (POSIX hosts: SIGTERM,
/// SIGHUP, SIGINT, SIGQUIT; Win32: a console's Ctrl-C, Ctrl-Break or close)
/// no longer ends it there and then: it is kept for stop_requested(), so
/// that the program ends at its next step, its files in order.
void catch_stop_requests();

/// True once a request to stop has come.
bool stop_requested();

/// While `process` (a POSIX process id; 0: none) runs, a request to stop
/// that comes is passed on to it as well, so that a program waited for
/// ends with this one instead of holding it up. Win32 needs none: a
/// console's events reach every program on the console.
void pass_stop_requests_to(long process);

/// Writes bytes to standard output, ignoring whether they arrive.
void write_to_standard_output(const char* bytes, std::size_t count);

/// Ends the process at once with the given exit status.
[[noreturn]] void exit_process(int status);

}  // namespace platform
