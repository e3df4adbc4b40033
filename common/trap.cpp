// The error trap and the end of program.
#include "common/trap.h"

#include <new>

#include "common/text_file.h"
#include "platform/process.h"

namespace {

[[noreturn]] void end_quietly(const Failure&) { end_program(); }

FailureEnding armed_ending = end_quietly;

// How many failures are being handed to the ending right now. An ending
// that fails in turn (out of memory while it reports, say) would otherwise
// come back to itself until the stack runs out.
int failures_in_hand = 0;

struct InHand {
    InHand() { ++failures_in_hand; }
    ~InHand() { --failures_in_hand; }  // an ending that throws, as in the unit tests
};

[[noreturn]] void out_of_memory() { fail("memory", "out of memory"); }

}  // namespace

void arm_error_trap() { set_failure_ending(end_quietly); }

void set_failure_ending(FailureEnding ending) {
    platform::turn_faults_into_errors();
    std::set_new_handler(out_of_memory);
    armed_ending = ending;
}

void fail(const char* what, const char* cause) {
    if (failures_in_hand > 0) end_program();
    InHand in_hand;
    armed_ending(Failure{what, cause});
    end_program();  // an ending that returned all the same
}

void fail(const char* what, platform::FileError error) { fail(what, platform::describe(error)); }

void end_program() {
    close_all_files();
    platform::exit_process(0);
}
