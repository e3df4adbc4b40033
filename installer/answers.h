// Answer reading and the yes/no test: what a typed line answers and when an
// answer means no. Byte rules only; the asking itself is the frame's (frame.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// The longest line that the operator can type as an answer.
constexpr std::size_t longest_answer = 255;

/// The answer in a typed line: leading blanks skipped; then either the text
/// between a double quote and the next one (or the line's end), followed by
/// nothing but blanks, or the rest of the line without trailing blanks and
/// without a comma. Nothing when the line breaks these rules.
std::optional<std::string> answer_in(std::string_view typed);

/// True when the answer, with a to z made capitals, is exactly "N" or "NO".
bool means_no(std::string_view answer);

/// True when `answer` holds a control byte (0x00 to 0x1F, 0x7F) or one of
/// `special`: the command interpreter would read it as more than text.
bool is_misread_in_commands(std::string_view answer, std::string_view special);
