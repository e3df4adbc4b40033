// What the sysop's terminal makes of the bytes a program writes to it, and
// the write of text for it. One interface; terminal_posix.cpp and
// terminal_win32.cpp implement it.
#pragma once

#include <string_view>

namespace platform {

/// How the terminal that standard output goes to reads the bytes 0x80 to
/// 0xFF of text written with write_to_terminal.
enum class TerminalCharset {
    utf8,   ///< as UTF-8
    cp437,  ///< each byte as its CP437 glyph, as the DOS screen does
    other,  ///< another character set of one byte per character
};

/// The terminal's character set: on POSIX hosts the locale's. On Win32 a
/// console takes its text as Unicode, so it reads UTF-8 whatever its code
/// page; output to a file or a pipe is read in the console's output code
/// page (the OEM code page when there is no console).
TerminalCharset terminal_charset();

/// Writes `text` to standard output for the terminal, "\n" ending a line in
/// the host's way. On a Win32 console `text` is UTF-8, handed to the console
/// as Unicode with the ANSI sequences in it obeyed; elsewhere its bytes go as
/// they are. A UTF-8 character is not to be cut between two writes. False
/// when the console refused the text; a failed write to a file or a pipe
/// shows when standard output is flushed.
bool write_to_terminal(std::string_view text);

/// From now on standard output passes every byte as it is: no line end is
/// translated on the way.
void send_output_unchanged();

}  // namespace platform
