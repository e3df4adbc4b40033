// The sysop's guide, read by section (guide.h).
#include "tests/support/guide.h"

#include "tests/support/harness.h"

namespace guide {

std::string path() { return std::string(ORV_SOURCE_DIR) + "/docs/sysop-guide.md"; }

std::string section(const std::string& heading) {
    std::string text = harness::read_file(path());
    std::size_t start = text.find("\n" + heading + "\n");
    if (start == std::string::npos) return "";
    // For "## Sysop tools" the level is "## ", so a "### " heading stays inside the section. The
    // search for its end starts past the newline at start, or it would match the heading itself.
    std::string level = heading.substr(0, heading.find(' ') + 1);
    std::size_t end = text.find("\n" + level, start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<std::string> code_blocks(const std::string& text) {
    std::vector<std::string> blocks;
    for (std::size_t at = text.find("\n```\n"); at != std::string::npos;) {
        std::size_t close = text.find("\n```\n", at + 5);
        if (close == std::string::npos) break;
        // The length takes in the newline at close: with at 0 and close 7, three bytes are kept,
        // such as "ls" and its newline.
        blocks.push_back(text.substr(at + 5, close - at - 4));
        at = text.find("\n```\n", close + 5);
    }
    return blocks;
}

}  // namespace guide
