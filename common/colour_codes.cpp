// The colour languages and the step between them (colour_codes.h).
#include "common/colour_codes.h"

#include <cstddef>
#include <optional>

namespace colours {

namespace {

constexpr char ctrl_a = '\x01';
constexpr char ctrl_c = '\x03';
constexpr char escape = '\x1b';

// A PC text attribute: bits 0-2 the foreground (1 blue, 2 green, 4 red),
// bit 3 high intensity, bits 4-6 the background, bit 7 blink.
using Attribute = unsigned char;
constexpr Attribute normal = 0x07;
constexpr Attribute high = 0x08;
constexpr Attribute blink = 0x80;

// The Ctrl-A colour letters, in the order of their background digits, as
// PC colours.
constexpr std::string_view colour_letters = "KRGYBMCW";
constexpr Attribute pc_colour[] = {0, 4, 2, 6, 1, 5, 3, 7};
// The PC colours in ANSI's order of the SGR parameters 30 to 37.
constexpr int ansi_colour[] = {0, 4, 2, 6, 1, 5, 3, 7};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_colour_code(char code) {
    char letter = upper(code);
    return colour_letters.find(letter) != std::string_view::npos || letter == 'H' || letter == 'I' || letter == 'N' ||
           letter == '-' || (code >= '0' && code <= '7');
}

// The attribute after Ctrl-A `code`, from `attribute`.
Attribute after_code(Attribute attribute, char code) {
    char letter = upper(code);
    std::size_t colour = colour_letters.find(letter);
    if (colour != std::string_view::npos) return static_cast<Attribute>((attribute & ~0x07) | pc_colour[colour]);
    if (code >= '0' && code <= '7') return static_cast<Attribute>((attribute & ~0x70) | pc_colour[code - '0'] << 4);
    if (letter == 'H') return attribute | high;
    if (letter == 'I') return attribute | blink;
    if (letter == 'N' || letter == '-') return normal;
    return attribute;
}

bool is_visible(char c) { return static_cast<unsigned char>(c) >= ' ' && c != '\x7f'; }

// The bytes that a terminal with 8-bit controls takes for the start of a
// control sequence, as it takes ESC and the byte after it: DCS, CSI, OSC,
// PM, APC. (On a caller's PC terminal they are letters: É ¢ ¥ ₧ ƒ.)
bool starts_8_bit_sequence(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    return byte == 0x90 || byte == 0x9B || byte == 0x9D || byte == 0x9E || byte == 0x9F;
}

// A byte that may reach another caller's terminal as it is.
bool is_harmless(char c) { return is_visible(c) && !starts_8_bit_sequence(c); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The WWIV pipe code that starts at `at`: "|" and two digits.
bool is_pipe_code(std::string_view text, std::size_t at) {
    return text[at] == '|' && at + 2 < text.size() && is_digit(text[at + 1]) && is_digit(text[at + 2]);
}

// The ANSI escape sequence for the whole of `attribute`, from normal.
std::string ansi_for(Attribute attribute) {
    std::string sequence = "\x1b[0";
    if (attribute & high) sequence += ";1";
    if (attribute & blink) sequence += ";5";
    sequence += ";3" + std::to_string(ansi_colour[attribute & 0x07]);
    if (attribute & 0x70) sequence += ";4" + std::to_string(ansi_colour[(attribute >> 4) & 0x07]);
    return sequence + "m";
}

// WWIV's code for `attribute`, following `shown` (nothing known when empty):
// a pipe code for a foreground on black; an escape sequence where a
// background or blink is wanted, or was shown and must go.
std::string wwiv_code_for(Attribute attribute, std::optional<Attribute> shown) {
    bool plain = (attribute & 0xF0) == 0 && (!shown || (*shown & 0xF0) == 0);
    if (!plain) return ansi_for(attribute);
    int foreground = attribute & 0x0F;
    return std::string("|") + static_cast<char>('0' + foreground / 10) + static_cast<char>('0' + foreground % 10);
}

// The end of the escape sequence that begins at `at`: past its final byte.
std::size_t escape_sequence_end(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    if (end < text.size() && text[end] == '[') {
        ++end;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20 &&
               static_cast<unsigned char>(text[end]) < 0x40) {
            ++end;
        }
    }
    return end < text.size() ? end + 1 : end;
}

// The value of a pipe code that starts at `at`.
int pipe_value(std::string_view text, std::size_t at) { return (text[at + 1] - '0') * 10 + (text[at + 2] - '0'); }

}  // namespace

bool language_named(std::string_view name, Language& language) {
    if (name == "ctrl-a" || name == "synchronet") language = Language::ctrl_a;
    else if (name == "wwiv") language = Language::wwiv;
    else return false;
    return true;
}

std::string translated(std::string_view text, Language language) {
    if (language == Language::ctrl_a) return std::string(text);
    std::string out;
    std::optional<Attribute> wanted;  // what the Ctrl-A codes ask for, if any since a foreign code
    std::optional<Attribute> shown;   // what the reader shows now, if known
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ctrl_a) {
            if (i + 1 < text.size() && is_colour_code(text[i + 1])) wanted = after_code(wanted.value_or(normal), text[i + 1]);
            ++i;
            continue;
        }
        if (c == escape || c == ctrl_c || is_pipe_code(text, i)) {
            // A colour of WWIV's own: what the reader shows is its matter now.
            wanted.reset();
            shown.reset();
        } else if (c == '\r' || c == '\n') {
            shown.reset();
        } else if (is_visible(c) && wanted && wanted != shown) {
            out += wwiv_code_for(*wanted, shown);
            shown = wanted;
        }
        out += c;
    }
    return out;
}

std::string cleaned(std::string_view text, Language language) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\r' || c == '\n') {
            out += "\r\n";
        } else if (c == '\t') {
            out += ' ';
        } else if (c == escape) {
            i = escape_sequence_end(text, i) - 1;
        } else if (language == Language::ctrl_a && c == ctrl_a) {
            if (i + 1 < text.size() && is_colour_code(text[i + 1])) out += text.substr(i, 2);
            ++i;
        } else if (language == Language::wwiv && c == ctrl_c) {
            if (i + 1 < text.size() && is_digit(text[i + 1])) out += text.substr(i, 2);
            ++i;
        } else if (is_harmless(c)) {
            out += c;
        }
    }
    return out;
}

std::string as_ansi(std::string_view text, Language language) {
    std::string out;
    Attribute attribute = normal;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (language == Language::ctrl_a && c == ctrl_a) {
            if (i + 1 < text.size() && is_colour_code(text[i + 1])) {
                attribute = after_code(attribute, text[i + 1]);
                out += ansi_for(attribute);
            }
            ++i;
        } else if (language == Language::wwiv && c == ctrl_c) {
            // A heart code's colour is each reader's own scheme: shown normal.
            if (i + 1 < text.size()) out += ansi_for(attribute = normal);
            ++i;
        } else if (language == Language::wwiv && is_pipe_code(text, i) && pipe_value(text, i) < 16) {
            attribute = static_cast<Attribute>((attribute & 0xF0) | pipe_value(text, i));
            out += ansi_for(attribute);
            i += 2;
        } else if (c == '\r' || c == '\n' || is_harmless(c)) {
            out += c;
        }
    }
    if (attribute != normal) out += ansi_for(normal);
    return out;
}

}  // namespace colours
