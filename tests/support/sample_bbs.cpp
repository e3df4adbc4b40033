// The sample BBS for the tests (sample_bbs.h).
#include "tests/support/sample_bbs.h"

#include <gtest/gtest.h>

#include "tests/support/stage_files.h"

namespace sample_bbs {

namespace {

// A constant, not a std::string: test files read samples while their own
// globals are made, which may come before this file's.
constexpr const char* source_dir = ORV_SOURCE_DIR;

}  // namespace

// Joins plain text without looking at the disk, so a wrong name first shows when the file is read.
std::string sample_path(const std::string& name) { return std::string(source_dir) + "/samples/" + name; }

std::string sample(const std::string& name) { return harness::read_file(sample_path(name)); }

// The flag --wine goes ahead of the caller's arguments, so it reaches the driver before any of
// them.
harness::RunResult run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(source_dir) + "/scripts/sample-bbs"};
    if (harness::testing_win32_build()) argv.push_back("--wine");
    argv.insert(argv.end(), args.begin(), args.end());
    harness::RunOptions options;
    options.timeout_seconds = 180;
    // This assignment replaces the whole list, so it has to come before the Wine entries are
    // added. The native programs' folder is passed for the Win32 build too.
    options.environment = {"ORV_BIN_DIR=" ORV_NATIVE_BIN_DIR};
    if (harness::testing_win32_build()) {
        std::vector<std::string> wine = harness::wine_environment();
        options.environment.insert(options.environment.end(), wine.begin(), wine.end());
        options.environment.push_back("ORV_WIN32_BIN_DIR=" + harness::win32_bin_dir());
    }
    return harness::run(argv, options);
}

// The set drops duplicates, so it can hold fewer than 250 entries, and the line ends are cut off.
// Each line read has to end in CR LF, as the next start is taken two bytes past the end found.
std::set<std::string> drawable_taglines() {
    std::set<std::string> lines;
    std::string text = sample("taglines.orv");
    std::size_t start = 0;
    for (int n = 0; n < 250 && start < text.size(); ++n) {
        std::size_t end = text.find("\r\n", start);
        lines.insert(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void expect_body_and_tagline(const std::string& message, const std::string& expected_body, const std::string& title) {
    using harness::visible;
    const std::string& header = stage_files::tagline_header();
    ASSERT_GE(message.size(), expected_body.size()) << title << ": " << visible(message);
    EXPECT_EQ(visible(message.substr(0, expected_body.size())), visible(expected_body)) << title;
    std::string block = message.substr(expected_body.size());
    if (block.empty()) return;
    ASSERT_EQ(block.substr(0, 2 + header.size()), "\r\n" + header) << title << ": " << visible(block);
    // The header comparison above has passed, so the block holds at least two bytes here.
    ASSERT_EQ(block.substr(block.size() - 2), "\r\n") << title;
    // The four bytes are the two line ends: CR LF, header, "Hi" and CR LF make the header's size
    // plus 6, and 6 - 4 leaves the 2 of "Hi".
    std::string tagline = block.substr(2 + header.size(), block.size() - 4 - header.size());
    EXPECT_EQ(drawable_taglines().count(tagline), 1u) << title << ": " << visible(tagline);
}

}  // namespace sample_bbs
