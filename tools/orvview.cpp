// orvview: a sysop tool that shows a message file (a finished input.msg, a
// signature file, the tagline file) on the terminal as a caller sees it, with
// the BBS's Ctrl-A codes turned into ANSI colours (attribute_codes.h). The
// files come from callers: the view obeys only the ANSI sequences of
// signature art and writes every other control visibly (message_view.h).
// On a UTF-8 terminal bytes 0x80-0xFF show as the CP437 glyphs of a caller's
// DOS screen, unless the file is UTF-8 text; a Windows console is one, for
// the view reaches it through the console's Unicode output (terminal.h).
// The file is read a block at a time, twice on a UTF-8 terminal: first to
// tell whether it is UTF-8 text.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/terminal.h"
#include "tools/message_view.h"
#include "tools/visible_text.h"

namespace {

constexpr const char* usage =
    "usage: orvview FILE    (orvview --help shows this text)\n"
    "       orvview --raw FILE\n"
    "       orvview --version\n"
    "Shows a message file as a caller sees it: the BBS's Ctrl-A codes as ANSI\n"
    "colours. Codes, in either case: N normal, H high intensity, I blink,\n"
    "K R G Y B M C W foreground, 0 to 7 background; Ctrl-A Ctrl-A shows as ^A;\n"
    "other codes are not shown. The text ends at a Ctrl-Z.\n"
    "Of the ANSI sequences only those of signature art take effect: colours\n"
    "(ESC [ ... m), cursor moves (ESC [ n A B C D H f, ESC [ s, ESC [ u) and\n"
    "erases of the screen and the line (ESC [ J, ESC [ K with none, 0, 1 or 2).\n"
    "Every other control byte and sequence is shown written out (ESC [ 3 J too):\n"
    "ESC as \\x1b, BEL as \\x07 ... On a UTF-8 terminal and a Windows console\n"
    "bytes 128 to 255 show as their CP437 glyphs, as on a caller's DOS screen,\n"
    "unless the file is UTF-8 text, which shows as it is.\n"
    "  --raw      writes the file's bytes as they are, for the terminal to obey\n"
    "  --version  shows the version of orvview\n"
    "Exit status: 0 shown, 1 the file cannot be read or the output cannot be\n"
    "written, 2 bad usage.\n";

constexpr std::size_t block_size = 64 * 1024;
constexpr char ctrl_z = 0x1a;

std::FILE* open_file(const char* path) {
    std::error_code no_throw;
    return std::filesystem::is_regular_file(path, no_throw) ? std::fopen(path, "rb") : nullptr;
}

// Whether the file's text, up to its Ctrl-Z, is UTF-8 text; false when it
// cannot be read, and the view then meets the failure.
bool holds_utf8_text(std::FILE* file, char* block) {
    Utf8Check check;
    while (check.still_valid()) {
        std::size_t got = std::fread(block, 1, block_size, file);
        std::string_view piece(block, got);
        std::size_t end = piece.find(ctrl_z);
        check.add(piece.substr(0, end));
        if (end != std::string_view::npos || got < block_size) break;
    }
    bool utf8 = check.is_utf8_text() && !std::ferror(file);
    std::rewind(file);
    return utf8;
}

// The file is read for UTF-8 text only where that counts, on a UTF-8 terminal.
ShownAs shown_as(platform::TerminalCharset terminal, std::FILE* file, char* block) {
    return shown_on(terminal, terminal == platform::TerminalCharset::utf8 && holds_utf8_text(file, block));
}

// Writes what the view has shown so far, all but the UTF-8 character that
// the edge of a block may have cut short: that waits in `shown` for its end.
void write_shown(std::string& shown, ShownAs as, bool& written) {
    std::size_t whole = as == ShownAs::utf8 ? whole_utf8_length(shown) : shown.size();
    written = platform::write_to_terminal(std::string_view(shown).substr(0, whole)) && written;
    shown.erase(0, whole);
}

// Shows the file; false when it could not be read to the end of its text.
// `written` turns false when the terminal refused what was shown; the
// rest of a file whose output cannot be written is not read.
bool show(std::FILE* file, char* block, bool raw, bool& written) {
    if (raw) {
        platform::send_output_unchanged();
        while (std::size_t got = std::fread(block, 1, block_size, file))
            if (std::fwrite(block, 1, got, stdout) != got) break;
        return !std::ferror(file);
    }
    ShownAs as = shown_as(platform::terminal_charset(), file, block);
    MessageView view(as);
    std::string shown;
    bool going_on = true;
    while (going_on) {
        std::size_t got = std::fread(block, 1, block_size, file);
        going_on = view.add(std::string_view(block, got), shown) && got == block_size;
        write_shown(shown, as, written);
        going_on = going_on && written && !std::ferror(stdout);
    }
    view.finish(shown);
    written = platform::write_to_terminal(shown) && written;
    return !std::ferror(file);
}

// Whether everything written to standard output reached it: a failed write
// to a file or a pipe may show only in its error flag, for the C library
// drops a block that it could not write.
bool output_reached() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

// The status of a run that has written all it had to say.
int status_after_writing(bool written = true) {
    if (output_reached() && written) return 0;
    std::fputs("orvview: cannot write the output\n", stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "/?")) {
        std::fputs(usage, stdout);
        return status_after_writing();
    }
    if (argc == 2 && first == "--version") {
        std::puts("orvview " ORV_VERSION);
        return status_after_writing();
    }
    bool raw = argc == 3 && first == "--raw";
    if ((argc != 2 && !raw) || (argc == 2 && first == "--raw")) {
        std::fputs(usage, stderr);
        return 2;
    }
    const char* path = argv[argc - 1];
    std::FILE* file = open_file(path);
    static char block[block_size];
    bool written = true;
    bool shown = file && show(file, block, raw, written);
    if (file) std::fclose(file);
    if (!shown) {
        std::fflush(stdout);
        std::fprintf(stderr, "orvview: cannot read %s\n", path);
        return 1;
    }
    return status_after_writing(written);
}
