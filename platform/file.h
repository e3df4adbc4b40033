// The host's file system, as the programs need it: open, seek, read, write,
// truncate, identify and close whole files by name. Names are DOS names and
// reach the host by the rule of dos_path.h. One interface; file_posix.cpp
// and file_win32.cpp implement it, and test builds may put another in front.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

/// Why a file-system call did not do its job, in the terms of a DOS system.
enum class FileError {
    none,
    not_found,      ///< no such file or directory
    access_denied,  ///< refused: permissions, the read-only mark, a directory
    not_regular,    ///< a device, pipe or directory where a file was wanted
    disk_full,      ///< no room left, or the file-size limit reached
    device_fault,   ///< the medium or device failed
    bad_name,       ///< a name the file system refuses
    no_handles,     ///< no free file handle
    other,
};

/// Short text of a reason, for notices and error messages.
const char* describe(FileError error);

/// An open file: a descriptor on POSIX hosts, a HANDLE on Win32.
using FileHandle = std::intptr_t;
constexpr FileHandle no_file = -1;

/// Which file an open file is, whatever name opened it.
struct FileIdentity {
    std::uint64_t volume;        ///< the device (POSIX) or the volume's serial number (Win32)
    std::uint64_t index;         ///< the inode (POSIX) or the file index (Win32)
    std::uint64_t size = 0;      ///< its length in bytes now
    std::uint64_t modified = 0;  ///< the time of its last change, in the host's units

    /// True when both name one file: the same index on the same volume, or
    /// the same index, length and time of change on two volumes, since Wine
    /// gives one file a serial number for each drive letter it is reached by.
    bool is_same_file_as(const FileIdentity& other) const {
        return index == other.index &&
               (volume == other.volume || (size == other.size && modified == other.modified));
    }
};

/// The file operations of the host. Every call reports FileError::none or
/// why it failed; none of them ends the program.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    /// Opens an existing regular file for reading only, without sharing or
    /// locking requests. Devices, pipes and directories are refused.
    virtual FileError open_for_reading(const char* name, FileHandle& file) = 0;

    /// Opens a file for reading and writing, creating it empty when absent.
    /// A file with the read-only mark is refused, whoever runs the program.
    virtual FileError open_for_update(const char* name, FileHandle& file) = 0;

    /// Moves to the end and tells the file's size there.
    virtual FileError seek_to_end(FileHandle file, std::uint64_t& size) = 0;

    /// Moves to an offset from the start.
    virtual FileError seek(FileHandle file, std::uint64_t offset) = 0;

    /// Reads up to `wanted` bytes; `got` is 0 at the end of the file.
    virtual FileError read(FileHandle file, void* bytes, std::size_t wanted, std::size_t& got) = 0;

    /// Writes all `count` bytes or fails; `written` tells how many reached the file.
    virtual FileError write(FileHandle file, const void* bytes, std::size_t count, std::size_t& written) = 0;

    /// Cuts the file at `size` bytes; the position does not move.
    virtual FileError truncate(FileHandle file, std::uint64_t size) = 0;

    /// Tells which file `file` is.
    virtual FileError identify(FileHandle file, FileIdentity& identity) = 0;

    /// Closes the file.
    virtual FileError close(FileHandle file) = 0;
};

/// The file system that the program works on: the host's own, or in test
/// builds one that wraps it.
FileSystem& file_system();

/// The host's own file system.
FileSystem& host_file_system();

}  // namespace platform
