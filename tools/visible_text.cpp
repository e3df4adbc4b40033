// Control bytes written visibly, CP437 glyphs and UTF-8 text (visible_text.h).
#include "tools/visible_text.h"

#include <algorithm>
#include <cstdio>

namespace {

// What CP437 draws for the bytes 0x80 to 0xFF, as Unicode code points.
constexpr char32_t cp437_upper_half[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

bool is_c0_or_del(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

bool is_c1(unsigned char byte) { return byte >= 0x80 && byte <= 0x9f; }

// Builds at most three bytes, which reaches U+FFFF and so covers the whole table, whose highest
// entry is U+25A0. For example, U+00C7 becomes C3 87 and U+2591 becomes E2 96 91. A code point of
// U+10000 or more would need a four-byte branch.
std::string utf8_of(char32_t code) {
    std::string bytes;
    if (code < 0x80) {
        bytes += static_cast<char>(code);
    } else if (code < 0x800) {
        bytes += static_cast<char>(0xc0 | (code >> 6));
        bytes += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        bytes += static_cast<char>(0xe0 | (code >> 12));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        bytes += static_cast<char>(0x80 | (code & 0x3f));
    }
    return bytes;
}

}  // namespace

ShownAs shown_on(platform::TerminalCharset terminal, bool utf8_text) {
    if (terminal == platform::TerminalCharset::cp437) return ShownAs::cp437_bytes;
    if (terminal == platform::TerminalCharset::other) return ShownAs::bytes;
    // Only here does `utf8_text` matter; the two returns above ignore it.
    return utf8_text ? ShownAs::utf8 : ShownAs::cp437_glyphs;
}

std::string escaped_byte(unsigned char byte) {
    if (byte == '\r') return "\\r";
    if (byte == '\n') return "\\n";
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    return hex;
}

std::size_t control_length(std::string_view text, ShownAs as) {
    if (text.empty()) return 0;
    unsigned char first = static_cast<unsigned char>(text[0]);
    if (is_c0_or_del(first)) return 1;
    // Only text shown as bytes is tested for a lone C1 byte. In UTF-8 text 0x80 to 0x9F also occur
    // as continuation bytes, as the 87 in C3 87, and escaping those would break up letters.
    if (as == ShownAs::bytes && is_c1(first)) return 1;
    // The size test comes before text[1] is read: a C2 that ends the text gives 0.
    if (as == ShownAs::utf8 && first == 0xc2 && text.size() > 1 && is_c1(static_cast<unsigned char>(text[1])))
        return 2;
    return 0;
}

std::string escaped(std::string_view text, ShownAs as) {
    std::string shown;
    // The loop header does not advance `i`; each branch does, by the bytes it has used.
    for (std::size_t i = 0; i < text.size();) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (std::size_t length = control_length(text.substr(i), as)) {
            // Both bytes of a two-byte control are written out, so C2 85 in UTF-8 text becomes
            // \xc2\x85.
            for (std::size_t end = i + length; i < end; ++i) shown += escaped_byte(static_cast<unsigned char>(text[i]));
            continue;
        }
        if (as == ShownAs::cp437_glyphs && byte >= 0x80) shown += cp437_glyph(byte);
        else shown += text[i];
        ++i;
    }
    return shown;
}

std::string cp437_glyph(unsigned char byte) {
    // The test for ASCII also keeps the table index within 0 to 127: byte 0x80 takes entry 0 and
    // 0xFF entry 127.
    return byte < 0x80 ? std::string(1, static_cast<char>(byte)) : utf8_of(cp437_upper_half[byte - 0x80]);
}

void Utf8Check::add(std::string_view piece) {
    // Once `valid_` is false nothing sets it back, so the rest of this piece and all later pieces
    // are skipped.
    for (std::size_t i = 0; valid_ && i < piece.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(piece[i]);
        if (following_ > 0) {
            valid_ = byte >= low_ && byte <= high_;
            --following_;
            // Narrowed bounds hold for the first continuation byte only. E0 80 fails because 80 is
            // below A0, while in E0 A0 80 the last byte is checked against 80 to BF again.
            low_ = 0x80, high_ = 0xbf;
            continue;
        }
        if (byte < 0x80) continue;
        multi_byte_ = true;
        // The first continuation byte's bounds keep out overlong forms,
        // surrogates (ED A0..BF) and code points above U+10FFFF.
        if (byte >= 0xc2 && byte <= 0xdf) following_ = 1;
        else if (byte == 0xe0) following_ = 2, low_ = 0xa0;
        else if (byte == 0xed) following_ = 2, high_ = 0x9f;
        else if (byte >= 0xe1 && byte <= 0xef) following_ = 2;
        else if (byte == 0xf0) following_ = 3, low_ = 0x90;
        else if (byte >= 0xf1 && byte <= 0xf3) following_ = 3;
        else if (byte == 0xf4) following_ = 3, high_ = 0x8f;
        else valid_ = false;
    }
}

int utf8_continuation_bytes(unsigned char lead) {
    // The thresholds are tested from the highest down. The lead is not validated: C0 or FF gets a
    // count too.
    return lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
}

// A character is at most four bytes: its lead byte is among the last four.
std::size_t whole_utf8_length(std::string_view text) {
    std::size_t at = text.size();
    for (int back = 0; back < 4 && at > 0; ++back) {
        unsigned char byte = static_cast<unsigned char>(text[--at]);
        if ((byte & 0xc0) == 0x80) continue;
        // The bytes from the lead to the end must outnumber the continuation bytes it calls for.
        // With 41 E2 82, `at` is 1 and 2 > 2 fails, so the length is 1; with 41 E2 82 AC, 3 > 2
        // holds and all 4 bytes stay.
        bool whole = text.size() - at > static_cast<std::size_t>(utf8_continuation_bytes(byte));
        return whole ? text.size() : at;
    }
    // Reached when the text is empty or no lead byte turns up among the bytes looked at; the
    // length then stays as it is.
    return text.size();
}

bool is_utf8_text(std::string_view text) {
    Utf8Check check;
    check.add(text);
    return check.is_utf8_text();
}

std::size_t character_count(std::string_view text) {
    // Plain ASCII has as many characters as bytes either way.
    if (!is_utf8_text(text)) return text.size();
    // Each character has exactly one byte that is not a continuation byte, so C3 A9 41 counts as
    // 2.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}
