// A slow stage of the chain: NOT PART OF THE SYSTEM. The tests put it in the
// exec directory in place of orvpen1, a signature stage of another author
// that the wrapper runs when it is there, to have a chain that is surely
// still running when they kill the node runner. For SLOW_STAGE_SECONDS
// seconds (default 5) it appends one "." every 50 ms to the file that
// SLOW_STAGE_BEATS names, then "end"; each beat goes to disk at once, so the
// file tells whether it still runs and whether it ran to its end. Without
// SLOW_STAGE_BEATS it ends at once, so a copy left in place slows nothing.
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace {

void append(const char* file, const char* text) {
    if (FILE* beats = std::fopen(file, "ab")) {
        std::fputs(text, beats);
        std::fclose(beats);
    }
}

void wait_50_ms() {
#ifdef _WIN32
    Sleep(50);
#else
    const timespec pause{0, 50 * 1000 * 1000};
    nanosleep(&pause, nullptr);
#endif
}

}  // namespace

int main() {
    const char* beats = std::getenv("SLOW_STAGE_BEATS");
    if (beats == nullptr || *beats == '\0') return 0;
    const char* seconds_text = std::getenv("SLOW_STAGE_SECONDS");
    const int seconds = seconds_text ? std::atoi(seconds_text) : 5;
    for (int beat = 0; beat < seconds * 20; ++beat) {
        append(beats, ".");
        wait_50_ms();
    }
    append(beats, "end");
    return 0;
}
