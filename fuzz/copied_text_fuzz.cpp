// The node runner's copied text against line read itself: for any message
// file, fed to it in blocks of random sizes, it must be byte for byte what
// the message copy stage appends (each line read gives, then CR LF), for
// every message whose lines line read can hold.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/memory_file_system.h"
#include "noderunner/copied_text.h"
#include "tests/support/trapped.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::uint32_t seed = in.ConsumeIntegral<std::uint8_t>();
    const std::string file = in.ConsumeRemainingBytesAsString();

    fuzzing::reset_memory_files(0);
    fuzzing::memory_files().files["input.msg"] = file;
    std::string appended;
    Trapped trapped = run_trapped([&] {
        TextInput& input = open_for_reading("input.msg");
        for (;;) appended.append(read_line(input)).append("\r\n");
    });
    if (trapped.cause != std::string(end_of_text)) return 0;  // a line too long: the stage stops short

    node::CopiedText copied;
    std::string got;
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t at = 0; at < file.size() && !copied.ended();) {
        state = state * 1103515245u + 12345u;
        const std::size_t count = std::min<std::size_t>(1 + (state >> 16) % 7, file.size() - at);
        copied.feed(file.data() + at, count, got);
        at += count;
    }
    copied.finish(got);
    if (got != appended) std::abort();
    return 0;
}
