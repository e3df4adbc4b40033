// Runs shared file operations in a test or a fuzz target: a failure, which
// would end a program, comes back as an exception naming what failed, and
// every file is closed afterwards, so that the next steps start with none
// open.
#pragma once

#include <functional>
#include <string>

#include "common/text_file.h"
#include "common/trap.h"

struct Trapped {
    std::string what;
    std::string cause;
};

/// Runs `steps` with a failure ending that throws Trapped, then closes every
/// file the steps opened. Returns the failure, or an empty cause when none.
inline Trapped run_trapped(const std::function<void()>& steps) {
    set_failure_ending([](const Failure& failure) { throw Trapped{failure.what, failure.cause}; });
    Trapped result;
    try {
        steps();
    } catch (const Trapped& failure) {
        result = failure;
    }
    close_all_files();
    return result;
}
