// Which file a host path leads to, for the sysop tools: whether two paths
// name the same file or directory, where a link leads, how many names a
// file has, and how a path is spelt in the bytes that the stages name
// their files in. One interface; file_identity_posix.cpp and
// file_identity_win32.cpp implement it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace platform {

/// The host path of `name`, a name in the bytes that the stages use: on
/// POSIX hosts those bytes as they are; on Win32 read in the OEM code page,
/// as the stages' file layer reads them.
std::filesystem::path tool_path(std::string_view name);

/// A host path in the bytes that the stages use: on Win32 in the OEM code
/// page, where a character that it lacks is written "?" and `whole` is
/// false: no stage can name that file.
struct Spelling {
    std::string bytes;
    bool whole = true;
};
Spelling stage_spelling(const std::filesystem::path& path);

/// True when the stages cannot open a file by `name`, the last part of a
/// path, though a directory holds one of that name: on Win32 a device name
/// (CON, NUL, ...), which opens the device, and a name that ends in a dot
/// or a blank, which the system strips. Never on POSIX hosts.
bool name_is_lost_on_the_host(std::string_view name);

/// True when `a` and `b` lead to one and the same file or directory of the
/// host (the same device and inode; on Win32 as FileIdentity tells it),
/// however they are spelt. False when either cannot be reached.
bool is_same_file(const std::filesystem::path& a, const std::filesystem::path& b);

/// Which file `path` leads to, with every link followed, and how many
/// names (hard links) that file has; nothing when it leads nowhere.
struct LinkedFile {
    FileIdentity identity;
    std::uint64_t names = 1;
};
std::optional<LinkedFile> linked_file(const std::filesystem::path& path);

/// The full path that `path` leads to with every link followed; nothing
/// when it leads nowhere.
std::optional<std::filesystem::path> final_path(const std::filesystem::path& path);

}  // namespace platform
