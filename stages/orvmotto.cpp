// orvmotto: appends an empty line and one tagline, drawn by the time of day,
// behind the colour-coded tagline header. Every way in which the pick fails
// (a draw of 0, a tagline file shorter than the draw, a missing file) ends
// the stage before the work file is opened, so the work file stays as it was.
#include <cstdint>

#include "common/chain.h"
#include "common/tagline_draw.h"
#include "common/tagline_header.h"
#include "common/text_file.h"
#include "common/trap.h"

int main() {
    arm_error_trap();

    chain::read_configuration();
    chain::read_user_name();

    TextInput& taglines = open_for_reading(chain::tagline_file.data());

    const std::int16_t draw = static_cast<std::int16_t>(tagline_draw(tagline_fraction(platform::time_of_day())));

    std::int16_t line_counter = 0;
    std::string_view tagline;
    do {
        if (line_counter == INT16_MAX) fail(chain::tagline_file.data(), "too many lines");
        ++line_counter;
        tagline = read_line(taglines);
    } while (line_counter != draw);

    TextOutput& work = open_for_appending(chain::work_file.data());
    write_line(work, "");
    write_line(work, tagline_header, tagline);

    end_program();
}
