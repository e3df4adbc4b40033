// Whether two open files of a program are one and the same file, however
// they were named: a stage never reads the file that it appends to.
#pragma once

#include "common/text_file.h"

/// True when `input` is the very file that `output` appends to. When only
/// one of them can tell which file it is, they are two files; when neither
/// can, that is a failure.
bool is_same_file(const TextOutput& output, const TextInput& input);
