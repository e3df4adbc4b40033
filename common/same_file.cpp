// Whether two open files are one (same_file.h).
#include "common/same_file.h"

#include "common/trap.h"

bool is_same_file(const TextOutput& output, const TextInput& input) {
    platform::FileSystem& files = platform::file_system();
    platform::FileIdentity written{}, read{};
    platform::FileError written_error = files.identify(output.handle, written);
    platform::FileError read_error = files.identify(input.handle, read);
    // A device, such as a work file that leads to a full disk's stand-in,
    // may tell no identity on some hosts; a file that does tell one is not it.
    if ((written_error == platform::FileError::none) != (read_error == platform::FileError::none)) return false;
    if (read_error != platform::FileError::none) fail(input.name, read_error);
    return written.is_same_file_as(read);
}
