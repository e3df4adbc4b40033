// The commands that the interpreter carries out itself: cd, copy, del, move,
// rename, mkdir, echo, pause, cls and rem, with their DOS aliases.
#pragma once

#include <string>

namespace doscmd {

/// What lasts from one line to the next.
struct Session {
    bool echo_on = true;   ///< batch lines are shown before they run
};

using Builtin = void (*)(Session& session, const std::string& rest);

/// When `line` starts with the name of a built-in command (any case), ended by
/// a blank, ".", "\" or "/" as DOS allows ("cd..", "echo."), gives that
/// command and the text after its name.
bool find_builtin(const std::string& line, Builtin& command, std::string& rest);

}  // namespace doscmd
