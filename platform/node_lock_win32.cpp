// The node lock on Win32 (node_lock.h): LockFileEx on the file's first byte.
#include "platform/node_lock.h"

#include <windows.h>

#include "platform/file_status.h"
#include "platform/last_error.h"

namespace platform {

namespace {

// Opens the file only to test its lock, with read access; a link at its end
// is not followed.
HANDLE open_itself(const std::filesystem::path& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool is_absent(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

bool hold_lock(const std::string& path, std::string& why_not) {
    // Never closed: the lock goes with this process. The programs it starts
    // end with it (its job), so none outlives the lock.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why_not = path + ": " + last_error_text();
        return false;
    }
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        why_not = path + ": " + last_error_text();
        CloseHandle(file);
        return false;
    }
    return true;
}

LockState lock_state(const std::filesystem::path& path, std::string& why_unknown) {
    FileStatus status = file_status(path);
    if (status.kind == FileKind::absent) return LockState::absent;
    if (status.kind != FileKind::plain_file) {
        why_unknown = status.kind == FileKind::link ? "it is a link" : status.kind == FileKind::unknown ? status.why_unknown : "it is no plain file";
        return LockState::unknown;
    }
    HANDLE file = open_itself(path);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (is_absent(error)) return LockState::absent;
        why_unknown = last_error_text();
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
            why_unknown = last_error_text();
        }
    }
    CloseHandle(file);
    return state;
}

}  // namespace platform
