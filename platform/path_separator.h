// The host's separator between the parts of a path, for a path the system
// hands on as text (the node directory the wrapper gets as %1). One
// interface; path_separator_posix.cpp and path_separator_win32.cpp
// implement it.
#pragma once

namespace platform {

/// The host's separator between the parts of a path: "/" or "\".
char path_separator();

}  // namespace platform
