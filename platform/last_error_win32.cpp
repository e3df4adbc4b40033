// The reason of the last failed call on Win32 (last_error.h).
#include "platform/last_error.h"

#include <windows.h>

namespace platform {

std::string last_error_text() {
    const DWORD error = GetLastError();
    char text[256] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.')) --length;
    return length > 0 ? std::string(text, length) : "error " + std::to_string(error);
}

}  // namespace platform
