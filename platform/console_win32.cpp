// The text console on Win32 hosts (console.h), through the console API.
//
// While the program runs the keyboard gives single keys without echo; while
// an answer is typed, or the key after an error is awaited, Ctrl-C arrives
// as a key (processed input off). Ctrl-C at other times, and Ctrl-Break,
// reach the control handler, which only marks a break; the console acts on
// it at its next wait or screen placement. When a handle is not a console
// (a script's input, output into a file) the plain way is taken.
#include "platform/console.h"

#include <windows.h>

#include "platform/console_line.h"
#include "platform/console_text.h"

namespace platform {

namespace {

using console_host::row_width;
using console_host::take_break;
using console_host::write_bytes;

BreakEnding break_ending = nullptr;
bool opened = false;
bool keyboard_is_console = false;
bool screen_is_console = false;
bool editing = false;
bool ending = false;

HANDLE keyboard = INVALID_HANDLE_VALUE;
HANDLE screen = INVALID_HANDLE_VALUE;
DWORD keyboard_mode = 0;  // as the program found it
DWORD quiet_mode = 0;
DWORD raw_mode = 0;

volatile LONG break_pending = 0;

BOOL WINAPI mark_break(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        InterlockedExchange(&break_pending, 1);
        return TRUE;
    }
    return FALSE;
}

CONSOLE_SCREEN_BUFFER_INFO screen_info() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen, &info);
    return info;
}

void set_mode(DWORD mode) {
    if (editing) SetConsoleMode(keyboard, mode);
}

void act_on_break() {
    if (break_pending && !ending) take_break();
}

// The next key pressed at the console, as line editing knows it.
KeyPress next_key() {
    for (;;) {
        if (WaitForSingleObject(keyboard, 100) != WAIT_OBJECT_0) {
            if (break_pending) return {Key::break_key};
            continue;
        }
        INPUT_RECORD record;
        DWORD got = 0;
        if (!ReadConsoleInputA(keyboard, &record, 1, &got) || got == 0) return {Key::break_key};
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        char byte = key.uChar.AsciiChar;
        switch (key.wVirtualKeyCode) {
        case VK_LEFT: return {Key::left};
        case VK_RIGHT: return {Key::right};
        case VK_HOME: return {Key::home};
        case VK_END: return {Key::end};
        case VK_DELETE: return {Key::erase};
        case VK_BACK: return {Key::backspace};
        case VK_RETURN: return {Key::enter};
        case VK_ESCAPE: return {Key::clear};
        default: break;
        }
        if (byte == 0x03) return {Key::break_key};
        if (static_cast<unsigned char>(byte) >= 0x20) return {Key::character, byte};
    }
}

// Draws the typed line at absolute positions counted from where it began;
// when the buffer scrolls under the line, the start row follows it.
class LineView : public LineScreen {
public:
    LineView() {
        CONSOLE_SCREEN_BUFFER_INFO info = screen_info();
        width_ = row_width();
        start_column_ = info.dwCursorPosition.X;
        start_row_ = info.dwCursorPosition.Y;
    }

    KeyPress next_key() override { return platform::next_key(); }

    void draw(const TypedLine& line, const Edit& edit) override {
        if (edit.changed) {
            go_to(edit.changed_from);
            std::string rest = line.text.substr(edit.changed_from);
            if (line.text.size() < edit.old_length) rest.append(edit.old_length - line.text.size(), ' ');
            write_bytes(rest);
            follow_scrolling(edit.changed_from + rest.size());
        }
        go_to(line.cursor);
    }

    void finish(const TypedLine& line) override {
        go_to(line.text.size());
        if ((start_column_ + line.text.size()) % width_ != 0 || line.text.empty()) write_bytes("\r\n");
    }

private:
    COORD position(std::size_t index) const {
        std::size_t offset = start_column_ + index;
        return COORD{static_cast<SHORT>(offset % width_), static_cast<SHORT>(start_row_ + offset / width_)};
    }

    void go_to(std::size_t index) { SetConsoleCursorPosition(screen, position(index)); }

    void follow_scrolling(std::size_t written_to) {
        COORD expected = position(written_to);
        COORD actual = screen_info().dwCursorPosition;
        if (actual.X == expected.X) start_row_ += actual.Y - expected.Y;
    }

    std::size_t width_;
    std::size_t start_column_;
    long start_row_;
};

std::string edit_line(std::size_t longest) {
    set_mode(raw_mode);
    TypedLine line;
    line.longest = longest;
    LineView view;
    std::string text = edit_typed_line(line, view);
    set_mode(quiet_mode);
    return text;
}

bool read_byte(char& byte) {
    DWORD got = 0;
    return ReadFile(keyboard, &byte, 1, &got, nullptr) && got == 1;
}

