// The names that DOS and Windows keep for devices in every directory.
#pragma once

#include <string_view>

namespace platform {

/// True when the last part of `path` names a device there: CON, PRN, AUX,
/// NUL, COM1 to COM9, LPT1 to LPT9 and the like, in any case, whatever
/// extension follows, with trailing blanks and dots ignored.
bool names_dos_device(std::string_view path);

}  // namespace platform
