// A whole file's text lines for the sysop tools, read with the stages' own
// line read; where a stage would end at a failure, the tool is told why.
#pragma once

#include <string>
#include <vector>

/// The text lines of a file, as the stages' line read gives them one by one.
struct TextLines {
    std::vector<std::string> lines;
    /// Reading stopped at a line longer than 32,767 bytes, the next after `lines`.
    bool stopped_at_long_line = false;
    /// Why the file could not be read to the end of its text; empty when it was.
    std::string failure;
};

/// Reads every text line of the file `path`.
TextLines read_text_lines(const std::string& path);
