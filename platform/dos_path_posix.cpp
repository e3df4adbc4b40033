// The DOS name rule on POSIX hosts (dos_path.h): "\" is the separator, and
// a part of a path that does not exist as spelt is looked up in its
// directory without regard to letter case, as a DOS file system matches it.
#include "platform/dos_path.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

bool exists(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0;
}

// The one entry of the directory open as `fd` that is `part` in another
// case, written over `part`; false for none, and for several, where no one
// of them is meant. Closes `fd`. Read with getdents64 into a buffer of our
// own: opendir would allocate, and the stages allocate nothing.
bool take_only_other_case(int fd, char* part, std::size_t length) {
    alignas(struct dirent64) char entries[4096];
    const char* found = nullptr;
    char match[256];
    int matches = 0;
    for (;;) {
        ssize_t got = getdents64(fd, entries, sizeof entries);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const struct dirent64* entry = reinterpret_cast<const struct dirent64*>(entries + at);
            at += entry->d_reclen;
            std::size_t name_length = std::strlen(entry->d_name);
            if (name_length != length || name_length >= sizeof match) continue;
            if (!same_in_any_case({entry->d_name, name_length}, {part, length})) continue;
            if (++matches > 1) break;
            std::memcpy(match, entry->d_name, name_length);
            found = match;
        }
        if (matches > 1) break;
    }
    ::close(fd);
    if (matches != 1) return false;
    std::memcpy(part, found, length);
    return true;
}

}  // namespace

bool host_separators(const char* dos, char* path, std::size_t room) {
    std::size_t length = std::strlen(dos);
    if (length >= room) return false;
    for (std::size_t i = 0; i <= length; ++i) path[i] = dos[i] == '\\' ? '/' : dos[i];
    return true;
}

bool look_past_case(char* path) {
    std::size_t length = std::strlen(path);
    bool changed = false;
    for (std::size_t start = 0; start < length;) {
        std::size_t end = start;
        while (end < length && path[end] != '/') ++end;
        std::size_t part_length = end - start;
        std::string_view part(path + start, part_length);
        if (part_length > 0 && part != "." && part != "..") {
            char after = path[end];
            path[end] = '\0';
            bool there = exists(path);
            int error = errno;
            path[end] = after;
            if (!there) {
                // Only a name that is missing is looked up; a part that cannot
                // be reached for another reason stays as it is, and so does
                // every part after one that nothing matched.
                if (error != ENOENT) return changed;
                char first = path[start];
                path[start] = '\0';
                int dir = ::open(start == 0 ? "." : path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                path[start] = first;
                if (dir < 0 || !take_only_other_case(dir, path + start, part_length)) return changed;
                changed = true;
            }
        }
        start = end + 1;
    }
    return changed;
}

bool host_path(const char* dos, char* path, std::size_t room) {
    if (!host_separators(dos, path, room)) return false;
    if (*path && !exists(path)) look_past_case(path);
    return true;
}

std::string host_separators(std::string_view dos) {
    std::string path(dos);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace platform
