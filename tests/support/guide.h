// The sysop's guide, docs/sysop-guide.md: the document whose set-ups the
// tests run. They read its command lines and code blocks from it, section
// by section, so that the guide cannot drift from what is tested.
#pragma once

#include <string>
#include <vector>

namespace guide {

/// The guide's path in the source tree.
std::string path();

/// The section under `heading` (a line such as "## Sysop tools"), up to the
/// next heading of that level; empty when the guide has no such heading.
std::string section(const std::string& heading);

/// The code blocks of a text, each without its fences.
std::vector<std::string> code_blocks(const std::string& text);

}  // namespace guide
