// Production programs read the host's own clock.
#include "platform/clock.h"

namespace platform {

TimeOfDay time_of_day() { return host_time_of_day(); }

}  // namespace platform
