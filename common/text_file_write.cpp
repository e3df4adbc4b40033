// Opening for appending, line write and the end of every open file
// (text_file.h): the appending position, and the bytes going out through a
// 512-byte buffer for each file.
//
// Every file opened for appending has a slot of its own here, so that the
// end of program can write out and close them all from wherever a failure
// strikes.
#include <cstring>

#include "common/text_file.h"
#include "common/text_file_parts.h"
#include "platform/process.h"

using namespace text_file_parts;

namespace {

TextOutput outputs[most_open_files];
int outputs_open = 0;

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

// Copies a few dozen bytes, the size of a usual line, without a library
// call: whole 16-byte pieces, and the last piece overlapping the one before.
void copy_bytes(unsigned char* to, const char* from, std::size_t count) {
    unsigned char piece[16];
    if (count >= 16) {
        for (std::size_t at = 0; at + 16 < count; at += 16) {
            std::memcpy(piece, from + at, 16);
            std::memcpy(to + at, piece, 16);
        }
        std::memcpy(piece, from + count - 16, 16);
        std::memcpy(to + count - 16, piece, 16);
    } else if (count >= 8) {
        std::memcpy(piece, from, 8);
        std::memcpy(piece + 8, from + count - 8, 8);
        std::memcpy(to, piece, 8);
        std::memcpy(to + count - 8, piece + 8, 8);
    } else {
        for (std::size_t at = 0; at < count; ++at) to[at] = static_cast<unsigned char>(from[at]);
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

// Puts the whole line and its CR LF into the block when they fit and leave
// the block not yet full, as the usual line does; false when they do not.
bool put_line_whole(TextOutput& output, std::string_view first, std::string_view second) {
    std::size_t total = first.size() + second.size() + 2;
    if (output.used + total >= block_size) return false;
    unsigned char* to = output.block + output.used;
    copy_bytes(to, first.data(), first.size());
    to += first.size();
    copy_bytes(to, second.data(), second.size());
    to += second.size();
    to[0] = cr;
    to[1] = lf;
    output.used += total;
    return true;
}

// Line write for the first line after a Ctrl-Z and for a line that fills
// the block.
[[gnu::noinline]] void write_line_in_pieces(TextOutput& output, std::string_view first, std::string_view second) {
    // Bytes that stood after the Ctrl-Z would otherwise follow the new text.
    if (output.cut_at_first_write) {
        check(files().truncate(output.handle, output.appending_position), output.name);
        output.cut_at_first_write = false;
    }
    if (put_line_whole(output, first, second)) return;
    put(output, first.data(), first.size());
    put(output, second.data(), second.size());
    put(output, "\r\n", 2);
}

}  // namespace

std::size_t appending_offset_in_tail(const unsigned char* tail, std::size_t length) {
    const void* found = std::memchr(tail, ctrl_z, length);
    return found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - tail) : length;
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
    std::size_t tail_length = size < appending_tail ? static_cast<std::size_t>(size) : appending_tail;
    unsigned char tail[appending_tail];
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

void write_line(TextOutput& output, std::string_view line) { write_line(output, line, {}); }

void write_line(TextOutput& output, std::string_view first, std::string_view second) {
    if (output.cut_at_first_write || !put_line_whole(output, first, second)) write_line_in_pieces(output, first, second);
}

void write_out_all_files() {
    for (int i = 0; i < outputs_open; ++i)
        if (!outputs[i].broken && outputs[i].used > 0) write_block(outputs[i], outputs[i].used);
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
    close_all_inputs();
}