// True when a key press waits in the console's input; other events go.
bool key_waiting() {
    for (;;) {
        INPUT_RECORD record;
        DWORD got = 0;
        if (!PeekConsoleInputA(keyboard, &record, 1, &got) || got == 0) return false;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return true;
        ReadConsoleInputA(keyboard, &record, 1, &got);
    }
}

// True when a script's input has something to read, or has ended.
bool script_input_ready() {
    if (GetFileType(keyboard) != FILE_TYPE_PIPE) return true;
    DWORD available = 0;
    if (!PeekNamedPipe(keyboard, nullptr, 0, nullptr, &available, nullptr)) return true;
    return available > 0;
}

}  // namespace

namespace console_host {

void write_bytes(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(screen, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) return;
        bytes.remove_prefix(written);
    }
}

int row_width() {
    if (!screen_is_console) return 80;
    int width = screen_info().dwSize.X;
    return width > 0 ? width : 80;
}

const std::string_view row_end = "\r\n";

// The console moves the cursor to the next row itself when text fills its
// row; a row end after it would leave an empty row.
bool moved_to_next_row(std::string_view text) {
    return screen_is_console && !text.empty() && screen_info().dwCursorPosition.X == 0;
}

bool read_script_byte(char& byte) {
    if (!read_byte(byte)) return false;
    act_on_break();
    return true;
}

bool keyboard_echoes() { return keyboard_is_console; }

void take_break() {
    InterlockedExchange(&break_pending, 0);
    ending = true;
    set_mode(quiet_mode);
    if (break_ending) break_ending();
    close_console();
    ExitProcess(0);
}

}  // namespace console_host

void open_console(BreakEnding on_break) {
    break_ending = on_break;
    keyboard = GetStdHandle(STD_INPUT_HANDLE);
    screen = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD screen_mode = 0;
    keyboard_is_console = GetConsoleMode(keyboard, &keyboard_mode) != 0;
    screen_is_console = GetConsoleMode(screen, &screen_mode) != 0;
    editing = keyboard_is_console && screen_is_console;
    if (editing) {
        quiet_mode = (keyboard_mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
        raw_mode = quiet_mode & ~ENABLE_PROCESSED_INPUT;
        set_mode(quiet_mode);
    }
    SetConsoleCtrlHandler(mark_break, TRUE);
    opened = true;
}

void close_console() {
    if (!opened) return;
    opened = false;
    if (editing) SetConsoleMode(keyboard, keyboard_mode);
    SetConsoleCtrlHandler(mark_break, FALSE);
}

void clear_screen() {
    act_on_break();
    if (screen_is_console) {
        CONSOLE_SCREEN_BUFFER_INFO info = screen_info();
        SMALL_RECT window = info.srWindow;
        DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(window.Bottom - window.Top + 1);
        COORD top{0, window.Top};
        DWORD done = 0;
        FillConsoleOutputCharacterA(screen, ' ', cells, top, &done);
        FillConsoleOutputAttribute(screen, info.wAttributes, cells, top, &done);
        SetConsoleCursorPosition(screen, COORD{window.Left, window.Top});
    } else {
        begin_new_line();
    }
    console_cursor.to_row_start();
}

void set_foreground(int colour) {
    if (!screen_is_console) return;
    WORD attributes = screen_info().wAttributes;
    SetConsoleTextAttribute(screen, static_cast<WORD>((attributes & 0xFFF0) | (colour & 0x0F)));
}

void place_cursor(int row, int column_wanted) {
    act_on_break();
    if (screen_is_console) {
        SMALL_RECT window = screen_info().srWindow;
        SetConsoleCursorPosition(screen, COORD{static_cast<SHORT>(window.Left + column_wanted - 1),
                                               static_cast<SHORT>(window.Top + row - 1)});
    }
    console_cursor.to_column(column_wanted - 1);
}

std::string read_typed_line(std::size_t longest) {
    act_on_break();
    return editing ? edit_line(longest) : plain_line(longest);
}

void wait_for_key_or_seconds(int seconds) {
    act_on_break();
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    for (;;) {
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) break;
        DWORD slice = static_cast<DWORD>(deadline - now < 50 ? deadline - now : 50);
        if (keyboard_is_console) {
            if (WaitForSingleObject(keyboard, slice) == WAIT_OBJECT_0 && key_waiting()) break;
        } else {
            if (script_input_ready()) break;
            Sleep(slice);
        }
        act_on_break();
    }
    act_on_break();
}

void wait_for_any_key() {
    if (editing) {
        set_mode(raw_mode);
        for (;;) {
            INPUT_RECORD record;
            DWORD got = 0;
            if (!ReadConsoleInputA(keyboard, &record, 1, &got) || got == 0) break;
            if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
        }
        set_mode(quiet_mode);
        return;
    }
    char byte;
    read_byte(byte);
}

void lend_console() {
    if (editing) SetConsoleMode(keyboard, keyboard_mode);
    console_cursor.known = false;
}

void take_console_back() {
    set_mode(quiet_mode);
    act_on_break();
}

}  // namespace platform
