// What a file is in itself, on POSIX hosts: lstat, the users of /etc/passwd, and a
// lock test by flock without waiting (file_status.h).
#include "platform/file_status.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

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

// From /etc/passwd itself: the programs are linked statically, and the C
// library's user look-up would load the host's name services at run time.
std::optional<std::string> login_name(std::uint64_t user) {
    std::ifstream users("/etc/passwd");
    const std::string uid = std::to_string(user);
    for (std::string line; std::getline(users, line);) {
        std::size_t name_end = line.find(':');
        std::size_t uid_start = line.find(':', name_end == std::string::npos ? line.size() : name_end + 1);
        if (uid_start == std::string::npos) continue;
        std::size_t uid_end = line.find(':', uid_start + 1);
        if (line.compare(uid_start + 1, uid_end - uid_start - 1, uid) == 0) return line.substr(0, name_end);
    }
    return std::nullopt;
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
