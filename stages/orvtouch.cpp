// orvtouch: makes sure that the work file exists, so that the wrapper always
// has a message to hand back. It appends nothing; the drop file's two lines
// and the configuration file's first line are read and not used.
#include "common/text_file.h"
#include "common/trap.h"

int main() {
    arm_error_trap();

    open_for_appending("i.msg");

    TextInput& drop = open_for_reading("chain.txt");
    read_line(drop);
    read_line(drop);

    TextInput& config = open_for_reading("orvand.cfg");
    read_line(config);

    end_program();
}
