// Line read and opening for reading (text_file.h): the line rules, applied
// to a block at a time.
//
// Every file opened for reading has a slot of its own here, so that the end
// of program can close them all from wherever a failure strikes.
#include <cstring>

#include "common/text_file.h"
#include "common/text_file_parts.h"
#include "common/text_file_scan.h"

using namespace text_file_parts;

namespace {

TextInput inputs[most_open_files];
int inputs_open = 0;

void add_to_line(TextInput& input, const unsigned char* bytes, std::size_t count) {
    if (input.length + count > longest_line) fail(input.name, line_too_long);
    std::memcpy(input.line + input.length, bytes, count);
    input.length += count;
}

// Copies the bytes of the line that still wait in the block, from `*span` up
// to `stop`, into the line.
void take_span(TextInput& input, const unsigned char*& span, const unsigned char* stop) {
    if (span == nullptr) return;
    add_to_line(input, span, static_cast<std::size_t>(stop - span));
    span = nullptr;
}

// The finished line. A line that lies whole in the block, as most do, is
// handed out where it stands there, without being copied.
std::string_view finished_line(TextInput& input, const unsigned char* span, const unsigned char* stop) {
    if (span != nullptr && input.length == 0)
        return {reinterpret_cast<const char*>(span), static_cast<std::size_t>(stop - span)};
    take_span(input, span, stop);
    return {input.line, input.length};
}

// Refills the block; false at the end of the file.
bool refill(TextInput& input) {
    std::size_t got = 0;
    check(files().read(input.handle, input.block, block_size, got), input.name);
    input.next = 0;
    input.filled = got;
    return got > 0;
}

// Line read byte rule by byte rule, for every line that is not a usual one.
// `known_special` is what find_special already gave for the bytes from the
// input's position on, or null.
[[gnu::noinline]] std::string_view read_line_in_pieces(TextInput& input, const unsigned char* known_special) {
    input.length = 0;
    bool started = false;   // a byte of the text belongs to this line
    bool after_lf = false;  // the last byte of the line is an LF of its own
    // The line's bytes that are not copied yet stand in the block from `span`
    // up to the byte being looked at; they are copied only when the line
    // cannot be handed out from the block: at a dropped NUL or the block's end.
    const unsigned char* span = nullptr;
    for (;;) {
        if (input.next == input.filled) {
            known_special = nullptr;
            take_span(input, span, input.block + input.filled);
            if (input.text_ended || !refill(input)) {
                input.text_ended = true;
                if (!started) fail(input.name, end_of_text);
                return {input.line, input.length};
            }
        }
        const unsigned char* here = input.block + input.next;
        const unsigned char* end = input.block + input.filled;
        const unsigned char* special = known_special ? known_special : find_special(input.block, here, end);
        known_special = nullptr;
        if (special != here) {
            if (span == nullptr) span = here;
            started = true;
            after_lf = false;
            input.lf_may_follow_cr = false;
        }
        input.next = static_cast<std::size_t>(special - input.block);
        if (special == end) continue;
        ++input.next;
        switch (*special) {
        case nul:
            take_span(input, span, special);
            break;
        case ctrl_z: {
            std::string_view line = finished_line(input, span, special);
            input.text_ended = true;
            input.next = input.filled;
            if (!started) fail(input.name, end_of_text);
            return line;
        }
        case lf:
            if (input.lf_may_follow_cr) {
                input.lf_may_follow_cr = false;
                take_span(input, span, special);
                break;
            }
            if (span == nullptr) span = special;
            started = true;
            after_lf = true;
            break;
        case cr:
            input.lf_may_follow_cr = false;
            if (after_lf) {
                if (span == nullptr) span = special;
                after_lf = false;
                break;
            }
            input.lf_may_follow_cr = true;
            return finished_line(input, span, special);
        }
    }
}

}  // namespace

TextInput& open_for_reading(const char* name) {
    if (inputs_open == most_open_files) fail(name, platform::FileError::no_handles);
    TextInput& input = inputs[inputs_open];
    platform::FileHandle handle = platform::no_file;
    check(files().open_for_reading(name, handle), name);
    input.name = name;
    input.handle = handle;
    input.next = input.filled = 0;
    input.text_ended = false;
    input.lf_may_follow_cr = false;
    input.length = 0;
    ++inputs_open;
    return input;
}

std::string_view read_line(TextInput& input) {
    // The usual line: ordinary bytes ended by a CR, whole in the block,
    // perhaps after the LF that went with the CR of the line before.
    const unsigned char* here = input.block + input.next;
    const unsigned char* end = input.block + input.filled;
    if (input.lf_may_follow_cr && here < end && *here == lf) ++here;
    const unsigned char* special = find_special(input.block, here, end);
    if (special < end && *special == cr) {
        input.lf_may_follow_cr = true;
        input.next = static_cast<std::size_t>(special + 1 - input.block);
        return {reinterpret_cast<const char*>(here), static_cast<std::size_t>(special - here)};
    }
    if (here != input.block + input.next) {
        // The LF that went with the last line's CR is taken, as line read
        // byte by byte would take it.
        input.lf_may_follow_cr = false;
        input.next = static_cast<std::size_t>(here - input.block);
    }
    return read_line_in_pieces(input, special);
}

void text_file_parts::close_all_inputs() {
    while (inputs_open > 0) files().close(inputs[--inputs_open].handle);
}
