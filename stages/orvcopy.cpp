// orvcopy: appends the caller's message, line by line, to the work file.
// The message is opened first, so that without one no work file is made.
// Reading past the end of the message is the normal end, through the trap.
#include "common/chain.h"
#include "common/text_file.h"
#include "common/trap.h"

int main() {
    arm_error_trap();

    TextInput& message = open_for_reading(chain::message_file.data());
    TextOutput& work = open_for_appending(chain::work_file.data());

    for (;;) write_line(work, read_line(message));
}
