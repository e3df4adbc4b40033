// A file's text lines through the stages' line read (text_lines.h).
//
// A stage ends at the failure that line read meets at the end of the text;
// the tool puts a failure ending in place that hands the failure back here
// instead, so that it can go on with its other checks.
#include "tools/text_lines.h"

#include <cstring>

#include "common/text_file.h"
#include "common/trap.h"

namespace {

[[noreturn]] void hand_back(const Failure& failure) { throw failure; }

}  // namespace

TextLines read_text_lines(const std::string& path, std::size_t kept) {
    set_failure_ending(hand_back);
    TextLines text;
    try {
        TextInput& input = open_for_reading(path.c_str());
        for (;; ++text.count) {
            std::string_view line = read_line(input);
            if (text.count < kept) text.lines.emplace_back(line);
        }
    } catch (const Failure& failure) {
        if (std::strcmp(failure.cause, line_too_long) == 0) text.stopped_at_long_line = true;
        else if (std::strcmp(failure.cause, end_of_text) != 0) text.failure = failure.cause;
    }
    close_all_files();
    return text;
}
