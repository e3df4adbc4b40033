// The console as the interpreter uses it (console.h).
#include "doscmd/console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace doscmd {

void say(const std::string& text) {
    show(text);
    std::fputc('\n', stdout);
}

void show(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void flush_output() { std::fflush(stdout); }

static void read_one_byte() {
    char key;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
}

void wait_for_key() {
    flush_output();
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        read_one_byte();
        return;
    }
    // Ctrl-C is a key like any other here, so that the mode is always put back.
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    read_one_byte();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void clear_screen() {
    if (isatty(STDOUT_FILENO)) show("\x1b[2J\x1b[H");
}

}  // namespace doscmd
