// The program's own process on POSIX hosts.
#include "platform/process.h"

#include <signal.h>

#include <initializer_list>
#include <unistd.h>

namespace platform {

void turn_faults_into_errors() {
    // Past the file-size limit a write must fail, not kill the program.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
}

namespace {

volatile sig_atomic_t stop_signal = 0;
volatile sig_atomic_t waited_for = 0;

void keep_stop_request(int signal_number) {
    stop_signal = signal_number;
    // kill() may be called in a signal handler.
    if (waited_for > 0) kill(static_cast<pid_t>(waited_for), signal_number);
}

}  // namespace

void catch_stop_requests() {
    struct sigaction keep = {};
    keep.sa_handler = keep_stop_request;
    // Calls under way go on: the request is read between steps.
    keep.sa_flags = SA_RESTART;
    sigemptyset(&keep.sa_mask);
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(signal_number, &keep, nullptr);
}

bool stop_requested() { return stop_signal != 0; }

void pass_stop_requests_to(long process) {
    waited_for = static_cast<sig_atomic_t>(process);
    // A request that came just before the program started is its too.
    if (process > 0 && stop_signal != 0) kill(static_cast<pid_t>(process), stop_signal);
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
