// The directory of this program's own file on Linux (program_directory.h): POSIX has
// no call for it, Linux names the file in /proc/self/exe.
#include "platform/program_directory.h"

#include <limits.h>
#include <unistd.h>

namespace platform {

std::string program_directory() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string self(path, static_cast<std::size_t>(n));
    return self.substr(0, self.rfind('/'));
}

}  // namespace platform
