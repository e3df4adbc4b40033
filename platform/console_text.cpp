// The shared half of the text console (console_text.h): printing, the
// cursor's column and a script's answer lines.
#include "platform/console_text.h"

#include "platform/console.h"

namespace platform {

// Printed bytes go to the host first and are then counted into one shared cursor record. Ending a
// line asks the host, and beginning a new one asks that record, so that no needless empty row
// appears. Reading a script's answer also leaves the record at a row start.
ConsoleCursor console_cursor;

namespace {

void follow(std::string_view text) {
    int width = console_host::row_width();
    int& column = console_cursor.column;
    // With 80 columns the 80th character leaves column at 80, not 0, and the 81st makes it 1.
    for (char c : text) {
        if (c == '\n' || c == '\r') column = 0;
        else if (c == '\b') column = column > 0 ? column - 1 : 0;
        else if (c == '\a') continue;
        else if (console_cursor.utf8 && (c & 0xc0) == 0x80) continue;  // the rest of a character
        else column = column >= width ? 1 : column + 1;
    }
}

}  // namespace

void print(std::string_view text) {
    console_host::write_bytes(text);
    follow(text);
}

void print_line(std::string_view text) {
    print(text);
    if (!console_host::moved_to_next_row(text)) console_host::write_bytes(console_host::row_end);
    console_cursor.to_row_start();
}

void begin_new_line() {
    // An unknown column gets a row end even when it reads 0.
    if (console_cursor.known && console_cursor.column == 0) return;
    console_host::write_bytes(console_host::row_end);
    console_cursor.to_row_start();
}

std::string plain_line(std::size_t longest) {
    std::string text;
    bool refused = false;
    char byte;
    for (;;) {
        if (!console_host::read_script_byte(byte)) {
            // Input that ends after some bytes still counts as an answer.
            if (text.empty()) console_host::take_break();
            break;
        }
        if (byte == '\n') break;
        // Surplus bytes are read up to the LF, or they would become the next answer. With longest
        // 3, "abc" and CR fit and nothing is refused.
        if (text.size() < longest + 1) text += byte;  // room for a CR before the LF
        else refused = true;
    }
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.size() > longest) {
        text.resize(longest);
        refused = true;
    }
    if (!console_host::keyboard_echoes()) {
        print(text);
        if (refused) console_host::write_bytes("\a");
        console_host::write_bytes(console_host::row_end);
    }
    console_cursor.to_row_start();
    return text;
}

}  // namespace platform
