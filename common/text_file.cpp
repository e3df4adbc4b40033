// The shared file operations and their byte rules (text_file.h).
//
// Every open file has a slot of its own here, so that the end of program can
// close them all from wherever a failure strikes. A program holds at most
// four files open at once.
#include "common/text_file.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// One bit for each of the 16 bytes at `at` that is one of the four.
unsigned special_bits(const unsigned char* at) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(cr))),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(lf)))),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(ctrl_z)))));
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// True when one of the 16 bytes at `at` is at most Ctrl-Z: one of the four,
// or another control byte such as the Ctrl-A of a colour code.
bool any_low_byte(const unsigned char* at) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(static_cast<char>(ctrl_z))), bytes);
    return _mm_movemask_epi8(low) != 0;
}
#endif

// The first byte from `from` on, before `end`, that line read must look at,
// or `end`. `start` is the first byte of the block: no load reaches before
// it or past `end`. Sixteen bytes at a time where the compiler offers SSE2.
[[gnu::always_inline]] inline const unsigned char* find_special(const unsigned char* start, const unsigned char* from, const unsigned char* end) {
#if defined(__SSE2__)
    if (end - from >= 16) {
        const unsigned char* last = end - 16;
        for (; from <= last; from += 16) {
            if (!any_low_byte(from)) continue;
            unsigned bits = special_bits(from);
            if (bits != 0) return from + __builtin_ctz(bits);
        }
    }
    if (from < end && end - start >= 16) {
        // The last few bytes: the block's last 16, without those before `from`.
        const unsigned char* last = end - 16;
        unsigned bits = special_bits(last) >> (from - last);
        return bits != 0 ? from + __builtin_ctz(bits) : end;
    }
#else
    (void)start;
#endif
    while (from < end && !is_special(*from)) ++from;
    return from;
}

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
    while (inputs_open > 0) files().close(inputs[--inputs_open].handle);
}
