// What the sysop's terminal makes of the bytes a program writes to it. One
// interface; terminal_posix.cpp and terminal_win32.cpp implement it.
#pragma once

namespace platform {

/// How the terminal that standard output goes to reads the bytes 0x80 to 0xFF.
enum class TerminalCharset {
    utf8,   ///< as UTF-8
    cp437,  ///< each byte as its CP437 glyph, as the DOS screen does
    other,  ///< another character set of one byte per character
};

/// The terminal's character set: on POSIX hosts the locale's, on Win32 the
/// console's output code page (the OEM code page when there is no console).
TerminalCharset terminal_charset();

/// From now on standard output passes every byte as it is: no line end is
/// translated on the way.
void send_output_unchanged();

}  // namespace platform
