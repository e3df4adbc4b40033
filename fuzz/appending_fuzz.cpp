// Opening for appending and line write against a model of the rules: the
// appending position (the first Ctrl-Z within the last 128 bytes, or the
// end), the lines each followed by CR LF, and the bytes going out in blocks
// of 512. From the input's end: a seed for the read sizes, whether the file
// is missing, how many lines (0 to 7), the file's length and each line's;
// from its start the file's bytes, then the lines'.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/memory_file_system.h"
#include "tests/support/trapped.h"

namespace {

std::size_t model_position(const std::string& file) {
    std::size_t tail = file.size() > 128 ? file.size() - 128 : 0;
    for (std::size_t i = tail; i < file.size(); ++i)
        if (file[i] == '\x1a') return i;
    return file.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::uint32_t seed = in.ConsumeIntegral<std::uint8_t>();
    const bool missing = in.ConsumeBool();
    const int line_count = in.ConsumeIntegralInRange(0, 7);
    std::optional<std::string> file;
    if (!missing) file = in.ConsumeBytesAsString(in.ConsumeIntegral<std::uint16_t>());
    std::vector<std::string> lines;
    for (int i = 0; i < line_count; ++i) lines.push_back(in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 2047)));

    // The search in the last bytes on its own.
    if (file) {
        std::size_t tail = file->size() > 128 ? file->size() - 128 : 0;
        std::size_t found = appending_offset_in_tail(reinterpret_cast<const unsigned char*>(file->data()) + tail,
                                                     file->size() - tail);
        if (tail + found != model_position(*file)) std::abort();
    }

    // The whole opening, the line writes and the end.
    fuzzing::reset_memory_files(seed * 2654435761u);
    if (file) fuzzing::memory_files().files["i.msg"] = *file;
    Trapped trapped = run_trapped([&] {
        TextOutput& output = open_for_appending("i.msg");
        for (const std::string& line : lines) write_line(output, line);
    });
    if (!trapped.cause.empty()) std::abort();

    std::string old = file.value_or("");
    std::string appended;
    for (const std::string& line : lines) appended += line + "\r\n";
    std::string expected = lines.empty() ? old : old.substr(0, model_position(old)) + appended;
    const auto& result = fuzzing::memory_files();
    if (result.files.at("i.msg") != expected) std::abort();
    std::size_t written = 0;
    for (std::size_t i = 0; i < result.write_sizes.size(); ++i) {
        if (i + 1 < result.write_sizes.size() && result.write_sizes[i] != block_size) std::abort();
        written += result.write_sizes[i];
    }
    if (written != appended.size()) std::abort();
    return 0;
}
