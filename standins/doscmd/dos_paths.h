// DOS names on a POSIX file system: "\" paths, names that match without
// regard to case, and the * and ? wildcards.
#pragma once

#include <string>
#include <vector>

namespace doscmd {

/// The host form of a DOS path: "\" becomes "/". A drive letter means
/// nothing on this host and stays part of the name ("C:\SBBS" is "C:/SBBS"),
/// exactly as the system's own programs take the names they are given, so
/// that a directory made here is the one that the stages look in.
std::string host_path(const std::string& dos);

/// `path` with every component that exists under another case replaced by the
/// name on disk; components that do not exist stay as given.
std::string resolve(const std::string& path);

/// True when the last component of `path` holds * or ?.
bool has_wildcard(const std::string& path);

/// DOS wildcard match without regard to case. A pattern with a dot matches the
/// name and the extension apart ("*.*" matches every name, also one without a
/// dot); a pattern without a dot matches the whole name.
bool wildcard_match(const std::string& pattern, const std::string& name);

/// Names of `dir` (not "." or "..") that match `pattern`, sorted.
std::vector<std::string> matching_names(const std::string& dir, const std::string& pattern);

/// A new name made from `name` by a DOS rename template such as "*.bak".
std::string apply_template(const std::string& templ, const std::string& name);

/// The directory part of `path` ("" for none, "/" for the root).
std::string dir_part(const std::string& path);

/// The last component of `path`.
std::string name_part(const std::string& path);

/// `dir` and `name` joined by one "/".
std::string join(const std::string& dir, const std::string& name);

bool is_directory(const std::string& path);
bool is_regular_file(const std::string& path);

}  // namespace doscmd
