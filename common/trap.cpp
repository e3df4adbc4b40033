// The error trap and the end of program.
#include "common/trap.h"

#include <new>

#include "common/text_file.h"
#include "platform/process.h"

namespace {

[[noreturn]] void end_quietly(const Failure&) { end_program(); }

FailureEnding armed_ending = end_quietly;

[[noreturn]] void out_of_memory() { fail("memory", "out of memory"); }

}  // namespace

void arm_error_trap() { set_failure_ending(end_quietly); }

void set_failure_ending(FailureEnding ending) {
    platform::turn_faults_into_errors();
    std::set_new_handler(out_of_memory);
    armed_ending = ending;
}

void fail(const char* what, const char* cause) {
    armed_ending(Failure{what, cause});
    end_program();  // an ending that returned all the same
}

void fail(const char* what, platform::FileError error) { fail(what, platform::describe(error)); }

void end_program() {
    close_all_files();
    platform::exit_process(0);
}
