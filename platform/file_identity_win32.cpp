// Which file a path leads to, on Win32: the identity that the file layer
// tells of an open handle, and its final path name (file_identity.h).
#include "platform/file_identity.h"

#include <windows.h>

#include "platform/file.h"

namespace platform {

namespace {

// Opens a file or a directory (the backup flag allows directories) only to
// ask about it; links are followed.
HANDLE open_to_ask(const std::string& path) {
    return CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool identity(const std::string& path, FileIdentity& identity) {
    HANDLE h = open_to_ask(path);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool known = host_file_system().identify(reinterpret_cast<FileHandle>(h), identity) == FileError::none;
    CloseHandle(h);
    return known;
}

}  // namespace

bool is_same_file(const std::string& a, const std::string& b) {
    FileIdentity first{}, second{};
    if (!identity(a, first) || !identity(b, second)) return false;
    return first.is_same_file_as(second);
}

bool is_link(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::optional<std::string> final_path(const std::string& path) {
    HANDLE h = open_to_ask(path);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    char name[MAX_PATH * 4];
    DWORD length = GetFinalPathNameByHandleA(h, name, sizeof name, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (length == 0 || length >= sizeof name) return std::nullopt;
    return std::string(name, length);
}

}  // namespace platform
