// The sample BBS of scripts/sample-bbs, for the tests that install the
// system on it and have callers write messages there: the driver run for
// the build under test, the sample files, and the check of a message that
// came back through the chain.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace sample_bbs {

/// The path of samples/`name` in the source tree, and its bytes.
std::string sample_path(const std::string& name);
std::string sample(const std::string& name);

/// Runs scripts/sample-bbs with `args` for the build under test: under Wine
/// with the Win32 build's programs when that is tested. The result is not
/// checked here.
harness::RunResult run(const std::vector<std::string>& args);

/// The first 250 lines of the sample tagline file, the only ones a draw can name.
std::set<std::string> drawable_taglines();

/// Checks that `message` is `expected_body` followed by one tagline block
/// with a drawable tagline, or by nothing (a draw of 0, one run in 500).
void expect_body_and_tagline(const std::string& message, const std::string& expected_body, const std::string& title);

}  // namespace sample_bbs
