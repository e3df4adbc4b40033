// orvview: a sysop tool that shows a message file (a finished input.msg, a
// signature file, the tagline file) on the terminal as a caller sees it, with
// the BBS's Ctrl-A codes turned into ANSI colours (attribute_codes.h).
// The text ends at the first Ctrl-Z; CR LF, a CR or an LF each end a line,
// and leave the terminal as its own line end; other bytes, ANSI sequences of
// .ans files among them, go out unchanged. Attributes are reset at the end.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "tools/attribute_codes.h"

namespace {

constexpr const char* usage =
    "usage: orvview FILE    (orvview --help shows this text)\n"
    "Shows a message file as a caller sees it: the BBS's Ctrl-A codes as ANSI\n"
    "colours. Codes, in either case: N normal, H high intensity, I blink,\n"
    "K R G Y B M C W foreground, 0 to 7 background; Ctrl-A Ctrl-A shows as ^A;\n"
    "other codes are not shown. The text ends at a Ctrl-Z.\n"
    "Exit status: 0 shown, 1 the file cannot be read, 2 bad usage.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "/?")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::error_code no_throw;
    std::ifstream file;
    if (std::filesystem::is_regular_file(argv[1], no_throw)) file.open(argv[1], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.is_open() || file.bad()) {
        std::fprintf(stderr, "orvview: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string_view text(bytes);
    text = text.substr(0, text.find('\x1a'));

    // Standard output is in text mode: '\n' becomes the host's own line end.
    std::string shown;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        shown += with_ansi_colours(text.substr(start, end - start));
        if (end == text.size()) break;
        shown += '\n';
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    shown += "\x1b[0m";
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
