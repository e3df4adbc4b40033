// The terminal on Win32 hosts (terminal.h). A console gets its text through
// the console's Unicode output: the bytes of a code page would be read as
// the console pleases (Wine's console behind a Unix terminal takes them as
// Latin-1, so a byte 0x9B reaches that terminal as the C1 control CSI).
// Output to a file or a pipe gets the bytes, read in the console's output
// code page.
#include "platform/terminal.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include <algorithm>
#include <string>

namespace platform {

namespace {

constexpr UINT utf8_code_page = 65001;
constexpr UINT cp437_code_page = 437;
// UTF-16 units a console write takes at the most: old consoles refuse
// writes much larger than this.
constexpr std::size_t console_write_units = 8192;

// The console that standard output goes to, with its mode; none when
// standard output is a file or a pipe.
bool output_console(HANDLE& console, DWORD& mode) {
    console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    return console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode);
}

// `text`, UTF-8, as UTF-16 with each "\n" as the console's "\r\n". A byte
// that is no part of a UTF-8 character becomes U+FFFD, never a control.
std::wstring console_text(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (char c : text) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    std::wstring wide;
    if (lines.empty()) return wide;
    int units = MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), nullptr, 0);
    if (units <= 0) return wide;
    wide.resize(static_cast<std::size_t>(units));
    MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), &wide[0], units);
    return wide;
}

bool write_console(HANDLE console, const std::wstring& wide) {
    for (std::size_t at = 0; at < wide.size();) {
        std::size_t count = std::min(console_write_units, wide.size() - at);
        // A surrogate pair stays within one write.
        if (at + count < wide.size() && IS_HIGH_SURROGATE(wide[at + count - 1]) && count > 1) --count;
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(count), &written, nullptr) || written == 0)
            return false;
        at += written;
    }
    return true;
}

}  // namespace

// Without a console (output to a file or a pipe) the code page that a
// console would get, the OEM one, is the best guess of where it ends up.
TerminalCharset terminal_charset() {
    HANDLE console;
    DWORD mode;
    if (output_console(console, mode)) return TerminalCharset::utf8;
    UINT code_page = GetConsoleOutputCP();
    if (code_page == 0) code_page = GetOEMCP();
    if (code_page == utf8_code_page) return TerminalCharset::utf8;
    if (code_page == cp437_code_page) return TerminalCharset::cp437;
    return TerminalCharset::other;
}

// The console obeys the ANSI sequences only while its output is processed
// as a virtual terminal; its mode is given back as it was after each write,
// for the program that shares the console.
bool write_to_terminal(std::string_view text) {
    HANDLE console;
    DWORD mode;
    if (!output_console(console, mode)) {
        // Standard output is in text mode: '\n' becomes the host's own line end.
        fwrite(text.data(), 1, text.size(), stdout);
        return true;
    }
    fflush(stdout);
    SetConsoleMode(console, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    bool written = write_console(console, console_text(text));
    SetConsoleMode(console, mode);
    return written;
}

void send_output_unchanged() {
    fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace platform
