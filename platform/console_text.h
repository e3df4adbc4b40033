// The half of the text console that is the same on every host (console.h):
// where the cursor stands on its row as far as the printed text tells, the
// row ends of printed lines, and the plain reading of a script's answers.
// console_posix.cpp and console_win32.cpp keep key decoding and drawing, and
// provide the few host calls declared at the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// The cursor as far as the printed text tells.
struct ConsoleCursor {
    int column = 0;     ///< 0-based; the row's width means the row is full and the next byte wraps
    bool known = true;  ///< false while another program may have printed
    bool utf8 = false;  ///< the screen's characters are UTF-8: the bytes that continue one take no column

    /// The cursor stands at column 1 of a row.
    void to_row_start() { column = 0, known = true; }
    /// The cursor was placed at the 0-based column `placed`.
    void to_column(int placed) { column = placed, known = true; }
};
extern ConsoleCursor console_cursor;

/// A script's answer: everything up to LF, without a CR before it, cut to
/// `longest` bytes with a beep. Unless the keyboard has echoed it, the line
/// is printed as if typed. The input's end before a byte is the break.
std::string plain_line(std::size_t longest);

/// What each host's console file provides to the shared half.
namespace console_host {

/// Writes bytes to the screen as they are.
void write_bytes(std::string_view bytes);

/// The width of a screen row in columns.
int row_width();

/// The bytes that take the cursor to the start of the next row.
extern const std::string_view row_end;

/// True when printing `text` has by itself taken the cursor to the next row.
bool moved_to_next_row(std::string_view text);

/// One byte of a script's input; false at its end. A break marked
/// meanwhile is acted on.
bool read_script_byte(char& byte);

/// True when the keyboard is a terminal that has echoed a script's line.
bool keyboard_echoes();

/// Ends the program as the break key does.
[[noreturn]] void take_break();

}  // namespace console_host

}  // namespace platform
