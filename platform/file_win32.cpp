// The file system on Win32 hosts. Names are DOS names already and go to the
// system as they are (dos_path.h), read in the OEM code page as DOS programs
// name their files. A file opened for reading must be the one its name
// spells: the system also opens a file by its 8.3 short name, or by its name
// with a tail of dots and blanks added, and those are not found here.
#include "platform/file.h"

#include <windows.h>

#include <cwchar>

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

// Names longer than this are beyond what the system opens without "\\?\".
constexpr int longest_wide_name = 2048;

// `name` read in the OEM code page; false when it does not fit.
bool wide_name(const char* name, wchar_t (&wide)[longest_wide_name]) {
    return MultiByteToWideChar(CP_OEMCP, 0, name, -1, wide, longest_wide_name) > 0;
}

// The last part of a path: what follows its last "\", "/" or drive colon.
const wchar_t* last_part(const wchar_t* path, std::size_t length, std::size_t& part_length) {
    std::size_t start = length;
    while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/' && path[start - 1] != L':') --start;
    part_length = length - start;
    return path + start;
}

// True when the file open as `h` has `asked` as the last part of its name,
// letter case aside.
bool is_named(HANDLE h, const wchar_t* asked) {
    union {
        FILE_NAME_INFO info;
        char room[sizeof(FILE_NAME_INFO) + longest_wide_name * sizeof(wchar_t)];
    } got;
    if (!GetFileInformationByHandleEx(h, FileNameInfo, &got, sizeof got)) return false;
    std::size_t got_length = 0, asked_length = 0;
    const wchar_t* real = last_part(got.info.FileName, got.info.FileNameLength / sizeof(wchar_t), got_length);
    const wchar_t* wanted = last_part(asked, std::wcslen(asked), asked_length);
    return CompareStringOrdinal(real, static_cast<int>(got_length), wanted, static_cast<int>(asked_length), TRUE) ==
           CSTR_EQUAL;
}

class Win32FileSystem final : public FileSystem {
public:
    FileError open_for_reading(const char* name, FileHandle& file) override {
        // Such a name opens the device itself, a serial port among them; it
        // is refused before it is opened.
        if (names_dos_device(name)) return FileError::not_regular;
        wchar_t wide[longest_wide_name];
        if (!wide_name(name, wide)) return FileError::bad_name;
        HANDLE h = CreateFileW(wide, GENERIC_READ, no_locking, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return from_last_error();
        // NUL, CON and the like open as devices; only disk files are read.
        if (GetFileType(h) != FILE_TYPE_DISK) {
            CloseHandle(h);
            return FileError::not_regular;
        }
        // Reached by a short name or a stripped tail: another name's file.
        if (!is_named(h, wide)) {
            CloseHandle(h);
            return FileError::not_found;
        }
        file = reinterpret_cast<FileHandle>(h);
        return FileError::none;
    }

    FileError open_for_update(const char* name, FileHandle& file) override {
        wchar_t wide[longest_wide_name];
        if (!wide_name(name, wide)) return FileError::bad_name;
        HANDLE h = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE, no_locking, nullptr, OPEN_ALWAYS,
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

    FileError identify(FileHandle file, FileIdentity& identity) override {
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(as_handle(file), &info)) return from_last_error();
        identity = {info.dwVolumeSerialNumber,
                    (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                    (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                    (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                        info.ftLastWriteTime.dwLowDateTime};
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
