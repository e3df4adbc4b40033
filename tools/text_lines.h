// A file's text lines for the sysop tools, read with the stages' own line
// read; where a stage would end at a failure, the tool is told why.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// The text lines of a file, as the stages' line read gives them one by one.
struct TextLines {
    /// The first lines, as many as were asked for.
    std::vector<std::string> lines;
    /// How many lines the text has in all, kept or not.
    std::size_t count = 0;
    /// Reading stopped at a line longer than 32,767 bytes, the next after `count`.
    bool stopped_at_long_line = false;
    /// Why the file could not be read to the end of its text; empty when it was.
    std::string failure;
};

/// Reads every text line of the file `path` a block at a time, keeping the
/// first `kept` of them and counting the rest.
TextLines read_text_lines(const std::string& path, std::size_t kept = static_cast<std::size_t>(-1));
