// Production programs work on the host's own file system.
#include "platform/file.h"

namespace platform {

FileSystem& file_system() { return host_file_system(); }

}  // namespace platform
