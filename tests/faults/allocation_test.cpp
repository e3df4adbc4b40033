// Running out of memory at each allocation of each stage in turn: a first
// run counts the allocations of the stage's fault build, then the N-th one
// fails, once or from then on. Every run must keep the stage's promises;
// a stage that allocates nothing must run as usual even when every
// allocation would fail.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/faults/stage_run.h"

namespace {

// The usual stage directory with old text in the work file.
const faults::Files usual = stage_files::with(stage_files::usual_stage_directory(), {{"i.msg", "Earlier text\r\n"}});

class FailEveryAllocation : public testing::TestWithParam<std::string> {};

TEST_P(FailEveryAllocation, KeepsThePromises) {
    const std::string program = GetParam();
    harness::TempDir root;
    faults::RunOutcome counted = faults::run_in_copy(root.path(), "fault_" + program, usual,
                                                     {"ORV_FAULTS=log=@LOG", "ORV_ALLOCATIONS=log=@ALLOCATIONS"});
    faults::RunOutcome real = faults::run_in_copy(root.path(), program, usual, {});
    ASSERT_EQ(counted.after, real.after);
    faults::Reference reference{program, usual, counted.after["i.msg"].substr(usual.at("i.msg")->size()),
                                counted.operations, counted.after};
    long runs = 0, violations = 0;
    for (unsigned long n = 1; n <= counted.allocations + 1; ++n) {
        for (const char* mode : {"once", "always"}) {
            faults::RunOutcome outcome = faults::run_in_copy(
                root.path(), "fault_" + program, usual,
                {"ORV_FAULTS=log=@LOG", "ORV_ALLOCATIONS=log=@ALLOCATIONS;fail=" + std::to_string(n) + ";mode=" + mode});
            ++runs;
            std::vector<std::string> broken = faults::broken_promises(reference, outcome, "", true);
            if (n > counted.allocations && outcome.after != reference.after)
                broken.push_back("differs from the run where no allocation failed");
            if (!broken.empty()) ++violations;
            for (const std::string& b : broken)
                ADD_FAILURE() << program << ", allocation " << n << " fails " << mode << ": " << b;
        }
    }
    std::printf("%s: %lu allocations, %ld runs, %ld violations\n", program.c_str(), counted.allocations, runs,
                violations);
}

INSTANTIATE_TEST_SUITE_P(Stages, FailEveryAllocation, testing::ValuesIn(stage_files::stage_programs()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
