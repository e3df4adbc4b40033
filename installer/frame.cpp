// The frame of the installer's run (frame.h).
//
// Every ending closes the files through the end of program, after the
// console has been given back, so that the terminal is in its own mode
// again whatever the reason for the end.
#include "installer/frame.h"

#include <cstdio>
#include <optional>
#include <string>

#include "common/text_file.h"
#include "common/trap.h"
#include "installer/answers.h"
#include "platform/command.h"
#include "platform/console.h"

namespace {

// The error and break endings alike: the message, a line asking for a key,
// the wait for it; then every file is closed with what it holds.
[[noreturn]] void end_after_key(const char* message, const char* what = nullptr, const char* cause = nullptr) {
    // Printed in pieces: the failure may be that memory has run out.
    platform::begin_new_line();
    platform::print(message);
    if (what) {
        platform::print(what);
        platform::print(": ");
        platform::print(cause);
    }
    platform::print_line("");
    platform::print_line("Press any key to end.");
    platform::wait_for_any_key();
    platform::close_console();
    end_program();
}

[[noreturn]] void end_on_error(const Failure& failure) { end_after_key("Error: ", failure.what, failure.cause); }

[[noreturn]] void end_on_break() { end_after_key("Break"); }

}  // namespace

void start_installer() {
    set_failure_ending(end_on_error);
    platform::open_console(end_on_break);
}

std::string ask(std::string_view prompt) {
    for (;;) {
        platform::print(prompt);
        std::optional<std::string> answer = answer_in(platform::read_typed_line(longest_answer));
        if (answer) return *answer;
        platform::print_line("Redo from start");
    }
}

std::string ask_for_directory(std::string_view prompt, LongestCommand longest_command) {
    for (;;) {
        std::string answer = ask(prompt);
        if (is_misread_in_commands(answer, platform::special_in_commands)) {
            std::string held;
            for (char c : platform::special_in_commands) (held += c) += ' ';
            platform::print_line("A directory name must not hold " + held + "or a control character.");
        } else if (platform::too_long_answer_refused && longest_command(answer).size() > platform::longest_command) {
            const std::size_t longest = platform::longest_command - longest_command("").size();
            platform::print_line("A directory name must not be longer than " + std::to_string(longest) + " characters.");
        } else {
            return answer;
        }
    }
}

void run_command(const std::string& command) {
    if (command.size() > platform::longest_command) {
        // A fixed buffer rather than a string: the error ending must not need memory.
        static char cause[40];
        std::snprintf(cause, sizeof cause, "more than %u characters", static_cast<unsigned>(platform::longest_command));
        fail("command too long", cause);
    }
    platform::lend_console();
    platform::CommandRun run = platform::run_command_line(command);
    platform::take_console_back();
    if (!run.started) fail("command interpreter cannot be started", run.why_not.c_str());
}

void end_installer() {
    // The files' last lines go out while the console is still the
    // installer's, so that a disk that is full takes the error ending.
    write_out_all_files();
    platform::close_console();
    end_program();
}
