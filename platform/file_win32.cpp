// The file system on Win32 hosts. Names are DOS names already and go to the
// system as they are, in the console's ANSI code page.
#include "platform/file.h"

#include <windows.h>

#include "platform/dos_device_names.h"

namespace platform {

namespace {

FileError from_last_error() {
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_BAD_NETPATH: return FileError::not_found;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return FileError::access_denied;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: case ERROR_FILE_TOO_LARGE: return FileError::disk_full;
    case ERROR_NOT_READY: case ERROR_CRC: case ERROR_SEEK: case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT: case ERROR_READ_FAULT: case ERROR_GEN_FAILURE: case ERROR_IO_DEVICE:
        return FileError::device_fault;
    case ERROR_INVALID_NAME: case ERROR_FILENAME_EXCED_RANGE: case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY: return FileError::bad_name;
    case ERROR_TOO_MANY_OPEN_FILES: return FileError::no_handles;
    default: return FileError::other;
    }
}

HANDLE as_handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

constexpr DWORD no_locking = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Win32FileSystem final : public FileSystem {
public:
    FileError open_for_reading(const char* name, FileHandle& file) override {
        // Such a name opens the device itself, a serial port among them; it
        // is refused before it is opened.
        if (names_dos_device(name)) return FileError::not_regular;
        HANDLE h = CreateFileA(name, GENERIC_READ, no_locking, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return from_last_error();
        // NUL, CON and the like open as devices; only disk files are read.
        if (GetFileType(h) != FILE_TYPE_DISK) {
            CloseHandle(h);
            return FileError::not_regular;
        }
        file = reinterpret_cast<FileHandle>(h);
        return FileError::none;
    }

    FileError open_for_update(const char* name, FileHandle& file) override {
        HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, no_locking, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return from_last_error();
        // Some hosts (Wine run by root) open a read-only file for writing all
        // the same; the mark must hold whoever runs the program.
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
            CloseHandle(h);
            return FileError::access_denied;
        }
        file = reinterpret_cast<FileHandle>(h);
        return FileError::none;
    }

    FileError seek_to_end(FileHandle file, std::uint64_t& size) override {
        LARGE_INTEGER zero{}, end{};
        if (!SetFilePointerEx(as_handle(file), zero, &end, FILE_END)) return from_last_error();
        size = static_cast<std::uint64_t>(end.QuadPart);
        return FileError::none;
    }

    FileError seek(FileHandle file, std::uint64_t offset) override {
        LARGE_INTEGER to;
        to.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(as_handle(file), to, nullptr, FILE_BEGIN)) return from_last_error();
        return FileError::none;
    }

    FileError read(FileHandle file, void* bytes, std::size_t wanted, std::size_t& got) override {
        DWORD n = 0;
        if (!ReadFile(as_handle(file), bytes, static_cast<DWORD>(wanted), &n, nullptr)) {
            if (GetLastError() == ERROR_HANDLE_EOF) n = 0;
            else return from_last_error();
        }
        got = n;
        return FileError::none;
    }

    FileError write(FileHandle file, const void* bytes, std::size_t count, std::size_t& written) override {
        written = 0;
        while (written < count) {
            DWORD n = 0;
            if (!WriteFile(as_handle(file), static_cast<const char*>(bytes) + written,
                           static_cast<DWORD>(count - written), &n, nullptr))
                return from_last_error();
            if (n == 0) return FileError::disk_full;
            written += n;
        }
        return FileError::none;
    }

    FileError truncate(FileHandle file, std::uint64_t size) override {
        LARGE_INTEGER here{}, zero{}, to;
        if (!SetFilePointerEx(as_handle(file), zero, &here, FILE_CURRENT)) return from_last_error();
        to.QuadPart = static_cast<LONGLONG>(size);
        if (!SetFilePointerEx(as_handle(file), to, nullptr, FILE_BEGIN) || !SetEndOfFile(as_handle(file)))
            return from_last_error();
        if (!SetFilePointerEx(as_handle(file), here, nullptr, FILE_BEGIN)) return from_last_error();
        return FileError::none;
    }

    FileError close(FileHandle file) override {
        if (!CloseHandle(as_handle(file))) return from_last_error();
        return FileError::none;
    }
};

}  // namespace

FileSystem& host_file_system() {
    static Win32FileSystem files;
    return files;
}

}  // namespace platform
