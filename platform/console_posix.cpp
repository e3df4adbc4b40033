// The text console on POSIX hosts (console.h).
//
// On a terminal the screen is driven with ANSI/VT sequences, and the
// keyboard is kept in a quiet mode for the whole run: no echo, no waiting
// for a whole line, Ctrl-C still a signal. While an answer is typed, or the
// key after an error is awaited, the mode is raw as well (ISIG off), so that
// Ctrl-C arrives as the byte 0x03. The terminal's own mode comes back while
// another program uses the console and whenever the program ends.
// SIGINT, SIGTERM, SIGHUP and SIGQUIT only mark a break; the console acts on
// it at its next wait or screen placement, so files are never left half
// written by a signal handler.
//
// On a terminal whose locale is UTF-8 the bytes of one character are edited
// and counted on the screen as one character.
#include "platform/console.h"

#include <ctype.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/console_line.h"
#include "platform/console_text.h"
#include "platform/terminal.h"

namespace platform {

namespace {

using console_host::row_width;
using console_host::take_break;
using console_host::write_bytes;

constexpr int keyboard = 0;
constexpr int screen = 1;
constexpr int escape_wait_ms = 40;  // the rest of a key's escape sequence comes at once

BreakEnding break_ending = nullptr;
bool opened = false;
bool keyboard_is_terminal = false;
bool screen_is_terminal = false;
bool editing = false;  // both ends are a terminal: answers get line editing
bool ending = false;

termios terminal_mode;  // as the program found it
termios quiet_mode;
termios raw_mode;

constexpr int caught_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction old_actions[4];

volatile sig_atomic_t break_pending = 0;

void mark_break(int) { break_pending = 1; }

void set_mode(const termios& mode) {
    if (editing) tcsetattr(keyboard, TCSANOW, &mode);
}

void act_on_break() {
    if (break_pending && !ending) take_break();
}

// One byte from the keyboard; false at the end of the input. A signal
// that marks a break ends the wait when `break_ends_wait` is set.
bool read_byte(char& byte, bool break_ends_wait) {
    for (;;) {
        ssize_t n = ::read(keyboard, &byte, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) {
            if (break_pending && break_ends_wait) take_break();
            continue;
        }
        return false;
    }
}

// True when a byte is waiting within `ms` milliseconds (or the input ended).
bool byte_waiting(int ms) {
    pollfd wanted{keyboard, POLLIN, 0};
    return poll(&wanted, 1, ms) > 0;
}

KeyPress escape_sequence() {
    char byte;
    if (!byte_waiting(escape_wait_ms) || !read_byte(byte, true)) return {Key::clear};
    if (byte != '[' && byte != 'O') return {Key::ignored};
    std::string body;
    char last = 0;
    while (byte_waiting(escape_wait_ms) && read_byte(last, true)) {
        if (last >= 0x40 && last <= 0x7e) break;
        body += last;
        last = 0;
    }
    switch (last) {
    case 'D': return {Key::left};
    case 'C': return {Key::right};
    case 'H': return {Key::home};
    case 'F': return {Key::end};
    case '~':
        if (body == "1" || body == "7") return {Key::home};
        if (body == "4" || body == "8") return {Key::end};
        if (body == "3") return {Key::erase};
        return {Key::ignored};
    default: return {Key::ignored};
    }
}

KeyPress next_key() {
    char byte;
    if (!read_byte(byte, true)) return {Key::break_key};
    switch (byte) {
    case 0x03: return {Key::break_key};
    case '\r': case '\n': return {Key::enter};
    case 0x7f: case 0x08: return {Key::backspace};
    case 0x1b: return escape_sequence();
    default:
        if (static_cast<unsigned char>(byte) < 0x20) return {Key::ignored};
        return {Key::character, byte};
    }
}

// Draws the typed line with relative cursor moves, so that a line that
// wraps over several rows, or scrolls the screen, is still edited in place.
// The terminal cursor is never left in the pending-wrap state at a row's
// end: after text that ends there, a new line takes it to the next row.
// Places on the line are counted in screen columns from its start.
class LineView : public LineScreen {
public:
    explicit LineView(int start_column) : start_(start_column), width_(row_width()) {}

    KeyPress next_key() override { return platform::next_key(); }

    void draw(const TypedLine& line, const Edit& edit) override {
        if (edit.changed) {
            move_to(columns(line, edit.changed_from));
            std::string_view rest = std::string_view(line.text).substr(edit.changed_from);
            write_bytes(rest);
            std::size_t length = columns(line, line.text.size());
            shown_ = length;
            if (!rest.empty() && offset(shown_) % width_ == 0) write_bytes("\n");
            if (length < drawn_) write_bytes("\x1b[J");
            drawn_ = length;
        }
        move_to(columns(line, line.cursor));
    }

    void finish(const TypedLine& line) override {
        std::size_t length = columns(line, line.text.size());
        move_to(length);
        if (offset(length) % width_ != 0 || line.text.empty()) write_bytes("\n");
    }

private:
    std::size_t offset(std::size_t place) const { return start_ + place; }

