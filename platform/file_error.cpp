// Short texts of the file-system reasons, the same on every host.
#include "platform/file.h"

namespace platform {

const char* describe(FileError error) {
    switch (error) {
    case FileError::none: return "no error";
    case FileError::not_found: return "file not found";
    case FileError::access_denied: return "access denied";
    case FileError::not_regular: return "not a regular file";
    case FileError::disk_full: return "disk full";
    case FileError::device_fault: return "device fault";
    case FileError::bad_name: return "invalid file name";
    case FileError::no_handles: return "too many open files";
    case FileError::other: break;
    }
    return "file system error";
}

}  // namespace platform
