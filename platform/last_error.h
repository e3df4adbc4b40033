// The host's words for why its last call failed: errno on POSIX hosts,
// GetLastError on Win32. One interface; last_error_posix.cpp and
// last_error_win32.cpp implement it.
#pragma once

#include <string>

namespace platform {

/// The reason of the host call that failed last, as the host words it,
/// without a full stop at its end.
std::string last_error_text();

}  // namespace platform
