// The time of day on Win32 hosts: the local wall clock.
#include "platform/clock.h"

#include <windows.h>

namespace platform {

TimeOfDay host_time_of_day() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

}  // namespace platform
