// The line editing of a typed answer (console_line.h).
#include "platform/console_line.h"

namespace platform {

Edit apply_key(TypedLine& line, KeyPress press) {
    Edit edit;
    edit.old_length = line.text.size();
    edit.old_cursor = line.cursor;
    auto changed_from = [&](std::size_t offset) {
        edit.changed = true;
        edit.changed_from = offset;
    };
    switch (press.key) {
    case Key::character:
        if (line.text.size() >= line.longest) {
            edit.refused = true;
            break;
        }
        line.text.insert(line.cursor, 1, press.byte);
        changed_from(line.cursor);
        ++line.cursor;
        break;
    case Key::enter: edit.finished = true; break;
    case Key::break_key: edit.broken = true; break;
    case Key::left:
        if (line.cursor > 0) --line.cursor;
        break;
    case Key::right:
        if (line.cursor < line.text.size()) ++line.cursor;
        break;
    case Key::home: line.cursor = 0; break;
    case Key::end: line.cursor = line.text.size(); break;
    case Key::backspace:
        if (line.cursor == 0) break;
        --line.cursor;
        line.text.erase(line.cursor, 1);
        changed_from(line.cursor);
        break;
    case Key::erase:
        if (line.cursor == line.text.size()) break;
        line.text.erase(line.cursor, 1);
        changed_from(line.cursor);
        break;
    case Key::clear:
        if (line.text.empty()) break;
        line.text.clear();
        line.cursor = 0;
        changed_from(0);
        break;
    case Key::ignored: break;
    }
    return edit;
}

}  // namespace platform
