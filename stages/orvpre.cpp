// orvpre: the first stage of the chain. It reads the drop file's first two
// lines and the configuration file's four, uses none of them and changes
// nothing; a missing or short file ends it quietly like any other failure.
#include "common/text_file.h"
#include "common/trap.h"

int main() {
    arm_error_trap();

    TextInput& drop = open_for_reading("chain.txt");
    read_line(drop);
    read_line(drop);

    TextInput& config = open_for_reading("orvand.cfg");
    for (int line = 1; line <= 4; ++line) read_line(config);

    end_program();
}
