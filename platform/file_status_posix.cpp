// What a file is in itself, on POSIX hosts: lstat and the users of
// /etc/passwd (file_status.h).
#include "platform/file_status.h"

#include <sys/stat.h>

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

}  // namespace platform
