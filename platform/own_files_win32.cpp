// The node runner's own files on Win32 (own_files.h). Windows keeps no
// owner and mode as POSIX does: a folder here is refused only for being a
// link (a junction or symbolic link) or no folder.
#include "platform/own_files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace platform {

namespace {

bool ended_by_reason(std::string& why_not, const std::string& path, const char* reason) {
    why_not = path + ": " + reason;
    return false;
}

std::FILE* open_regular(const std::string& path, DWORD access, DWORD disposition, int flags, const char* mode) {
    HANDLE handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(handle);
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, mode);
    if (file == nullptr) _close(fd);
    return file;
}

}  // namespace

EntryKind entry_kind(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryKind::missing : EntryKind::other;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::other;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::other;
    return EntryKind::regular_file;
}

bool hold_private_folder(const std::string& path, std::string& why_not) {
    if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return ended_by_reason(why_not, path, "cannot be made");
    }
    switch (entry_kind(path)) {
    case EntryKind::folder: return true;
    case EntryKind::other: return ended_by_reason(why_not, path, "is a link, not a folder");
    default: return ended_by_reason(why_not, path, "is no folder");
    }
}

bool hold_own_folder(const std::string& path, std::string& why_not) { return hold_private_folder(path, why_not); }

std::FILE* open_regular_for_reading(const std::string& path) {
    return open_regular(path, GENERIC_READ, OPEN_EXISTING, _O_RDONLY, "rb");
}

std::FILE* open_regular_for_writing(const std::string& path, bool append) {
    std::FILE* file = open_regular(path, append ? FILE_APPEND_DATA : GENERIC_WRITE, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                                   append ? _O_APPEND | _O_WRONLY : _O_WRONLY, append ? "ab" : "wb");
    return file;
}

bool seek_to(std::FILE* file, unsigned long long offset) {
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

bool remove_file_or_link(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(path.c_str()) : DeleteFileA(path.c_str());
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
    return DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace platform
