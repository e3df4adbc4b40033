// The directory of this program's own file on Win32 (program_directory.h).
#include "platform/program_directory.h"

#include <windows.h>

namespace platform {

std::string program_directory() {
    char path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return {};
    std::string self(path, n);
    return self.substr(0, self.find_last_of("\\/"));
}

}  // namespace platform
