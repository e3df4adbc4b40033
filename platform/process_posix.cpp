// The program's own process on POSIX hosts.
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

namespace platform {

void turn_faults_into_errors() {
    // Past the file-size limit a write must fail, not kill the program.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
}

void write_to_standard_output(const char* bytes, std::size_t count) {
    while (count > 0) {
        ssize_t n = ::write(1, bytes, count);
        if (n <= 0) return;
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

void exit_process(int status) { _exit(status); }

}  // namespace platform
