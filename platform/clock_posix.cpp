// The time of day on POSIX hosts: the local wall clock.
#include "platform/clock.h"

#include <time.h>

namespace platform {

TimeOfDay host_time_of_day() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
}

}  // namespace platform
