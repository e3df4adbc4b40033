// Answer reading and the yes/no test (answers.h).
#include "installer/answers.h"

// Nullopt means refused and makes `ask` prompt again; blanks alone or an empty pair of quotes are
// an accepted, empty answer.
std::optional<std::string> answer_in(std::string_view typed) {
    std::size_t start = typed.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::string();
    std::string_view rest = typed.substr(start);
    if (rest.front() == '"') {
        std::size_t closing = rest.find('"', 1);
        if (closing == std::string_view::npos) return std::string(rest.substr(1));
        if (rest.find_first_not_of(' ', closing + 1) != std::string_view::npos) return std::nullopt;
        return std::string(rest.substr(1, closing - 1));
    }
    // Quoted text has returned by now, so "A,B" passes in quotes and is refused without them.
    if (rest.find(',') != std::string_view::npos) return std::nullopt;
    return std::string(rest.substr(0, rest.find_last_not_of(' ') + 1));
}

bool is_misread_in_commands(std::string_view answer, std::string_view special) {
    for (char c : answer) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes.
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || special.find(c) != std::string_view::npos) return true;
    }
    return false;
}

bool means_no(std::string_view answer) {
    std::string capitals(answer);
    for (char& c : capitals)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The whole answer must match: "nope", or "N " with its blank kept by quotes, is not a no.
    return capitals == "N" || capitals == "NO";
}
