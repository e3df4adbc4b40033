// The node lock on POSIX hosts (node_lock.h): flock on the whole file.
#include "platform/node_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/last_error.h"

namespace platform {

bool hold_lock(const std::string& path, std::string& why_not) {
    // Opened without close-on-exec on purpose: every program started from
    // here shares the open file and with it the lock, so a chain whose
    // runner was killed still holds the node until its last program ends.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        why_not = path + ": " + last_error_text();
        return false;
    }
    while (flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        why_not = path + ": " + last_error_text();
        close(fd);
        return false;
    }
    return true;
}

LockState lock_state(const std::filesystem::path& path, std::string& why_unknown) {
    // Not following a link, and not waiting for a writer should it be a pipe.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return LockState::absent;
        why_unknown = errno == ELOOP ? "it is a link" : last_error_text();
        return LockState::unknown;
    }
    struct stat st;
    LockState state = LockState::unknown;
    if (fstat(fd, &st) != 0) {
        why_unknown = last_error_text();
    } else if (!S_ISREG(st.st_mode)) {
        why_unknown = "it is no plain file";
    } else if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        state = LockState::free;  // and free again when closed below
    } else if (errno == EWOULDBLOCK) {
        state = LockState::held;
    } else {
        why_unknown = last_error_text();
    }
    close(fd);
    return state;
}

}  // namespace platform
