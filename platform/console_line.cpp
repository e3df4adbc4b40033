// The line editing of a typed answer (console_line.h).
#include "platform/console_line.h"

#include <algorithm>

#include "platform/console_text.h"

namespace platform {

namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) == 0x80; }

// The bytes of the character that `lead` begins; 1 for a byte that begins
// no UTF-8 sequence, so that a stray byte is a character of its own.
std::size_t character_length(const TypedLine& line, char lead) {
    unsigned char byte = static_cast<unsigned char>(lead);
    if (!line.utf8) return 1;
    if (byte >= 0xc2 && byte <= 0xdf) return 2;
    if (byte >= 0xe0 && byte <= 0xef) return 3;
    if (byte >= 0xf0 && byte <= 0xf4) return 4;
    return 1;
}

// Where the character after the one starting at `index` starts. A sequence
// cut short ends at its first byte that does not continue it.
std::size_t next_start(const TypedLine& line, std::size_t index) {
    if (index >= line.text.size()) return line.text.size();
    std::size_t end = index + 1;
    std::size_t whole = index + character_length(line, line.text[index]);
    while (end < whole && end < line.text.size() && is_continuation(line.text[end])) ++end;
    return end;
}

// Where the character before `index` starts; walked from the start of the
// line, so both directions agree on where characters begin.
std::size_t previous_start(const TypedLine& line, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t at = 0; at < index; at = next_start(line, at)) start = at;
    return start;
}

void mark_changed(Edit& edit, std::size_t from) {
    edit.changed_from = edit.changed ? std::min(edit.changed_from, from) : from;
    edit.changed = true;
}

// Puts a character in at the cursor, all its bytes or none.
void insert(TypedLine& line, Edit& edit, const std::string& character) {
    if (line.text.size() + character.size() > line.longest) {
        edit.refused = true;
        return;
    }
    line.text.insert(line.cursor, character);
    mark_changed(edit, line.cursor);
    line.cursor += character.size();
}

void erase(TypedLine& line, Edit& edit, std::size_t from, std::size_t to) {
    line.text.erase(from, to - from);
    mark_changed(edit, from);
}

}  // namespace

Edit apply_key(TypedLine& line, KeyPress press) {
    Edit edit;
    edit.old_length = line.text.size();
    edit.old_cursor = line.cursor;
    if (!line.pending.empty() && !(press.key == Key::character && is_continuation(press.byte))) {
        insert(line, edit, line.pending);  // a sequence cut short: its bytes go in as they came
        line.pending.clear();
    }
    switch (press.key) {
    case Key::character:
        line.pending += press.byte;
        if (line.pending.size() < character_length(line, line.pending[0])) break;
        insert(line, edit, line.pending);
        line.pending.clear();
        break;
    case Key::enter: edit.finished = true; break;
    case Key::break_key: edit.broken = true; break;
    case Key::left: line.cursor = previous_start(line, line.cursor); break;
    case Key::right: line.cursor = next_start(line, line.cursor); break;
    case Key::home: line.cursor = 0; break;
    case Key::end: line.cursor = line.text.size(); break;
    case Key::backspace:
        if (line.cursor > 0) {
            std::size_t end = line.cursor;
            line.cursor = previous_start(line, end);
            erase(line, edit, line.cursor, end);
        }
        break;
    case Key::erase:
        if (line.cursor < line.text.size()) erase(line, edit, line.cursor, next_start(line, line.cursor));
        break;
    case Key::clear:
        if (line.text.empty()) break;
        line.text.clear();
        line.cursor = 0;
        mark_changed(edit, 0);
        break;
    case Key::ignored: break;
    }
    return edit;
}

std::size_t columns(const TypedLine& line, std::size_t index) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < index; at = next_start(line, at)) ++count;
    return count;
}

std::string edit_typed_line(TypedLine line, LineScreen& screen) {
    for (;;) {
        Edit edit = apply_key(line, screen.next_key());
        if (edit.refused) console_host::write_bytes("\a");
        // Drawn before Enter or the break is acted on: either key may bring in
        // the bytes of a character cut short, and the screen must show the line
        // as the program holds it, the one the installer uses or the break ends.
        screen.draw(line, edit);
        if (edit.broken) {
            screen.finish(line);
            console_cursor.column = 0;
            console_host::take_break();
        }
        if (edit.finished) break;
    }
    screen.finish(line);
    console_cursor.to_row_start();
    return line.text;
}

}  // namespace platform
