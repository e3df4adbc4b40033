// The reads of the chain's files that the stages share (chain.h).
#include "common/chain.h"

#include "common/text_file.h"

namespace chain {

namespace {

// Opens `name` and reads it up to line `number`, which it returns.
template <int number>
std::string_view read_up_to_line(std::string_view name) {
    TextInput& file = open_for_reading(name.data());
    for (int read = 1; read < number; ++read) read_line(file);
    return read_line(file);
}

}  // namespace

std::string_view read_user_name() { return read_up_to_line<user_name_line>(drop_file); }

std::string_view read_signature_directory() { return read_up_to_line<signature_directory_line>(configuration_file); }

std::string_view read_configuration() { return read_up_to_line<configuration_lines>(configuration_file); }

}  // namespace chain
