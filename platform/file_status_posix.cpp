// What a file is in itself, on POSIX hosts: lstat, the user database, and a
// lock test by flock without waiting (file_status.h).
#include "platform/file_status.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

FileStatus file_status(const std::filesystem::path& path) {
    FileStatus status;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) status.kind = FileKind::absent;
        else status.why_unknown = std::strerror(errno);
        return status;
    }
    status.kind = S_ISLNK(st.st_mode)   ? FileKind::link
                  : S_ISDIR(st.st_mode) ? FileKind::folder
                  : S_ISREG(st.st_mode) ? FileKind::plain_file
                                        : FileKind::other;
    status.others_may_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    status.owner = st.st_uid;
    return status;
}

std::string owner_name(std::uint64_t owner) {
    std::vector<char> buffer(16384);
    struct passwd entry, *found = nullptr;
    if (getpwuid_r(static_cast<uid_t>(owner), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    return "user " + std::to_string(owner);
}

LockState lock_state(const std::filesystem::path& path, std::string& why_unknown) {
    // Not following a link, and not waiting for a writer should it be a pipe.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return LockState::absent;
        why_unknown = errno == ELOOP ? "it is a link" : std::strerror(errno);
        return LockState::unknown;
    }
    struct stat st;
    LockState state = LockState::unknown;
    if (fstat(fd, &st) != 0) {
        why_unknown = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why_unknown = "it is no plain file";
    } else if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        state = LockState::free;  // and free again when closed below
    } else if (errno == EWOULDBLOCK) {
        state = LockState::held;
    } else {
        why_unknown = std::strerror(errno);
    }
    close(fd);
    return state;
}

}  // namespace platform
