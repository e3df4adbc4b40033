// The file system on POSIX hosts. Names come in DOS form and reach the host
// by the DOS name rule (dos_path.h): "\" is the separator, letter case is
// looked past where a name does not exist as spelt.
#include "platform/file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_path.h"

namespace platform {

namespace {

FileError from_errno(int error) {
    switch (error) {
    case ENOENT: case ENOTDIR: return FileError::not_found;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: return FileError::access_denied;
    case ENOSPC: case EFBIG: case EDQUOT: return FileError::disk_full;
    case EIO: case ENXIO: case ENODEV: return FileError::device_fault;
    case ENAMETOOLONG: case EINVAL: case ELOOP: return FileError::bad_name;
    case EMFILE: case ENFILE: return FileError::no_handles;
    default: return FileError::other;
    }
}

// A DOS name with host separators; false when it is empty or does not fit a
// host path. Its letter case is looked past only when it is not found as
// spelt, so that a name spelt as on disk costs no more than one open.
bool host_name(const char* name, char (&path)[host_path_room]) {
    return *name && host_separators(name, path, sizeof path);
}

int open_retrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

class PosixFileSystem final : public FileSystem {
public:
    FileError open_for_reading(const char* name, FileHandle& file) override {
        char path[host_path_room];
        if (!host_name(name, path)) return FileError::bad_name;
        // Non-blocking, so that a pipe cannot hold the open; only regular
        // files are ever read.
        int fd = open_retrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
        if (fd < 0 && errno == ENOENT && look_past_case(path)) fd = open_retrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return from_errno(errno);
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return FileError::not_regular;
        }
        // O_NONBLOCK is the only status flag that the open set.
        fcntl(fd, F_SETFL, 0);
        file = fd;
        return FileError::none;
    }

    FileError open_for_update(const char* name, FileHandle& file) override {
        char path[host_path_room];
        if (!host_name(name, path)) return FileError::bad_name;
        // Created apart from opened, so that a file made here under a strict
        // umask is not taken for one with the read-only mark. A file that
        // appears between the two tries is opened on the next round, and so
        // is the name on disk that the DOS name rule finds for a missing one.
        bool looked_past_case = false;
        for (int round = 0; round < 4; ++round) {
            // Non-blocking, so that a terminal line cannot hold the open; for
            // a regular file the flag changes nothing and may stay.
            int fd = open_retrying(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd >= 0) {
                // The read-only mark of a DOS file is a file with no write
                // permission at all; it holds for root too.
                struct stat st;
                if (fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)) {
                    ::close(fd);
                    return FileError::access_denied;
                }
                file = fd;
                return FileError::none;
            }
            if (errno != ENOENT) return from_errno(errno);
            if (!looked_past_case) {
                looked_past_case = true;
                if (look_past_case(path)) continue;
            }
            fd = open_retrying(path, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, 0666);
            if (fd >= 0) {
                file = fd;
                return FileError::none;
            }
            if (errno != EEXIST) return from_errno(errno);
            // A link that leads nowhere: no file is created through it.
            struct stat st;
            if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) return FileError::not_found;
        }
        return FileError::other;
    }

    FileError seek_to_end(FileHandle file, std::uint64_t& size) override {
        off_t end = lseek(static_cast<int>(file), 0, SEEK_END);
        if (end < 0) return from_errno(errno);
        size = static_cast<std::uint64_t>(end);
        return FileError::none;
    }

    FileError seek(FileHandle file, std::uint64_t offset) override {
        if (lseek(static_cast<int>(file), static_cast<off_t>(offset), SEEK_SET) < 0) return from_errno(errno);
        return FileError::none;
    }

    FileError read(FileHandle file, void* bytes, std::size_t wanted, std::size_t& got) override {
        ssize_t n;
        do n = ::read(static_cast<int>(file), bytes, wanted);
        while (n < 0 && errno == EINTR);
        if (n < 0) return from_errno(errno);
        got = static_cast<std::size_t>(n);
        return FileError::none;
    }

    FileError write(FileHandle file, const void* bytes, std::size_t count, std::size_t& written) override {
        written = 0;
        while (written < count) {
            ssize_t n = ::write(static_cast<int>(file), static_cast<const char*>(bytes) + written, count - written);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return from_errno(errno);
            if (n == 0) return FileError::disk_full;
            written += static_cast<std::size_t>(n);
        }
        return FileError::none;
    }

    FileError truncate(FileHandle file, std::uint64_t size) override {
        if (ftruncate(static_cast<int>(file), static_cast<off_t>(size)) != 0) return from_errno(errno);
        return FileError::none;
    }

    FileError identify(FileHandle file, FileIdentity& identity) override {
        struct stat st;
        if (fstat(static_cast<int>(file), &st) != 0) return from_errno(errno);
        identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                    static_cast<std::uint64_t>(st.st_size),
                    static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                        static_cast<std::uint64_t>(st.st_mtim.tv_nsec)};
        return FileError::none;
    }

    FileError close(FileHandle file) override {
        // The descriptor is gone whatever close says; EIO still means the
        // data may not have reached the medium.
        if (::close(static_cast<int>(file)) != 0 && errno != EINTR) return from_errno(errno);
        return FileError::none;
    }
};

}  // namespace

FileSystem& host_file_system() {
    static PosixFileSystem files;
    return files;
}

}  // namespace platform
