// The clock of the test builds (test_orvmotto, fault_orvmotto): the host's
// own, unless ORV_TIME_OF_DAY sets the time as HH:MM:SS.hh (12:00:00.00), so
// that a test knows which tagline line the stage draws. Only test builds
// link it, in place of clock_host.cpp; production programs read no
// environment variable.
#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"

namespace platform {

namespace {

// Two decimal digits at `text`, at most `limit`; -1 when they are not.
int two_digits(const char* text, int limit) {
    if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return -1;
    int value = (text[0] - '0') * 10 + (text[1] - '0');
    return value <= limit ? value : -1;
}

}  // namespace

TimeOfDay time_of_day() {
    const char* text = std::getenv("ORV_TIME_OF_DAY");
    if (!text) return host_time_of_day();
    TimeOfDay time{-1, -1, -1, -1};
    if (text[0] && text[1] && text[2] == ':' && text[3] && text[4] && text[5] == ':' && text[6] && text[7] &&
        text[8] == '.' && text[9] && text[10] && !text[11])
        time = {two_digits(text, 23), two_digits(text + 3, 59), two_digits(text + 6, 59), two_digits(text + 9, 99)};
    if (time.hours < 0 || time.minutes < 0 || time.seconds < 0 || time.hundredths < 0) {
        // A mistake in the test itself: fail loudly rather than draw by the real clock.
        std::fprintf(stderr, "ORV_TIME_OF_DAY=%s is not HH:MM:SS.hh\n", text);
        std::exit(2);
    }
    return time;
}

}  // namespace platform
