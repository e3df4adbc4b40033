// Failure and the end of program. A stage arms the error trap as its first
// step: from then on every failure ends it at once, quietly, with exit
// status 0. The installer puts its own error ending in the trap's place.
#pragma once

#include "platform/file.h"

/// What failed, for an error ending that wants to say so.
struct Failure {
    const char* what;          ///< the file, or the thing, that failed
    const char* cause;         ///< a short reason
};

/// An ending for failures; it must not return.
using FailureEnding = void (*)(const Failure& failure);

/// Arms the quiet error trap of a stage. Arming it again changes nothing.
void arm_error_trap();

/// Puts `ending` in place of the quiet trap (the installer's error ending).
void set_failure_ending(FailureEnding ending);

/// Hands a failure to the armed ending. Never returns.
[[noreturn]] void fail(const char* what, const char* cause);
[[noreturn]] void fail(const char* what, platform::FileError error);

/// Closes every open file, writing out its buffer, and ends the process with
/// exit status 0. The last step on every path of every program.
[[noreturn]] void end_program();
