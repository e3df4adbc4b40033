// orvpen2 and orvpen5: append one of the caller's signature files to the
// work file. The file is the signature directory (from the configuration
// file), "\", the user name (from the drop file) and SIGNATURE_EXTENSION:
// ".ans" for orvpen2, nothing for orvpen5.
//
// The user name comes from outside; it must name the caller's own signature
// in the signature directory and nothing else, or the stage finds no
// signature: no other directory, no colour signature read as a plain one,
// and never the work file itself, which would grow until the disk is full.
#include "common/chain.h"
#include "common/names.h"
#include "common/same_file.h"
#include "common/text_file.h"
#include "common/trap.h"

static_assert(std::string_view(SIGNATURE_EXTENSION).empty() || SIGNATURE_EXTENSION == colour_signature_extension);

int main() {
    arm_error_trap();

    TextOutput& work = open_for_appending(chain::work_file.data());

    std::string_view user_name = chain::read_user_name();
    std::string_view signature_directory = chain::read_signature_directory();

    if (!may_name_signature(user_name, SIGNATURE_EXTENSION))
        fail(chain::drop_file.data(), "user name names no signature");
    static FileName signature_name;
    join_name(signature_name, {signature_directory, "\\", user_name, SIGNATURE_EXTENSION});
    TextInput& signature = open_for_reading(signature_name.text);
    if (is_same_file(work, signature)) fail(signature_name.text, "the work file itself");

    for (;;) write_line(work, read_line(signature));
}
