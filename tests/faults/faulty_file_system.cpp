// The file system of the fault builds (fault_orvcopy and the others): the
// host's own, with one operation made to fail on request. Only test builds
// link it, in place of file_system_host.cpp.
//
// ORV_FAULTS, read once, holds settings separated by ";":
//   fail=N        the N-th operation fails (operations are counted from 1)
//   mode=once     only that one; mode=always: it and every one after it
//   kind=K        not_found, access_denied, disk_full or device_fault
//   chunks=SEED   reads deliver 1 to 16 bytes at a time, sizes drawn from SEED
//   log=PATH      one line per operation is appended to PATH
// A failed write first lets half of its bytes through, as a disk that fills
// up in the middle of a block does; other failed calls do nothing.
// Log lines: "<n> <operation> <handle> <name or numbers> <ok or error>".
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"

namespace platform {

namespace {

struct Settings {
    unsigned long fail_at = 0;  // 0: nothing fails
    bool always = false;
    FileError kind = FileError::device_fault;
    unsigned long chunk_seed = 0;  // 0: whole reads
    const char* log_path = nullptr;
};

FileError kind_named(const char* text, std::size_t length) {
    struct Named {
        const char* name;
        FileError kind;
    } kinds[] = {{"not_found", FileError::not_found}, {"access_denied", FileError::access_denied},
                 {"disk_full", FileError::disk_full}, {"device_fault", FileError::device_fault}};
    for (const Named& k : kinds)
        if (std::strlen(k.name) == length && std::strncmp(k.name, text, length) == 0) return k.kind;
    return FileError::other;
}

const char* error_name(FileError error) {
    switch (error) {
    case FileError::none: return "ok";
    case FileError::not_found: return "not_found";
    case FileError::access_denied: return "access_denied";
    case FileError::disk_full: return "disk_full";
    case FileError::device_fault: return "device_fault";
    default: return "other";
    }
}

// The setting "key=" in `text`, up to the next ";", or nullptr; without
// allocating, since the counting allocator may be failing everything.
const char* setting(const char* text, const char* key, std::size_t& length) {
    std::size_t key_length = std::strlen(key);
    for (const char* p = text; *p;) {
        const char* end = std::strchr(p, ';');
        if (!end) end = p + std::strlen(p);
        if (std::strncmp(p, key, key_length) == 0 && p[key_length] == '=') {
            length = static_cast<std::size_t>(end - p) - key_length - 1;
            return p + key_length + 1;
        }
        p = *end ? end + 1 : end;
    }
    return nullptr;
}

Settings read_settings() {
    Settings settings;
    const char* text = std::getenv("ORV_FAULTS");
    if (!text) return settings;
    std::size_t length = 0;
    if (const char* v = setting(text, "fail", length)) settings.fail_at = std::strtoul(v, nullptr, 10);
    if (const char* v = setting(text, "mode", length)) settings.always = length == 6 && std::strncmp(v, "always", 6) == 0;
    if (const char* v = setting(text, "kind", length)) settings.kind = kind_named(v, length);
    if (const char* v = setting(text, "chunks", length)) settings.chunk_seed = std::strtoul(v, nullptr, 10);
    if (const char* v = setting(text, "log", length)) {
        static char path[4096];
        if (length < sizeof path) {
            std::memcpy(path, v, length);
            path[length] = '\0';
            settings.log_path = path;
        }
    }
    return settings;
}

class FaultyFileSystem final : public FileSystem {
public:
    FaultyFileSystem() : settings_(read_settings()), chunk_state_(settings_.chunk_seed) {
        if (settings_.log_path)
            log_ = ::open(settings_.log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }

    FileError open_for_reading(const char* name, FileHandle& file) override {
        FileError error = fault();
        if (error == FileError::none) error = host().open_for_reading(name, file);
        log("open_for_reading %ld %s", error, error == FileError::none ? long(file) : -1L, name);
        return error;
    }

    FileError open_for_update(const char* name, FileHandle& file) override {
        FileError error = fault();
        if (error == FileError::none) error = host().open_for_update(name, file);
        log("open_for_update %ld %s", error, error == FileError::none ? long(file) : -1L, name);
        return error;
    }

    FileError seek_to_end(FileHandle file, std::uint64_t& size) override {
        FileError error = fault();
        if (error == FileError::none) error = host().seek_to_end(file, size);
        log("seek_to_end %ld", error, long(file));
        return error;
    }

    FileError seek(FileHandle file, std::uint64_t offset) override {
        FileError error = fault();
        if (error == FileError::none) error = host().seek(file, offset);
        log("seek %ld %llu", error, long(file), static_cast<unsigned long long>(offset));
        return error;
    }

    FileError read(FileHandle file, void* bytes, std::size_t wanted, std::size_t& got) override {
        FileError error = fault();
        got = 0;
        if (error == FileError::none) error = host().read(file, bytes, chunk(wanted), got);
        log("read %ld %zu %zu", error, long(file), wanted, got);
        return error;
    }

    FileError write(FileHandle file, const void* bytes, std::size_t count, std::size_t& written) override {
        bool first_failure = operations_ + 1 == settings_.fail_at;
        FileError error = fault();
        written = 0;
        if (error == FileError::none) {
            error = host().write(file, bytes, count, written);
        } else if (first_failure && count / 2 > 0) {
            std::size_t half = 0;
            host().write(file, bytes, count / 2, half);
            written = half;
        }
        log("write %ld %zu %zu", error, long(file), count, written);
        return error;
    }

    FileError truncate(FileHandle file, std::uint64_t size) override {
        FileError error = fault();
        if (error == FileError::none) error = host().truncate(file, size);
        log("truncate %ld %llu", error, long(file), static_cast<unsigned long long>(size));
        return error;
    }

    FileError identify(FileHandle file, FileIdentity& identity) override {
        FileError error = fault();
        if (error == FileError::none) error = host().identify(file, identity);
        log("identify %ld", error, long(file));
        return error;
    }

    FileError close(FileHandle file) override {
        // A failed close has let go of the file all the same, as on the hosts.
        FileError error = fault();
        FileError closed = host().close(file);
        if (error == FileError::none) error = closed;
        log("close %ld", error, long(file));
        return error;
    }

private:
    static FileSystem& host() { return host_file_system(); }

    // Counts the operation; the error it is to fail with, or none.
    FileError fault() {
        ++operations_;
        if (settings_.fail_at == 0 || operations_ < settings_.fail_at) return FileError::none;
        if (operations_ == settings_.fail_at || settings_.always) return settings_.kind;
        return FileError::none;
    }

    std::size_t chunk(std::size_t wanted) {
        if (settings_.chunk_seed == 0 || wanted == 0) return wanted;
        chunk_state_ ^= chunk_state_ << 13;
        chunk_state_ ^= chunk_state_ >> 7;
        chunk_state_ ^= chunk_state_ << 17;
        std::size_t size = 1 + static_cast<std::size_t>(chunk_state_ % 16);
        return size < wanted ? size : wanted;
    }

    template <typename... Values>
    void log(const char* format, FileError error, Values... values) {
        if (log_ < 0) return;
        char line[4200];
        int length = std::snprintf(line, sizeof line, "%lu ", operations_);
        length += std::snprintf(line + length, sizeof line - length, format, values...);
        length += std::snprintf(line + length, sizeof line - length, " %s\n", error_name(error));
        if (length > 0 && static_cast<std::size_t>(length) < sizeof line) {
            ssize_t ignored = ::write(log_, line, static_cast<std::size_t>(length));
            (void)ignored;
        }
    }

    Settings settings_;
    unsigned long long chunk_state_;
    unsigned long operations_ = 0;
    int log_ = -1;
};

}  // namespace

FileSystem& file_system() {
    static FaultyFileSystem files;
    return files;
}

}  // namespace platform
