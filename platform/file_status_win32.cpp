// What a file is in itself, on Win32: its attributes and the kind of an
// open handle, and a lock test by LockFileEx without waiting; owners and
// access lists are not read (file_status.h).
#include "platform/file_status.h"

#include <windows.h>

namespace platform {

namespace {

// Opens the file only to ask about it, or with read access to test a lock;
// a link at its end is not followed.
HANDLE open_itself(const std::filesystem::path& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool is_absent(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

std::string error_text(DWORD error) {
    char text[256] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.')) --length;
    return length ? std::string(text, length) : "error " + std::to_string(error);
}

}  // namespace

FileStatus file_status(const std::filesystem::path& path) {
    FileStatus status;
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        if (is_absent(error)) status.kind = FileKind::absent;
        else status.why_unknown = error_text(error);
        return status;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) status.kind = FileKind::link;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY) status.kind = FileKind::folder;
    else if (attributes & FILE_ATTRIBUTE_DEVICE) status.kind = FileKind::other;
    else status.kind = FileKind::plain_file;
    return status;
}

std::optional<std::string> login_name(std::uint64_t) { return std::nullopt; }

LockState lock_state(const std::filesystem::path& path, std::string& why_unknown) {
    FileStatus status = file_status(path);
    if (status.kind == FileKind::absent) return LockState::absent;
    if (status.kind != FileKind::plain_file) {
        why_unknown = status.kind == FileKind::link ? "it is a link" : status.kind == FileKind::unknown ? status.why_unknown : "it is no plain file";
        return LockState::unknown;
    }
    HANDLE file = open_itself(path, GENERIC_READ);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (is_absent(error)) return LockState::absent;
        why_unknown = error_text(error);
        return LockState::unknown;
    }
    LockState state = LockState::unknown;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        why_unknown = "it is no plain file";
    } else {
        // The byte that hold_lock locks.
        OVERLAPPED first{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first)) {
            UnlockFileEx(file, 0, 1, 0, &first);
            state = LockState::free;
        } else if (GetLastError() == ERROR_LOCK_VIOLATION) {
            state = LockState::held;
        } else {
            why_unknown = error_text(GetLastError());
        }
    }
    CloseHandle(file);
    return state;
}

}  // namespace platform
