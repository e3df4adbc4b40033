// Which file a host path leads to, for the sysop tools: whether two paths
// name the same file or directory, and where a link leads. One interface;
// file_identity_posix.cpp and file_identity_win32.cpp implement it.
#pragma once

#include <optional>
#include <string>

namespace platform {

/// True when `a` and `b` lead to one and the same file or directory of the
/// host (the same device and inode; on Win32 as FileIdentity tells it),
/// however they are spelt. False when either cannot be reached.
bool is_same_file(const std::string& a, const std::string& b);

/// True when `path` itself is a link to somewhere else: a symbolic link, or
/// on Win32 a reparse point.
bool is_link(const std::string& path);

/// The full path that `path` leads to with every link followed; nothing
/// when it leads nowhere.
std::optional<std::string> final_path(const std::string& path);

}  // namespace platform
