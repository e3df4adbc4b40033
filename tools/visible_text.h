// Callers' bytes made safe to show on the sysop's terminal: control bytes
// written out visibly instead of obeyed, classic BBS text (CP437) turned
// into the glyphs a caller's terminal draws, and widths in characters.
//
// Control bytes are written as \r, \n or \xNN (two lower-case hex digits
// for each byte): the C0 bytes 0x00 to 0x1F and DEL 0x7F always, and the
// C1 controls whenever the terminal would take them as controls: the bytes
// 0x80 to 0x9F of text shown as bytes, and U+0080 to U+009F (C2 80 to C2 9F)
// of text shown as UTF-8. In CP437 those bytes are letters (Ç ü é ...).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/terminal.h"

/// How the bytes 0x80 to 0xFF of a text reach the sysop's terminal.
enum class ShownAs {
    bytes,         ///< as they are, to a terminal that takes 0x80-0x9F as C1 controls
    utf8,          ///< as they are: the text is UTF-8, the terminal reads UTF-8
    cp437_glyphs,  ///< each byte as its CP437 glyph, written in UTF-8
    cp437_bytes,   ///< as they are, to a terminal that draws them as CP437 glyphs
};

/// How a text reaches a terminal of the character set `terminal`: on a
/// UTF-8 terminal a UTF-8 text as it is and any other in the CP437 glyphs of
/// a caller's DOS screen; elsewhere the bytes as they are.
ShownAs shown_on(platform::TerminalCharset terminal, bool utf8_text);

/// One byte written visibly: "\r", "\n" or "\xNN".
std::string escaped_byte(unsigned char byte);

/// How many bytes at the start of `text` form one control that is written
/// visibly when the text is shown `as`: 1 for a C0 byte, DEL or a C1 byte,
/// 2 for the UTF-8 form of a C1 control; 0 when `text` starts with none.
std::size_t control_length(std::string_view text, ShownAs as);

/// `text` as it goes to the terminal: every control written visibly (each
/// of its bytes as \xNN, or \r, \n), and in CP437 glyphs when shown so.
std::string escaped(std::string_view text, ShownAs as);

/// The glyph that CP437 draws for `byte` (0x80 to 0xFF), in UTF-8.
std::string cp437_glyph(unsigned char byte);

/// Whether `text` is valid UTF-8 (no overlong form, no surrogate, nothing
/// above U+10FFFF, no sequence cut short) and holds at least one multi-byte
/// sequence: a plain ASCII text is not taken for UTF-8.
bool is_utf8_text(std::string_view text);

/// How many continuation bytes follow `lead` in a UTF-8 character: 0 for
/// an ASCII byte (or a continuation byte itself), 1 to 3 for a lead byte.
int utf8_continuation_bytes(unsigned char lead);

/// The length of `text` without the UTF-8 character that its end cuts
/// short: the whole of `text` when it ends with a whole character.
std::size_t whole_utf8_length(std::string_view text);

/// The characters that `text` takes on a line: its code points when it is
/// valid UTF-8, otherwise its bytes (CP437, one character each).
std::size_t character_count(std::string_view text);

/// Reads a text given in pieces and tells whether it is UTF-8 text as
/// is_utf8_text does, with constant memory, whatever the pieces' size.
class Utf8Check {
public:
    void add(std::string_view piece);
    /// True when the pieces so far are valid UTF-8 and hold a multi-byte sequence.
    bool is_utf8_text() const { return valid_ && following_ == 0 && multi_byte_; }
    /// True while the pieces so far could still start a valid UTF-8 text.
    bool still_valid() const { return valid_; }

private:
    bool valid_ = true;
    bool multi_byte_ = false;
    int following_ = 0;            // continuation bytes still due
    unsigned char low_ = 0x80;     // bounds of the next continuation byte
    unsigned char high_ = 0xbf;
};
