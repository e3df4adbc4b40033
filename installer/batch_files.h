// The texts of the two batch files that the installer writes: the install
// script, which copies the system into the BBS's exec directory, and the
// wrapper, which the BBS runs in place of its editor.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

/// The lines of the install script for a BBS directory; the orvaux line
/// comes first only when the editor answer means no.
std::vector<std::string> install_script_lines(std::string_view bbs_directory, std::string_view editor_answer);

/// The eighteen lines of the wrapper; the same for every installation.
/// %1 is the caller's node directory with a trailing backslash, %9 the node.
extern const std::array<std::string_view, 18> wrapper_lines;
