// The finished message in the colour language of the BBS it goes back to.
// Only what the chain appended after the caller's text is said anew; the
// caller's own bytes stay as written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/colour_codes.h"

namespace node {

/// The most the chain appends that is said anew: two signatures and a
/// tagline block are far less; more is no work of the chain's.
constexpr std::uintmax_t longest_appended_part = 1 << 20;

/// Says what follows the first `callers_text_size` bytes of the finished
/// message `finished` in `language`, in place. False, saying why, when the
/// file cannot be read or written or the appended part is longer than
/// longest_appended_part.
bool say_appended_part_in(colours::Language language, const std::filesystem::path& finished,
                          std::uintmax_t callers_text_size, std::string& why_not);

}  // namespace node