    void move_to(std::size_t place) {
        if (place == shown_) return;
        long from_row = static_cast<long>(offset(shown_) / width_);
        long to_row = static_cast<long>(offset(place) / width_);
        std::size_t to_column = offset(place) % width_;
        std::string moves;
        if (to_row < from_row) moves += "\x1b[" + std::to_string(from_row - to_row) + "A";
        if (to_row > from_row) moves += "\x1b[" + std::to_string(to_row - from_row) + "B";
        moves += "\r";
        if (to_column > 0) moves += "\x1b[" + std::to_string(to_column) + "C";
        write_bytes(moves);
        shown_ = place;
    }

    std::size_t start_;
    std::size_t width_;
    std::size_t shown_ = 0;  // where the terminal cursor stands
    std::size_t drawn_ = 0;  // the columns the line takes on the screen
};

std::string edit_line(std::size_t longest) {
    set_mode(raw_mode);
    TypedLine line;
    line.longest = longest;
    line.utf8 = console_cursor.utf8;
    int width = row_width();
    LineView view(console_cursor.known && console_cursor.column < width ? console_cursor.column : 0);
    std::string text = edit_typed_line(line, view);
    set_mode(quiet_mode);
    return text;
}

}  // namespace

namespace console_host {

void write_bytes(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(screen, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

int row_width() {
    winsize size;
    if (screen_is_terminal && ioctl(screen, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

const std::string_view row_end = "\n";

// A terminal keeps the cursor at the end of a full row until the next byte.
bool moved_to_next_row(std::string_view) { return false; }

bool read_script_byte(char& byte) { return read_byte(byte, true); }

bool keyboard_echoes() { return keyboard_is_terminal; }

void take_break() {
    break_pending = 0;
    ending = true;
    if (editing) set_mode(quiet_mode);
    if (break_ending) break_ending();
    close_console();
    _exit(0);
}

}  // namespace console_host

void open_console(BreakEnding on_break) {
    break_ending = on_break;
    keyboard_is_terminal = isatty(keyboard) == 1;
    screen_is_terminal = isatty(screen) == 1;
    if (keyboard_is_terminal && tcgetattr(keyboard, &terminal_mode) != 0) keyboard_is_terminal = false;
    editing = keyboard_is_terminal && screen_is_terminal;
    console_cursor.utf8 = terminal_charset() == TerminalCharset::utf8;
    if (editing) {
        quiet_mode = terminal_mode;
        quiet_mode.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
        quiet_mode.c_lflag |= ISIG;
        quiet_mode.c_cc[VMIN] = 1;
        quiet_mode.c_cc[VTIME] = 0;
        quiet_mode.c_cc[VSUSP] = _POSIX_VDISABLE;  // a stopped program would keep the terminal raw
        raw_mode = quiet_mode;
        raw_mode.c_lflag &= ~ISIG;
        raw_mode.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR);
        set_mode(quiet_mode);
    }
    struct sigaction action {};
    action.sa_handler = mark_break;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a wait must see the break
    for (int i = 0; i < 4; ++i) sigaction(caught_signals[i], &action, &old_actions[i]);
    opened = true;
}

void close_console() {
    if (!opened) return;
    opened = false;
    if (editing) tcsetattr(keyboard, TCSANOW, &terminal_mode);
    for (int i = 0; i < 4; ++i) sigaction(caught_signals[i], &old_actions[i], nullptr);
}

void clear_screen() {
    act_on_break();
    if (screen_is_terminal) write_bytes("\x1b[H\x1b[2J");
    else begin_new_line();
    console_cursor.to_row_start();
}

void set_foreground(int colour) {
    // The text palette counts blue, green, cyan, red...; ANSI counts red, green, yellow, blue...
    static constexpr int ansi_of[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (!screen_is_terminal) return;
    int base = colour >= 8 ? 90 : 30;
    write_bytes("\x1b[" + std::to_string(base + ansi_of[colour & 7]) + "m");
}

void place_cursor(int row, int column_wanted) {
    act_on_break();
    if (screen_is_terminal) write_bytes("\x1b[" + std::to_string(row) + ";" + std::to_string(column_wanted) + "H");
    console_cursor.to_column(column_wanted - 1);
}

std::string read_typed_line(std::size_t longest) {
    act_on_break();
    return editing ? edit_line(longest) : plain_line(longest);
}

void wait_for_key_or_seconds(int seconds) {
    act_on_break();
    // A script's input counts as keys typed ahead: with a line waiting, or
    // with its end reached, the wait ends at once.
    pollfd wanted{keyboard, POLLIN, 0};
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    long total_ms = seconds * 1000L;
    for (;;) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long passed = (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
        if (passed >= total_ms) break;
        int ready = poll(&wanted, 1, static_cast<int>(total_ms - passed));
        if (ready < 0 && errno == EINTR) {
            act_on_break();
            continue;
        }
        break;
    }
    act_on_break();
}

void wait_for_any_key() {
    char byte;
    if (editing) set_mode(raw_mode);
    if (read_byte(byte, false) && byte == 0x1b) {
        while (byte_waiting(escape_wait_ms) && read_byte(byte, false)) {
        }
    }
    if (editing) set_mode(quiet_mode);
}

void lend_console() {
    if (editing) set_mode(terminal_mode);
    console_cursor.known = false;
}

void take_console_back() {
    if (editing) set_mode(quiet_mode);
    act_on_break();
}

}  // namespace platform
