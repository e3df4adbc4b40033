// The names that DOS and Windows keep for devices (dos_device_names.h).
#include "platform/dos_device_names.h"

#include <cctype>

namespace platform {

namespace {

// A path is cut down to the bare name of its last part, which is then compared with the device
// names without asking the file system. Only the first argument is raised to capitals, so the
// second must already be in them.
bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

}  // namespace

bool names_dos_device(std::string_view path) {
    std::size_t last_part = path.find_last_of("\\/:");
    std::string_view base = last_part == std::string_view::npos ? path : path.substr(last_part + 1);
    // The first dot counts: "C:\nul .tar.gz" leaves "nul ", and then "nul".
    base = base.substr(0, base.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
        if (same_letters(base, device)) return true;
    // COM0 and COM10 both fail here.
    if (base.size() == 4 && (same_letters(base.substr(0, 3), "COM") || same_letters(base.substr(0, 3), "LPT")))
        return base[3] >= '1' && base[3] <= '9';
    return false;
}

}  // namespace platform
