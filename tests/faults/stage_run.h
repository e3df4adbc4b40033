// Runs of a stage's fault build in a stage directory, and the promises that
// every run must keep whatever failed: exit status 0, nothing printed but
// the notice of a failed final write, every other file unchanged, and the
// work file holding its old bytes followed by a prefix of what the stage
// appends, cut only inside the block whose write failed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/stage_files.h"

namespace faults {

using stage_files::Files;

/// One line of the operation log that the fault builds write.
struct Operation {
    unsigned long number = 0;
    std::string call;      ///< open_for_reading, write, close ...
    long handle = -1;
    std::string name;      ///< for the opens
    unsigned long long first = 0, second = 0;  ///< e.g. bytes wanted and written
    std::string result;    ///< "ok" or the error's name
    bool ok() const { return result == "ok"; }
};

std::vector<Operation> read_log(const std::string& path);

/// What a stage does to a directory when nothing fails.
struct Reference {
    std::string program;
    Files before;
    std::string appended;        ///< the bytes the stage appends to the work file
    std::vector<Operation> operations;
    std::map<std::string, std::string> after;  ///< the directory afterwards
};

/// What one run left: its result, the files and its own operation log.
struct RunOutcome {
    harness::RunResult result;
    std::map<std::string, std::string> after;
    std::vector<Operation> operations;
    unsigned long allocations = 0;  ///< counted when ORV_ALLOCATIONS has log=@ALLOCATIONS
};

/// Lines in a file; 0 when it is missing.
unsigned long count_lines(const std::string& path);

/// Runs `program` (a name in the build's bin folder) in a fresh copy of
/// `before` under `root`, with extra environment entries; the fault build
/// logs its operations to a file beside the stage directory: "@LOG" in an
/// entry names that file, "@ALLOCATIONS" the allocation log.
RunOutcome run_in_copy(const std::string& root, const std::string& program, const Files& before,
                       std::vector<std::string> environment);

/// The broken promises of one run, as readable lines; empty when it kept them all.
std::vector<std::string> broken_promises(const Reference& reference, const RunOutcome& outcome,
                                         const std::string& notice_cause, bool once);

/// The work file's old bytes once the first line write has dropped what
/// stood from a Ctrl-Z within its last 128 bytes on.
std::string cut_at_appending_position(const std::string& old);

}  // namespace faults
