// What the sources of the shared file operations (text_file.h) share among
// themselves: the bytes of the line rules, the file system they work on, the
// failure check, and the end of every file opened for reading.
#pragma once

#include "common/text_file.h"
#include "common/trap.h"
#include "platform/file.h"

namespace text_file_parts {

constexpr unsigned char nul = 0x00;
constexpr unsigned char lf = 0x0A;
constexpr unsigned char cr = 0x0D;

/// A program holds at most this many files open for reading, and as many for appending.
constexpr int most_open_files = 4;

inline platform::FileSystem& files() { return platform::file_system(); }

/// Hands a failed file-system call to the failure ending.
inline void check(platform::FileError error, const char* name) {
    if (error != platform::FileError::none) fail(name, error);
}

/// Closes every file opened for reading (line_read.cpp).
void close_all_inputs();

}  // namespace text_file_parts
