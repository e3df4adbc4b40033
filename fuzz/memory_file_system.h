// An in-memory file system for the fuzz targets: files are byte strings by
// name, reads come in chunk sizes drawn from a seed, and every write is
// written down, so that a target can check how the bytes went out.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/file.h"

namespace fuzzing {

struct MemoryFiles {
    std::map<std::string, std::string> files;
    std::vector<std::size_t> write_sizes;  ///< bytes asked for by each write
    std::uint32_t chunk_state = 0;         ///< 0: whole reads; else the chunk sizes' seed
};

/// The files that platform::file_system() works on; reset it between runs.
MemoryFiles& memory_files();

/// A new run: no files, no writes, reads in chunks from `seed` (0: whole).
void reset_memory_files(std::uint32_t seed);

}  // namespace fuzzing
