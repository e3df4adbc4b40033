// The reason of the last failed call on POSIX hosts (last_error.h).
#include "platform/last_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string last_error_text() { return std::strerror(errno); }

}  // namespace platform
