// The BBS's Ctrl-A attribute codes, as a caller's terminal shows them: each
// Ctrl-A byte and the code byte after it set colours and take no column.
//
// Codes are read without regard to case, so the tagline header's lower-case
// h means high intensity like H:
//   N normal attributes     H high intensity     I blink
//   K R G Y B M C W         foreground black, red, green, yellow, blue,
//                           magenta, cyan, white
//   0 to 7                  background in the same order
//   Ctrl-A Ctrl-A           a literal Ctrl-A, shown as the two characters ^A
// Any other code is dropped from the view with its Ctrl-A, and so is a Ctrl-A
// at the end of the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr char ctrl_a = 0x01;

/// What the terminal gets for `code`, the byte after a Ctrl-A: its ANSI
/// escape sequence, "^A" for a second Ctrl-A, or nothing for another code.
std::string ansi_for_code(char code);

/// Columns that `text` takes on the screen, codes not counted: characters
/// as character_count (visible_text.h) counts them, a literal ^A as two.
std::size_t visible_length(std::string_view text);
