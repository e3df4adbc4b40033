// Line read against a reference model written from the byte rules alone,
// with the file delivered in reads of random small sizes. From the input's
// end come the seed of the read sizes and how many times (1 to 16) the rest
// is repeated to make the file, so that lines can pass the 32,767-byte limit.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/memory_file_system.h"
#include "tests/support/trapped.h"

namespace {

struct Lines {
    std::vector<std::string> lines;
    std::string failure;  ///< why the line read after the last one failed
};

// The rules: the text ends at the first Ctrl-Z; NUL bytes are not there at
// all; a CR ends a line and takes an LF right after it along; an LF that no
// CR takes is a byte of the line, and so is a CR right after such an LF; the
// end of the text ends a last line; nothing left is the end of the text.
Lines model(const std::string& file) {
    std::string text;
    for (char c : file) {
        if (c == '\x1a') break;
        if (c != '\0') text += c;
    }
    Lines result;
    std::size_t i = 0;
    while (i < text.size()) {
        std::string line;
        while (i < text.size()) {
            char c = text[i++];
            bool after_own_lf = !line.empty() && line.back() == '\n';
            if (c == '\r' && !after_own_lf) {
                if (i < text.size() && text[i] == '\n') ++i;
                break;
            }
            line += c;
        }
        if (line.size() > longest_line) {
            result.failure = "line too long";
            return result;
        }
        result.lines.push_back(line);
    }
    result.failure = "end of text";
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::uint32_t seed = in.ConsumeIntegral<std::uint8_t>();
    const int repeats = in.ConsumeIntegralInRange(1, 16);
    const std::string piece = in.ConsumeRemainingBytesAsString();
    std::string file;
    for (int i = 0; i < repeats; ++i) file += piece;

    fuzzing::reset_memory_files(seed * 2654435761u);  // 0: whole reads
    fuzzing::memory_files().files["input.msg"] = file;
    Lines got;
    Trapped trapped = run_trapped([&] {
        TextInput& input = open_for_reading("input.msg");
        for (;;) got.lines.emplace_back(read_line(input));
    });
    got.failure = trapped.cause;

    Lines expected = model(file);
    if (got.lines != expected.lines || got.failure != expected.failure) std::abort();
    return 0;
}
