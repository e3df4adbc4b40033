// The time of day, read from the host's clock.
#pragma once

namespace platform {

/// The local time of day as a DOS clock gives it.
struct TimeOfDay {
    int hours;       ///< 0 to 23
    int minutes;     ///< 0 to 59
    int seconds;     ///< 0 to 59
    int hundredths;  ///< 0 to 99
};

/// Reads the local time of day once.
TimeOfDay time_of_day();

}  // namespace platform
