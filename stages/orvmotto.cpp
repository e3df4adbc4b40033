// orvmotto: appends an empty line and one tagline, drawn by the time of day,
// behind the colour-coded tagline header. Every way in which the pick fails
// (a draw of 0, a tagline file shorter than the draw, a missing file) ends
// the stage before the work file is opened, so the work file stays as it was.
#include <cstdint>

#include "common/tagline_draw.h"
#include "common/tagline_header.h"
#include "common/text_file.h"
#include "common/trap.h"

int main() {
    arm_error_trap();

    TextInput& config = open_for_reading("orvand.cfg");
    for (int line = 1; line <= 4; ++line) read_line(config);

    TextInput& drop = open_for_reading("chain.txt");
    read_line(drop);
    read_line(drop);

    TextInput& taglines = open_for_reading("taglines.orv");

    const std::int16_t draw = static_cast<std::int16_t>(tagline_draw(tagline_fraction(platform::time_of_day())));

    std::int16_t line_counter = 0;
    std::string_view tagline;
    do {
        if (line_counter == INT16_MAX) fail("taglines.orv", "too many lines");
        ++line_counter;
        tagline = read_line(taglines);
    } while (line_counter != draw);

    TextOutput& work = open_for_appending("i.msg");
    write_line(work, "");
    write_line(work, tagline_header, tagline);

    end_program();
}
