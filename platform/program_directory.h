// The folder that holds this program's own file: where the node runner finds
// its chain, the installer its interpreter, the door its configuration. One
// interface; POSIX leaves it to each system, so it is implemented per system:
// program_directory_linux.cpp, program_directory_win32.cpp.
#pragma once

#include <string>

namespace platform {

/// The directory that holds this program's file, as a host path with no
/// trailing separator; empty when the host cannot tell.
std::string program_directory();

}  // namespace platform
