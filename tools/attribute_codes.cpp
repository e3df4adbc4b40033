// Ctrl-A codes as ANSI colours and as screen columns (attribute_codes.h).
#include "tools/attribute_codes.h"

#include <cctype>
#include <string>

#include "tools/visible_text.h"

namespace {

// Turns the byte after a Ctrl-A into terminal output and measures text without such pairs; both
// use the same ^A spelling, so a doubled Ctrl-A is counted as wide as it is printed.
constexpr std::string_view foreground_letters = "KRGYBMCW";
constexpr std::string_view literal_ctrl_a = "^A";

}  // namespace

std::string ansi_for_code(char code) {
    if (code == ctrl_a) return std::string(literal_ctrl_a);
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(code)));
    if (letter == 'N') return "\x1b[0m";
    if (letter == 'H') return "\x1b[1m";
    if (letter == 'I') return "\x1b[5m";
    // The index in the list is the ANSI colour digit: 'g' becomes G, index 2, giving ESC [32m, so
    // the order of the letters matters.
    std::size_t colour = foreground_letters.find(letter);
    if (colour != std::string_view::npos) return "\x1b[3" + std::to_string(colour) + "m";
    if (code >= '0' && code <= '7') return std::string("\x1b[4") + code + "m";
    return "";
}

std::size_t visible_length(std::string_view text) {
    std::string without_codes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The second test steps over the code byte as it reads it; a Ctrl-A in last place fails
        // the size check and adds nothing.
        if (text[i] != ctrl_a) {
            without_codes += text[i];
        } else if (i + 1 < text.size() && text[++i] == ctrl_a) {
            without_codes += literal_ctrl_a;
        }
    }
    return character_count(without_codes);
}
