// Runs shared file operations inside a fuzz target: a failure, which would
// end a program, comes back as an exception with its cause, and every file
// is closed afterwards, so that the next input starts with none open.
#pragma once

#include <string>

#include "common/text_file.h"
#include "common/trap.h"

namespace fuzzing {

struct Trapped {
    std::string cause;
};

/// Runs `steps`; the cause of the failure that ended them, or "" when none.
template <typename Steps>
std::string run_trapped(Steps steps) {
    set_failure_ending([](const Failure& failure) { throw Trapped{failure.cause}; });
    std::string cause;
    try {
        steps();
    } catch (const Trapped& failure) {
        cause = failure.cause;
    }
    close_all_files();
    return cause;
}

}  // namespace fuzzing
