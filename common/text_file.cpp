// The shared file operations and their byte rules (text_file.h).
//
// Every open file has a slot of its own here, so that the end of program can
// close them all from wherever a failure strikes. A program holds at most
// four files open at once.
#include "common/text_file.h"

#include <cstring>

#include "common/trap.h"
#include "platform/process.h"

namespace {

constexpr int most_open_files = 4;

TextInput inputs[most_open_files];
TextOutput outputs[most_open_files];
int inputs_open = 0;
int outputs_open = 0;

platform::FileSystem& files() { return platform::file_system(); }

void check(platform::FileError error, const char* name) {
    if (error != platform::FileError::none) fail(name, error);
}

constexpr unsigned char nul = 0x00;
constexpr unsigned char lf = 0x0A;
constexpr unsigned char cr = 0x0D;

// The bytes that line read must look at; every other byte just joins the line.
bool is_special(unsigned char byte) { return byte == cr || byte == lf || byte == nul || byte == ctrl_z; }

const unsigned char* find_special(const unsigned char* from, const unsigned char* end) {
    while (from < end && !is_special(*from)) ++from;
    return from;
}

void add_to_line(TextInput& input, const unsigned char* bytes, std::size_t count) {
    if (input.length + count > longest_line) fail(input.name, "line too long");
    std::memcpy(input.line + input.length, bytes, count);
    input.length += count;
}

// Refills the block; false at the end of the file.
bool refill(TextInput& input) {
    std::size_t got = 0;
    check(files().read(input.handle, input.block, block_size, got), input.name);
    input.next = 0;
    input.filled = got;
    return got > 0;
}

// Sends `count` bytes of the block to the file. What does not arrive is lost
// with the rest of the block; the file is not written again.
void write_block(TextOutput& output, std::size_t count) {
    std::size_t written = 0;
    platform::FileError error = files().write(output.handle, output.block, count, written);
    output.used = 0;
    if (error != platform::FileError::none) {
        output.broken = true;
        fail(output.name, error);
    }
}

void put(TextOutput& output, const char* bytes, std::size_t count) {
    while (count > 0) {
        std::size_t room = block_size - output.used;
        std::size_t part = count < room ? count : room;
        std::memcpy(output.block + output.used, bytes, part);
        output.used += part;
        bytes += part;
        count -= part;
        if (output.used == block_size) write_block(output, block_size);
    }
}

}  // namespace

std::size_t appending_offset_in_tail(const unsigned char* tail, std::size_t length) {
    const void* found = std::memchr(tail, ctrl_z, length);
    return found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - tail) : length;
}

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

TextOutput& open_for_appending(const char* name) {
    if (outputs_open == most_open_files) fail(name, platform::FileError::no_handles);
    TextOutput& output = outputs[outputs_open];
    platform::FileHandle handle = platform::no_file;
    check(files().open_for_update(name, handle), name);
    output.name = name;
    output.handle = handle;
    output.used = 0;
    output.broken = false;
    output.cut_at_first_write = false;
    output.appending_position = 0;
    ++outputs_open;  // from here on the end of program closes it

    std::uint64_t size = 0;
    check(files().seek_to_end(handle, size), name);
    if (size == 0) return output;
    std::size_t tail_length = size < 128 ? static_cast<std::size_t>(size) : 128;
    unsigned char tail[128];
    check(files().seek(handle, size - tail_length), name);
    std::size_t got = 0, total = 0;
    do {
        check(files().read(handle, tail + total, tail_length - total, got), name);
        total += got;
    } while (got > 0 && total < tail_length);
    std::size_t offset = appending_offset_in_tail(tail, total);
    output.appending_position = size - tail_length + offset;
    if (output.appending_position != size) {
        check(files().seek(handle, output.appending_position), name);
        output.cut_at_first_write = true;
    }
    return output;
}

std::string_view read_line(TextInput& input) {
    input.length = 0;
    bool started = false;   // a byte of the text belongs to this line
    bool after_lf = false;  // the last byte of the line is an LF of its own
    for (;;) {
        if (input.next == input.filled) {
            if (input.text_ended || !refill(input)) {
                input.text_ended = true;
                if (!started) fail(input.name, "end of text");
                return {input.line, input.length};
            }
        }
        const unsigned char* here = input.block + input.next;
        const unsigned char* end = input.block + input.filled;
        const unsigned char* special = find_special(here, end);
        if (special != here) {
            add_to_line(input, here, static_cast<std::size_t>(special - here));
            started = true;
            after_lf = false;
            input.lf_may_follow_cr = false;
        }
        input.next = static_cast<std::size_t>(special - input.block);
        if (special == end) continue;
        ++input.next;
        switch (*special) {
        case nul:
            break;
        case ctrl_z:
            input.text_ended = true;
            input.next = input.filled;
            if (!started) fail(input.name, "end of text");
            return {input.line, input.length};
        case lf:
            if (input.lf_may_follow_cr) {
                input.lf_may_follow_cr = false;
                break;
            }
            add_to_line(input, special, 1);
            started = true;
            after_lf = true;
            break;
        case cr:
            input.lf_may_follow_cr = false;
            if (after_lf) {
                add_to_line(input, special, 1);
                after_lf = false;
                break;
            }
            input.lf_may_follow_cr = true;
            return {input.line, input.length};
        }
    }
}

void write_line(TextOutput& output, std::string_view line) { write_line(output, line, {}); }

void write_line(TextOutput& output, std::string_view first, std::string_view second) {
    // Bytes that stood after the Ctrl-Z would otherwise follow the new text.
    if (output.cut_at_first_write) {
        check(files().truncate(output.handle, output.appending_position), output.name);
        output.cut_at_first_write = false;
    }
    put(output, first.data(), first.size());
    put(output, second.data(), second.size());
    put(output, "\r\n", 2);
}

void close_all_files() {
    // Each file is taken off the list before it is worked on, so that a
    // failure in here cannot come back to the same file.
    while (outputs_open > 0) {
        TextOutput& output = outputs[--outputs_open];
        platform::FileError error = platform::FileError::none;
        if (!output.broken && output.used > 0) {
            std::size_t written = 0;
            error = files().write(output.handle, output.block, output.used, written);
            output.used = 0;
        }
        platform::FileError closed = files().close(output.handle);
        if (error == platform::FileError::none) error = closed;
        if (error != platform::FileError::none) {
            const char* cause = platform::describe(error);
            platform::write_to_standard_output("Error writing ", 14);
            platform::write_to_standard_output(output.name, std::strlen(output.name));
            platform::write_to_standard_output(": ", 2);
            platform::write_to_standard_output(cause, std::strlen(cause));
            platform::write_to_standard_output("\r\n", 2);
        }
    }
    while (inputs_open > 0) files().close(inputs[--inputs_open].handle);
}
