// The host-neutral half of the DOS name rule (dos_path.h).
#include "platform/dos_path.h"

#include <algorithm>

namespace platform {

std::string host_path(std::string_view dos) {
    std::string given(dos);
    char path[host_path_room];
    if (given.find('\0') != std::string::npos || !host_path(given.c_str(), path, sizeof path)) return host_separators(dos);
    return path;
}

bool same_in_any_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return folded(x) == folded(y); });
}

}  // namespace platform
