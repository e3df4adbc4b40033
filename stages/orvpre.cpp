// orvpre: the first stage of the chain. It reads the drop file up to the
// user name and the configuration file to its last line, uses none of them
// and changes nothing; a missing or short file ends it quietly like any
// other failure.
#include "common/chain.h"
#include "common/trap.h"

int main() {
    arm_error_trap();

    chain::read_user_name();
    chain::read_configuration();

    end_program();
}
