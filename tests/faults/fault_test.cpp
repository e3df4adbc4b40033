// Every file operation of every stage made to fail in turn. A first run of
// a stage's fault build counts its operations; then the N-th one fails, for
// each N, once or from then on, with each kind of error a host gives, and
// every run must keep the stage's promises (stage_run.h). The same again
// with reads that deliver a few bytes at a time.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/faults/stage_run.h"
#include "tests/support/error_kinds.h"

using faults::Files;
using stage_files::numbered_lines;
using stage_files::with;

namespace {

const std::string Z(1, '\x1a');

struct Directory {
    const char* title;
    Files files;
};

// The usual stage directory with a tagline file and no work file.
const Files usual = with(stage_files::usual_stage_directory(),
                         {{"taglines.orv", stage_files::empty_taglines()}, {"i.msg", std::nullopt}});

const Directory directories[] = {
    {"usual", usual},
    {"old_text_and_ctrl_z",
     with(usual, {{"sigs/Bob.ans", "colour\r\nsig\r\n"},
                  {"sigs/Bob", "plain"},
                  {"input.msg", "Hello\r\n"},
                  {"i.msg", numbered_lines(20, "Earlier text") + Z}})},
    {"several_blocks",
     with(usual, {{"sigs/Bob.ans", numbered_lines(30, "A colour signature line")},
                  {"sigs/Bob", numbered_lines(40, "A plain signature line, somewhat longer")},
                  {"input.msg", numbered_lines(60, "Line of a message that spans several blocks")}})},
};

using error_kinds::Kind;
using error_kinds::kinds;

struct Tally {
    long programs_and_directories = 0;
    long operations = 0;
    long runs = 0;
    long violations = 0;
};
Tally tally;

// The tagline stage's clock, set so that it draws line 250: the search reads
// the whole tagline file, every operation of the stage takes place, and
// every run makes the same operations.
const std::string fixed_time = "ORV_TIME_OF_DAY=12:00:07.79";

// The program whose run the fault build's run must equal: the production
// program, or for the tagline stage its test build, which can be set to the
// same time of day.
std::string plain_build(const std::string& program) { return program == "orvmotto" ? "test_orvmotto" : program; }

// The fault build's run with nothing failing; it must do exactly what the
// program does.
faults::Reference reference_run(const harness::TempDir& root, const std::string& program, const Files& before,
                                const std::string& chunks) {
    faults::Reference reference{program, before, "", {}, {}};
    faults::RunOutcome real = faults::run_in_copy(root.path(), plain_build(program), before, {fixed_time});
    faults::RunOutcome fake =
        faults::run_in_copy(root.path(), "fault_" + program, before, {"ORV_FAULTS=log=@LOG" + chunks, fixed_time});
    EXPECT_EQ(real.result.status, 0);
    EXPECT_EQ(fake.result.status, 0);
    EXPECT_EQ(fake.result.out + fake.result.err, "");
    EXPECT_EQ(fake.after, real.after) << program << ": the fault build differs from the program";
    reference.operations = fake.operations;
    reference.after = fake.after;
    auto work = fake.after.find("i.msg");
    const auto& old = before.at("i.msg");
    std::string base = old ? faults::cut_at_appending_position(*old) : "";
    if (work != fake.after.end() && work->second != old.value_or("")) {
        EXPECT_EQ(work->second.compare(0, base.size(), base), 0);
        reference.appended = work->second.substr(base.size());
    }
    if (program == "orvmotto") {
        EXPECT_EQ(reference.appended, "\r\n" + stage_files::tagline_header() + "\r\n");
    }
    return reference;
}

struct Mode {
    const char* name;
    bool once;
};

void fail_each_operation(const std::string& program, const Directory& directory, const std::string& chunks,
                         const std::vector<Mode>& modes, const std::vector<Kind>& kinds_used) {
    harness::TempDir root;
    faults::Reference reference = reference_run(root, program, directory.files, chunks);
    ASSERT_FALSE(reference.operations.empty()) << program << ": the fault build logged no operation";
    const unsigned long count = reference.operations.size();
    long runs = 0, violations = 0;
    for (unsigned long n = 1; n <= count + 1; ++n) {
        for (const Mode& mode : modes) {
            for (const Kind& kind : kinds_used) {
                std::string settings = "ORV_FAULTS=fail=" + std::to_string(n) + ";mode=" + mode.name +
                                       ";kind=" + kind.name + ";log=@LOG" + chunks;
                faults::RunOutcome outcome = faults::run_in_copy(root.path(), "fault_" + program, directory.files,
                                                                 {settings, fixed_time});
                ++runs;
                std::vector<std::string> broken = faults::broken_promises(reference, outcome, kind.cause, mode.once);
                // The fault must have struck, unless N is past the last operation.
                bool struck = false;
                for (const faults::Operation& op : outcome.operations)
                    if (op.number == n && !op.ok()) struck = true;
                if (!struck && n <= outcome.operations.size()) broken.push_back("the fault did not strike");
                // Past the last operation nothing fails.
                if (n > count && outcome.operations.size() != count)
                    broken.push_back("made " + std::to_string(outcome.operations.size()) + " operations, not " +
                                     std::to_string(count));
                if (n > count && outcome.after != reference.after)
                    broken.push_back("differs from the run without a fault");
                if (!broken.empty()) {
                    ++violations;
                    std::string failed = n <= outcome.operations.size() ? outcome.operations[n - 1].call : "none";
                    for (const std::string& b : broken)
                        ADD_FAILURE() << program << " in " << directory.title << ", operation " << n << " (" << failed
                                      << ") fails " << mode.name << " with " << kind.name << chunks << ": " << b;
                }
            }
        }
    }
    std::printf("%s in %s%s: %lu operations, %ld runs, %ld violations\n", program.c_str(), directory.title,
                chunks.empty() ? "" : " (reads in small chunks)", count, runs, violations);
    tally.programs_and_directories += 1;
    tally.operations += static_cast<long>(count);
    tally.runs += runs;
    tally.violations += violations;
}

// The figures of a whole run of this executable.
class Totals : public testing::Environment {
public:
    void TearDown() override {
        std::printf("fault injection: %ld program runs over %ld operations of the stages (%ld stage and directory "
                    "pairs), %ld violations\n",
                    tally.runs, tally.operations, tally.programs_and_directories, tally.violations);
    }
};
const auto* const totals = testing::AddGlobalTestEnvironment(new Totals);

class FailEveryOperation : public testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(FailEveryOperation, KeepsThePromises) {
    auto [program, d] = GetParam();
    fail_each_operation(program, directories[d], "", {{"once", true}, {"always", false}},
                        std::vector<Kind>(std::begin(kinds), std::end(kinds)));
}

// Line read must find the same lines whatever sizes the reads come in; one
// kind of error is enough here, the kinds are tried above.
TEST_P(FailEveryOperation, KeepsThePromisesWithReadsInSmallChunks) {
    auto [program, d] = GetParam();
    fail_each_operation(program, directories[d], ";chunks=" + std::to_string(7 + d), {{"once", true}},
                        {kinds[3]});
}

std::string parameter_name(const testing::TestParamInfo<std::tuple<std::string, int>>& info) {
    return std::get<0>(info.param) + "_" + directories[std::get<1>(info.param)].title;
}

INSTANTIATE_TEST_SUITE_P(Stages, FailEveryOperation,
                         testing::Combine(testing::ValuesIn(stage_files::stage_programs()), testing::Range(0, 3)), parameter_name);

}  // namespace
