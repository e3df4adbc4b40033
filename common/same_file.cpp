// Whether two open files are one (same_file.h).
#include "common/same_file.h"

#include "common/trap.h"

bool is_same_file(const TextOutput& output, const TextInput& input) {
    platform::FileSystem& files = platform::file_system();
    platform::FileIdentity written{}, read{};
    if (platform::FileError error = files.identify(output.handle, written); error != platform::FileError::none)
        fail(output.name, error);
    if (platform::FileError error = files.identify(input.handle, read); error != platform::FileError::none)
        fail(input.name, error);
    return written == read;
}
