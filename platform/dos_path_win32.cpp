// The DOS name rule on Win32 (dos_path.h): the system's own. Names go to it
// as they are; it takes "\" as the separator and matches without regard to
// case by itself.
#include "platform/dos_path.h"

#include <cstring>

namespace platform {

bool host_path(const char* dos, char* path, std::size_t room) {
    std::size_t length = std::strlen(dos);
    if (length >= room) return false;
    std::memcpy(path, dos, length + 1);
    return true;
}

std::string host_separators(std::string_view dos) { return std::string(dos); }

bool host_separators(const char* dos, char* path, std::size_t room) { return host_path(dos, path, room); }

bool look_past_case(char*) { return false; }

}  // namespace platform
