// The text of the install script that the installer writes, which copies
// the system into the BBS's exec directory. The other batch file it writes,
// the wrapper, is the chain's (common/chain.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The lines of the install script for a BBS directory; the orvaux line
/// comes first only when the editor answer means no.
std::vector<std::string> install_script_lines(std::string_view bbs_directory, std::string_view editor_answer);
