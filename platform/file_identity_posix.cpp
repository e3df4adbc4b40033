// Which file a path leads to, on POSIX hosts: device and inode, and names
// as the bytes they are (file_identity.h).
#include "platform/file_identity.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace platform {

std::filesystem::path tool_path(std::string_view name) { return std::filesystem::path(std::string(name)); }

// No conversion takes place, so no character can be lost and `whole` is true for any path;
// tool_path turns the bytes back into the same path.
Spelling stage_spelling(const std::filesystem::path& path) { return {path.native(), true}; }

bool name_is_lost_on_the_host(std::string_view) { return false; }

// stat follows links, so a link and its target compare equal. Inode numbers repeat across devices,
// hence both fields must match.
bool is_same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first, second;
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<LinkedFile> linked_file(const std::filesystem::path& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    // The inner braces fill FileIdentity by position, all in one integer type, so a swapped pair
    // would still compile.
    LinkedFile file{{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_mtime)},
                    static_cast<std::uint64_t>(st.st_nlink)};
    return file;
}

std::optional<std::filesystem::path> final_path(const std::filesystem::path& path) {
    char resolved[PATH_MAX];
    // realpath needs a buffer of PATH_MAX bytes and fails on a dangling link; a relative path
    // comes out absolute.
    if (!realpath(path.c_str(), resolved)) return std::nullopt;
    return std::filesystem::path(resolved);
}

}  // namespace platform
