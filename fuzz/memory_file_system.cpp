// The in-memory file system of the fuzz targets (memory_file_system.h), put
// in place of the host's as platform::file_system().
#include "fuzz/memory_file_system.h"

#include <cstring>

namespace fuzzing {

namespace {

// Serves the platform file interface from a map of names to byte strings, while a second map ties
// each open handle to a name and a position. An operation looks up the handle first and then finds
// the bytes by name, so two handles on one name share contents but not position. A fuzz target
// resets the state, puts its input into the map and then runs the code under test on that same
// state. Except in close, a handle that is not open makes at() throw std::out_of_range.
struct Open {
    std::string name;
    std::uint64_t position = 0;
};

std::map<platform::FileHandle, Open> open_files;
// Goes on counting across resets, so a handle kept from an earlier run is unknown afterwards
// instead of meaning a new file.
platform::FileHandle next_handle = 3;
MemoryFiles state;

class MemoryFileSystem final : public platform::FileSystem {
public:
    platform::FileError open_for_reading(const char* name, platform::FileHandle& file) override {
        if (!state.files.count(name)) return platform::FileError::not_found;
        return open(name, file);
    }
    platform::FileError open_for_update(const char* name, platform::FileHandle& file) override {
        // Adds an empty file only when the name is new; existing contents stay.
        state.files.try_emplace(name);
        return open(name, file);
    }
    platform::FileError seek_to_end(platform::FileHandle file, std::uint64_t& size) override {
        Open& f = open_files.at(file);
        size = f.position = state.files[f.name].size();
        return platform::FileError::none;
    }
    platform::FileError seek(platform::FileHandle file, std::uint64_t offset) override {
        // An offset past the end is accepted: a read there gets 0 bytes, and a write fills the
        // gap.
        open_files.at(file).position = offset;
        return platform::FileError::none;
    }
    platform::FileError read(platform::FileHandle file, void* bytes, std::size_t wanted, std::size_t& got) override {
        Open& f = open_files.at(file);
        const std::string& data = state.files[f.name];
        // The comparison comes first because the unsigned difference would wrap to a huge count
        // for a position past the end.
        std::size_t left = f.position < data.size() ? data.size() - f.position : 0;
        std::size_t size = wanted < left ? wanted : left;
        if (state.chunk_state != 0 && size > 0) {
            state.chunk_state = state.chunk_state * 1103515245u + 12345u;
            // Gives 1 to 64, never 0, which a reader could take for the end of the file. State 1
            // steps to 1103527590, whose upper half 16838 leaves 6, so the chunk is 7 bytes.
            std::size_t chunk = 1 + (state.chunk_state >> 16) % 64;
            if (chunk < size) size = chunk;
        }
        std::memcpy(bytes, data.data() + f.position, size);
        f.position += size;
        got = size;
        return platform::FileError::none;
    }
    platform::FileError write(platform::FileHandle file, const void* bytes, std::size_t count,
                              std::size_t& written) override {
        Open& f = open_files.at(file);
        std::string& data = state.files[f.name];
        // Grows the file before replace, which throws when its start lies past the end. Writing 3
        // bytes at position 5 of a 4-byte file makes it 8 long, with a NUL at offset 4.
        if (data.size() < f.position + count) data.resize(f.position + count);
        data.replace(f.position, count, static_cast<const char*>(bytes), count);
        f.position += count;
        written = count;
        state.write_sizes.push_back(count);
        return platform::FileError::none;
    }
    platform::FileError truncate(platform::FileHandle file, std::uint64_t size) override {
        state.files[open_files.at(file).name].resize(size);
        return platform::FileError::none;
    }
    platform::FileError identify(platform::FileHandle file, platform::FileIdentity& identity) override {
        // A file is its map entry, which stays where it is while the file lives.
        identity = {0, reinterpret_cast<std::uintptr_t>(&state.files.at(open_files.at(file).name))};
        return platform::FileError::none;
    }
    platform::FileError close(platform::FileHandle file) override {
        open_files.erase(file);
        return platform::FileError::none;
    }

private:
    platform::FileError open(const char* name, platform::FileHandle& file) {
        file = next_handle++;
        open_files[file] = Open{name, 0};
        return platform::FileError::none;
    }
};

}  // namespace

MemoryFiles& memory_files() { return state; }

void reset_memory_files(std::uint32_t seed) {
    open_files.clear();
    state = MemoryFiles{};
    state.chunk_state = seed;
}

}  // namespace fuzzing

namespace platform {

FileSystem& file_system() {
    static fuzzing::MemoryFileSystem files;
    return files;
}

FileSystem& host_file_system() { return file_system(); }

}  // namespace platform
