// What a file is in itself, on Win32: its attributes; owners and access
// lists are not read (file_status.h).
#include "platform/file_status.h"

#include <windows.h>

#include "platform/last_error.h"

namespace platform {

namespace {

bool is_absent(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

FileStatus file_status(const std::filesystem::path& path) {
    FileStatus status;
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        if (is_absent(error)) status.kind = FileKind::absent;
        else status.why_unknown = last_error_text();
        return status;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) status.kind = FileKind::link;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY) status.kind = FileKind::folder;
    else if (attributes & FILE_ATTRIBUTE_DEVICE) status.kind = FileKind::other;
    else status.kind = FileKind::plain_file;
    return status;
}

std::optional<std::string> login_name(std::uint64_t) { return std::nullopt; }

}  // namespace platform
