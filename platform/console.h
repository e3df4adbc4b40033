// The text console of the installer: an 80-column colour screen and a
// keyboard with a break key. One interface; console_posix.cpp and
// console_win32.cpp implement it.
//
// On a terminal the screen is drawn with the host's screen control and
// answers are typed with line editing. When the keyboard is a file or a pipe
// (a script), answers are read as plain lines and the screen gets the bare
// text; the end of that input before an answer counts as the break key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// What the console does when the operator presses the break key (or the
/// input of a script ends before an answer). It must not return.
using BreakEnding = void (*)();

/// Takes over the console for the program; `on_break` runs whenever the
/// break key is met. Call once, before any other console operation.
void open_console(BreakEnding on_break);

/// Gives the console back as it was found (terminal mode, signal handling).
/// Safe to call more than once and before open_console.
void close_console();

/// Clears the whole screen; the cursor goes to row 1, column 1.
void clear_screen();

/// Sets the foreground colour (0 to 15, the standard text palette) of all
/// text printed from now on; the background stays as it is.
void set_foreground(int colour);

/// Places the cursor at `row` and `column`, both counted from 1.
void place_cursor(int row, int column);

/// Prints `text` at the cursor, then moves the cursor to column 1 of the
/// next row.
void print_line(std::string_view text);

/// Prints `text` at the cursor and leaves the cursor behind it.
void print(std::string_view text);

/// Starts a new line unless the cursor is known to stand in column 1.
void begin_new_line();

/// Reads one typed line of at most `longest` characters, edited at the
/// cursor and ended with Enter; a key that would make it longer is refused
/// with a beep. Afterwards the cursor stands in column 1 of the next row.
std::string read_typed_line(std::size_t longest);

/// Waits `seconds`, or less when a key is pressed; the key stays unread.
void wait_for_key_or_seconds(int seconds);

/// Waits for one key and takes it. The end of a script's input ends the
/// wait as a key would; the break key is a key here.
void wait_for_any_key();

/// Writes out the screen output and hands the console in its normal mode to
/// another program, which prints from where the cursor stands.
void lend_console();

/// Takes the console back after lend_console. A break key pressed while it
/// was lent is acted on here.
void take_console_back();

}  // namespace platform
