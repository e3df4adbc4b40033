// The terminal's character set on Win32 hosts (terminal.h): the console's
// output code page.
#include "platform/terminal.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

namespace platform {

namespace {

constexpr UINT utf8_code_page = 65001;
constexpr UINT cp437_code_page = 437;

}  // namespace

// Without a console (output to a file or a pipe) the code page that a
// console would get, the OEM one, is the best guess of where it ends up.
TerminalCharset terminal_charset() {
    UINT code_page = GetConsoleOutputCP();
    if (code_page == 0) code_page = GetOEMCP();
    if (code_page == utf8_code_page) return TerminalCharset::utf8;
    if (code_page == cp437_code_page) return TerminalCharset::cp437;
    return TerminalCharset::other;
}

void send_output_unchanged() {
    fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace platform
