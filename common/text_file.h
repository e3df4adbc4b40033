// The shared file operations of every program: opening for reading, opening
// for appending, line read and line write, with the byte rules of the
// system's CR LF text files. Each operation either does its job or hands the
// failure to the program's failure ending (trap.h); none returns an error.
//
// What a line is, for line read:
// - The text ends at the first Ctrl-Z, or at the end of the file; nothing
//   after a Ctrl-Z is ever read.
// - NUL bytes are dropped wherever they stand: they neither join nor end a line.
// - A CR ends the line, and an LF right after it goes with it (CR LF), even
//   when the LF comes only with the next read or the next line read.
// - An LF that no CR takes is a byte of the line, so bare LF line ends make
//   one long line; a CR right after such an LF is a byte of the line as well,
//   and the next CR ends the line.
// - The end of the text ends a last line that has no line end; a line read
//   with no byte of the text left fails ("end of text").
// - A line is held whole up to 32,767 bytes; a longer one fails ("line too long").
// Line write adds CR LF after every line and changes no byte of it.
//
// text_file_read.cpp holds opening for reading and line read, with the block
// scan of text_file_scan.h; text_file_write.cpp opening for appending, line
// write and the end of every open file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file.h"

/// The longest line that line read holds whole; a longer one is a failure.
constexpr std::size_t longest_line = 32767;

/// Every file goes through a buffer of this many bytes.
constexpr std::size_t block_size = 512;

/// The byte that ends a file's text.
constexpr unsigned char ctrl_z = 0x1A;

/// Opening for appending looks for a Ctrl-Z in this many last bytes of a file.
constexpr std::size_t appending_tail = 128;

/// The causes of line read's own failures: reading past the end of the text,
/// which ends a copying stage normally, and a line longer than it holds.
constexpr const char* end_of_text = "end of text";
constexpr const char* line_too_long = "line too long";

/// A file opened for reading, with the line being read.
struct TextInput {
    const char* name;
    platform::FileHandle handle;
    unsigned char block[block_size];
    std::size_t next;       ///< first unread byte of `block`
    std::size_t filled;     ///< bytes held in `block`
    bool text_ended;        ///< a Ctrl-Z or the end of the file has been met
    bool lf_may_follow_cr;  ///< the last line ended with a CR: an LF next is its partner
    std::size_t length;
    char line[longest_line];
};

/// A file opened for appending, with its output buffer.
struct TextOutput {
    const char* name;
    platform::FileHandle handle;
    std::uint64_t appending_position;
    bool cut_at_first_write;  ///< bytes after a Ctrl-Z wait to be dropped by the first line
    bool broken;              ///< a write failed: what the buffer held is lost
    std::size_t used;
    unsigned char block[block_size];
};

/// Opens an existing file for reading, at its first byte.
TextInput& open_for_reading(const char* name);

/// Opens a file for appending, creating it with no bytes when absent, at
/// the appending position: the first Ctrl-Z within the last `appending_tail`
/// bytes, or the end of the file. The first line write drops whatever stood
/// from that Ctrl-Z on.
TextOutput& open_for_appending(const char* name);

/// The next text line, without its line end, by the rules at the top of this
/// file. The view stays valid until the next line read from the same file.
std::string_view read_line(TextInput& input);

/// Appends the line's bytes as they are, then CR LF.
void write_line(TextOutput& output, std::string_view line);

/// Appends one line made of `first` directly followed by `second`, then CR LF.
void write_line(TextOutput& output, std::string_view first, std::string_view second);

/// Writes out every open file's buffer now, without closing it; a write that
/// does not complete is a failure like any other.
void write_out_all_files();

/// Writes out every open file's buffer and closes every open file. A buffer
/// that cannot be written out gets one line on standard output naming the
/// file and the cause; the other files are still closed.
void close_all_files();

/// Where the appending position lies in the last bytes of a file: the offset
/// of the first Ctrl-Z in `tail`, or its length when it holds none.
std::size_t appending_offset_in_tail(const unsigned char* tail, std::size_t length);
