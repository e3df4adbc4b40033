// File names built at run time (names.h).
#include "common/names.h"

#include <cstring>

#include "common/trap.h"
#include "platform/dos_path.h"

const char* join_name(FileName& name, std::initializer_list<std::string_view> parts) {
    std::size_t length = 0;
    for (std::string_view part : parts) {
        // The >= keeps back one byte for the closing NUL, so a part that would exactly fill the
        // remaining room is refused too.
        if (part.size() >= sizeof name.text - length) fail("file name", platform::FileError::bad_name);
        std::memcpy(name.text + length, part.data(), part.size());
        length += part.size();
    }
    name.text[length] = '\0';
    return name.text;
}

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(path_characters) == std::string_view::npos;
}

bool may_name_signature(std::string_view user_name, std::string_view extension) {
    if (!is_plain_file_name(user_name)) return false;
    if (!extension.empty()) return true;
    std::string_view tail = colour_signature_extension;
    // The length test comes first so that the subtraction cannot wrap for names under four
    // characters. With no extension, "bob.ANS" is refused because it matches the colour signature
    // of "bob".
    return user_name.size() < tail.size() ||
           !platform::same_in_any_case(user_name.substr(user_name.size() - tail.size()), tail);
}
