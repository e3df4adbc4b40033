// A whole file's bytes split into text lines by the system's line rules, for
// the sysop tools, which read files whole instead of line by line through the
// stages' failure ending.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The text lines of a file, as the stages' line read gives them one by one.
struct TextLines {
    std::vector<std::string> lines;
    /// Reading stopped at a line longer than 32,767 bytes, the next after `lines`.
    bool stopped_at_long_line = false;
};

/// Splits `bytes`: the text ends at the first Ctrl-Z; CR, or CR LF, ends a
/// line; an LF of its own stays in the line, with the LFs right after it and
/// one CR right after those; NUL bytes are dropped.
TextLines split_text_lines(std::string_view bytes);
