// The frame of the installer's run (frame.h).
//
// Every ending closes the files through the end of program, after the
// console has been given back, so that the terminal is in its own mode
// again whatever the reason for the end.
#include "installer/frame.h"

#include <string>

#include "common/trap.h"
#include "platform/command.h"
#include "platform/console.h"

namespace {

[[noreturn]] void end_on_error(const Failure& failure) {
    // Printed in pieces: the failure may be that memory has run out.
    platform::begin_new_line();
    platform::print("Error: ");
    platform::print(failure.what);
    platform::print(": ");
    platform::print_line(failure.cause);
    platform::print_line("Press any key to end.");
    platform::wait_for_any_key();
    end_installer();
}

[[noreturn]] void end_on_break() {
    platform::begin_new_line();
    platform::print_line("Break");
    end_installer();
}

}  // namespace

void start_installer() {
    set_failure_ending(end_on_error);
    platform::open_console(end_on_break);
}

void run_command(const std::string& command) {
    if (command.size() > platform::longest_command) fail("command too long", "more than 124 characters");
    platform::lend_console();
    platform::CommandRun run = platform::run_command_line(command);
    platform::take_console_back();
    if (!run.started) fail("command interpreter cannot be started", run.why_not.c_str());
}

void end_installer() {
    platform::close_console();
    end_program();
}
