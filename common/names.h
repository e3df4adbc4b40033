// File names built at run time: the one name that a stage joins together.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "common/text_file.h"

/// Room for a name joined from two whole lines and a few more bytes.
struct FileName {
    char text[2 * longest_line + 16];
};

/// Joins `parts` with nothing between them into `name`, as a name for the
/// file system, and returns it.
const char* join_name(FileName& name, std::initializer_list<std::string_view> parts);

/// True when `name` names one file in a directory and nothing else: not
/// empty, not "." or "..", and without "\", "/" or ":".
bool is_plain_file_name(std::string_view name);
