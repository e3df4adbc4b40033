// File names built at run time: the one name that a stage joins together,
// and which user names may name a caller's signature file.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "common/text_file.h"

/// Room for a name joined from two whole lines and a few more bytes.
struct FileName {
    char text[2 * longest_line + 16];
};

/// The extension of the caller's colour signature, the file that orvpen2
/// appends; orvpen5's plain signature has none.
constexpr std::string_view colour_signature_extension = ".ans";

/// Joins `parts` with nothing between them into `name`, as a name for the
/// file system, and returns it.
const char* join_name(FileName& name, std::initializer_list<std::string_view> parts);

/// The characters that make a name a path on some host: "\", "/" and ":".
constexpr std::string_view path_characters = "\\/:";

/// True when `name` names one file in a directory and nothing else: not
/// empty, not "." or "..", and without any of `path_characters`.
bool is_plain_file_name(std::string_view name);

/// True when `user_name` may name the caller's own signature file with
/// `extension`: a plain file name, and for the signature without extension
/// not one that ends in the colour signature's extension in any letter case,
/// for that file is the colour signature of another caller.
bool may_name_signature(std::string_view user_name, std::string_view extension);
