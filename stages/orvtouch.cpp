// orvtouch: makes sure that the work file exists, so that the wrapper always
// has a message to hand back. It appends nothing; the user name and the
// signature directory are read and not used.
#include "common/chain.h"
#include "common/text_file.h"
#include "common/trap.h"

int main() {
    arm_error_trap();

    open_for_appending(chain::work_file.data());

    chain::read_user_name();
    chain::read_signature_directory();

    end_program();
}
