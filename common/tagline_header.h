// The tagline header: what stands before the tagline on the tagline line
// that orvmotto appends, and how wide it shows on a caller's screen.
#pragma once

#include <cstddef>
#include <string_view>

/// Ctrl-A codes for the BBS: N normal, R red, H high intensity, h as it is.
constexpr std::string_view tagline_header = "\x01N---\x01R\x01HORVD v1.1 \x01N\x01R* \x01N\x01R\x01h";
static_assert(tagline_header.size() == 31);

/// The columns the header takes on the screen: its bytes but each Ctrl-A
/// and the code after it, that is "---ORVD v1.1 * ".
constexpr std::size_t tagline_header_width = [] {
    std::size_t width = 0;
    for (std::size_t i = 0; i < tagline_header.size(); ++i) {
        if (tagline_header[i] == '\x01') ++i;
        else ++width;
    }
    return width;
}();
static_assert(tagline_header_width == 15);
