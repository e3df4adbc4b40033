// The console as the interpreter uses it: lines out, one key in, a clear screen.
#pragma once

#include <string>

namespace doscmd {

/// Prints `text` and a line end on standard output.
void say(const std::string& text);

/// Prints `text` without a line end.
void show(const std::string& text);

/// Writes out everything printed so far, before another program prints.
void flush_output();

/// Waits for one key: on a terminal one key in raw mode, otherwise one byte of
/// standard input; the end of input ends the wait too.
void wait_for_key();

/// Clears a terminal screen; prints nothing when output is not a terminal.
void clear_screen();

}  // namespace doscmd
