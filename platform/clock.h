// The time of day, read from the host's clock. One interface; clock_posix.cpp
// and clock_win32.cpp read the host's clock, and test builds may put a clock
// of their own in front of it, as they do with the file system.
#pragma once

namespace platform {

/// The local time of day as a DOS clock gives it.
struct TimeOfDay {
    int hours;       ///< 0 to 23
    int minutes;     ///< 0 to 59
    int seconds;     ///< 0 to 59
    int hundredths;  ///< 0 to 99
};

/// The time of day that the program works with, read once: the host's
/// clock, or in test builds one that the test may set.
TimeOfDay time_of_day();

/// Reads the host's local time of day once.
TimeOfDay host_time_of_day();

}  // namespace platform
