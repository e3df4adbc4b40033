// The line editing of a typed answer, the same on every host: which key does
// what to the line and its cursor, and the loop that takes keys until Enter.
// The console back ends decode the host's keys into these and draw the line
// again from where it changed (LineScreen).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

/// The keys that line editing knows.
enum class Key {
    character,   ///< a byte to insert at the cursor
    enter,       ///< ends the line
    left,
    right,
    home,
    end,
    backspace,   ///< removes the character before the cursor
    erase,       ///< Delete: removes the character at the cursor
    clear,       ///< Escape: empties the line
    break_key,   ///< Ctrl-C: ends the program at once
    ignored,     ///< any other key
};

struct KeyPress {
    Key key;
    char byte = 0;  ///< for Key::character
};

/// A line being typed: its text, the cursor (0 to the length) and its limit
/// in bytes. On a UTF-8 terminal (`utf8`) the bytes of one character move,
/// erase and take the screen as one; they come one key each and are held in
/// `pending` until the character is whole, so that it goes in whole or not
/// at all. Otherwise every byte is a character.
struct TypedLine {
    std::string text;
    std::size_t cursor = 0;
    std::size_t longest = 255;
    bool utf8 = false;
    std::string pending = {};
};

/// What one key did to the line.
struct Edit {
    bool refused = false;        ///< the key was refused: beep
    bool finished = false;       ///< Enter: the line is complete
    bool broken = false;         ///< the break key
    bool changed = false;        ///< the text changed from `changed_from` on
    std::size_t changed_from = 0;
    std::size_t old_length = 0;  ///< the length before the key
    std::size_t old_cursor = 0;  ///< the cursor before the key
};

/// Applies one key to the line.
Edit apply_key(TypedLine& line, KeyPress press);

/// The screen columns taken by the text before byte `index`: one for each
/// character.
std::size_t columns(const TypedLine& line, std::size_t index);

/// What a host's console does for line editing: reads its keys and draws
/// the line being typed.
class LineScreen {
public:
    /// The next key pressed; the end of the keyboard's input is the break key.
    virtual KeyPress next_key() = 0;
    /// Shows what `edit` did to `line`: the text from where it changed, and
    /// the cursor.
    virtual void draw(const TypedLine& line, const Edit& edit) = 0;
    /// Puts the cursor behind the line and starts the next row.
    virtual void finish(const TypedLine& line) = 0;

protected:
    ~LineScreen() = default;
};

/// Edits `line` with the keys of `screen` until Enter and returns its text;
/// a refused key beeps. The break key ends the program (the console's
/// break) once the line is shown as it stands.
std::string edit_typed_line(TypedLine line, LineScreen& screen);

}  // namespace platform
