// The path separator of POSIX hosts (path_separator.h).
#include "platform/path_separator.h"

namespace platform {

char path_separator() { return '/'; }

}  // namespace platform
