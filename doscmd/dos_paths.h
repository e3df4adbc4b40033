// DOS names on a POSIX file system: the * and ? wildcards and the parts of a
// path. How a DOS name becomes a host path, "\" and letter case, is the
// system's own rule (platform/dos_path.h), so that the folder doscmd makes
// is the one that the stages read.
#pragma once

#include <string>
#include <vector>

namespace doscmd {

/// True when the last component of `path` holds * or ?.
bool has_wildcard(const std::string& path);

/// DOS wildcard match without regard to case, as the DOS name rule folds it. A pattern with a dot matches the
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
