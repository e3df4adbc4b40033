// What a file is in itself, for the sysop tools' reports on the node
// runner's folders: its kind without following a link at its end, its
// owner and whether users other than its owner may write to it (whether a
// process holds the node lock on it is node_lock.h's). Nothing here changes,
// opens for use, blocks on or follows what it looks at; the node runner opens
// and holds its own files through own_files.h. One interface;
// file_status_posix.cpp and file_status_win32.cpp implement it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

/// What a path names, a link at its end not followed.
enum class FileKind {
    absent,
    folder,
    plain_file,
    link,     ///< a symbolic link (Win32: any reparse point)
    other,    ///< a pipe, a device, a socket
    unknown,  ///< it could not be examined (`why_unknown` says why)
};

struct FileStatus {
    FileKind kind = FileKind::unknown;
    /// The group or others may write to it (POSIX modes); nothing where the
    /// host tells no such modes (Win32, whose access lists are not read).
    std::optional<bool> others_may_write;
    /// The user that owns it; nothing where the host tells no owner (Win32).
    std::optional<std::uint64_t> owner;
    std::string why_unknown;
};

/// The status of `path` itself, as lstat tells it on POSIX hosts.
FileStatus file_status(const std::filesystem::path& path);

/// A user's login name in /etc/passwd; nothing where that names none
/// (Win32: always).
std::optional<std::string> login_name(std::uint64_t user);

}  // namespace platform
