// What a program needs of its own process: how it meets host faults, how it
// writes a notice and how it ends.
#pragma once

#include <cstddef>

namespace platform {

/// Makes host faults reach the program as failed calls: on POSIX hosts a
/// write past the file-size limit or into a closed pipe fails instead of
/// killing the process; on Win32 no critical-error box asks the user.
void turn_faults_into_errors();

/// Writes bytes to standard output, ignoring whether they arrive.
void write_to_standard_output(const char* bytes, std::size_t count);

/// Ends the process at once with the given exit status.
[[noreturn]] void exit_process(int status);

}  // namespace platform
