// The node runner's own files on POSIX hosts (own_files.h).
#include "platform/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

bool ended_by_reason(std::string& why_not, const std::string& path, const char* reason) {
    why_not = path + ": " + reason;
    return false;
}

// The folder's owner and mode, after making it when missing.
bool take_folder(const std::string& path, struct stat& status, std::string& why_not) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return ended_by_reason(why_not, path, std::strerror(errno));
    if (lstat(path.c_str(), &status) != 0) return ended_by_reason(why_not, path, std::strerror(errno));
    if (S_ISLNK(status.st_mode)) return ended_by_reason(why_not, path, "is a link, not a folder");
    if (!S_ISDIR(status.st_mode)) return ended_by_reason(why_not, path, "is no folder");
    if (status.st_uid != geteuid()) return ended_by_reason(why_not, path, "belongs to another user");
    return true;
}

// Opens with the flags given, refusing a link, a FIFO or a device; the file
// is then read and written as usual, waiting where a regular file would.
std::FILE* open_regular(const std::string& path, int flags, const char* mode) {
    int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return nullptr;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, mode);
    if (file == nullptr) close(fd);
    return file;
}

}  // namespace

EntryKind entry_kind(const std::string& path) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return errno == ENOENT || errno == ENOTDIR ? EntryKind::missing : EntryKind::other;
    if (S_ISREG(status.st_mode)) return EntryKind::regular_file;
    if (S_ISDIR(status.st_mode)) return EntryKind::folder;
    return EntryKind::other;
}

bool hold_private_folder(const std::string& path, std::string& why_not) {
    struct stat status;
    if (!take_folder(path, status, why_not)) return false;
    // What another user could write into it may already lie in wait there.
    if (status.st_mode & (S_IWGRP | S_IWOTH)) return ended_by_reason(why_not, path, "may be written by other users");
    if ((status.st_mode & 07777) != 0700 && chmod(path.c_str(), 0700) != 0) {
        return ended_by_reason(why_not, path, std::strerror(errno));
    }
    return true;
}

bool hold_own_folder(const std::string& path, std::string& why_not) {
    struct stat status;
    if (!take_folder(path, status, why_not)) return false;
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) && chmod(path.c_str(), status.st_mode & 0755) != 0) {
        return ended_by_reason(why_not, path, std::strerror(errno));
    }
    return true;
}

std::FILE* open_regular_for_reading(const std::string& path) { return open_regular(path, O_RDONLY, "rb"); }

std::FILE* open_regular_for_writing(const std::string& path, bool append) {
    return append ? open_regular(path, O_WRONLY | O_CREAT | O_APPEND, "ab")
                  : open_regular(path, O_WRONLY | O_CREAT | O_TRUNC, "wb");
}

bool seek_to(std::FILE* file, unsigned long long offset) { return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0; }

bool remove_file_or_link(const std::string& path) {
    EntryKind kind = entry_kind(path);
    if (kind == EntryKind::missing) return true;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return false;
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) return false;
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace platform
