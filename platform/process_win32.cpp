// The program's own process on Win32 hosts.
#include "platform/process.h"

#include <windows.h>

namespace platform {

void turn_faults_into_errors() {
    // A drive that is not ready must fail the call, never ask on the console.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

namespace {

volatile LONG stop_request = 0;

BOOL WINAPI keep_stop_request(DWORD) {
    InterlockedExchange(&stop_request, 1);
    return TRUE;
}

}  // namespace

void catch_stop_requests() { SetConsoleCtrlHandler(keep_stop_request, TRUE); }

void pass_stop_requests_to(long) {}

bool stop_requested() { return InterlockedCompareExchange(&stop_request, 0, 0) != 0; }

void write_to_standard_output(const char* bytes, std::size_t count) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    DWORD written;
    WriteFile(out, bytes, static_cast<DWORD>(count), &written, nullptr);
}

void exit_process(int status) { ExitProcess(static_cast<UINT>(status)); }

}  // namespace platform
