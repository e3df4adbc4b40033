// How a DOS name reaches the host's file system. The system names its files
// as DOS does: "\" between the parts of a path, letter case of no account.
// One rule for every program that opens, makes, deletes or renames a file by
// a DOS name; dos_path_posix.cpp and dos_path_win32.cpp implement it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// Room for a host path, its closing NUL included.
constexpr std::size_t host_path_room = 4096;

/// Writes the host form of the DOS name `dos` into `path` (`room` bytes with
/// the NUL); false when it does not fit.
///
/// On POSIX hosts "\" becomes "/", and each part of the path that does not
/// exist as spelt is looked up in its directory without regard to letter
/// case (the letters A to Z only): a name spelt exactly so wins, and one
/// name that differs only in case is taken. A part that matches no name, or
/// several that differ only in case, stays as given: nothing is found by it,
/// and a file made by it gets the spelling given. On Win32 the name goes to
/// the system as it is, which has this rule of its own.
bool host_path(const char* dos, char* path, std::size_t room);

/// host_path for a name held in a string; a name that does not fit comes
/// back with its separators changed only.
std::string host_path(std::string_view dos);

/// host_path in two steps, for a caller that tries the name as spelt first
/// and looks further only when that finds nothing, as the file layer does:
/// the separators alone (false when the name does not fit), and then the
/// letter-case lookup on that host path in place, which tells whether it
/// changed a part. On Win32 both leave the name as it is.
bool host_separators(const char* dos, char* path, std::size_t room);
bool look_past_case(char* path);

/// Only the separators of `dos` in host form ("\" to "/" on POSIX hosts),
/// nothing looked up: for words handed on to a program, which stay text.
std::string host_separators(std::string_view dos);

/// The letter case that the DOS names ignore: A to Z as a to z, every other
/// byte as it is.
constexpr char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// True when `a` and `b` are one DOS name, letter case aside.
bool same_in_any_case(std::string_view a, std::string_view b);

}  // namespace platform
