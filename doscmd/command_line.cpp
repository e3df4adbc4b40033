// What a command line is (command_line.h).
#include "doscmd/command_line.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

extern char** environ;

namespace doscmd {

std::vector<Word> split_words(const std::string& line) {
    std::vector<Word> words;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && is_blank(line[at])) ++at;
        if (at == line.size()) return words;
        Word word;
        bool quoted = false;
        for (; at < line.size() && (quoted || !is_blank(line[at])); ++at) {
            word.raw += line[at];
            if (line[at] == '"') quoted = !quoted;
            else word.text += line[at];
        }
        words.push_back(word);
    }
}

std::string one_word(const std::string& text) {
    std::size_t first = 0;
    while (first < text.size() && is_blank(text[first])) ++first;
    std::string word;
    for (std::size_t at = first; at < text.size(); ++at) {
        if (text[at] != '"') word += text[at];
    }
    while (!word.empty() && is_blank(word.back())) word.pop_back();
    return word;
}

// DOS names its variables without regard to case.
static std::string variable(const std::string& name) {
    if (const char* value = std::getenv(name.c_str())) return value;
    for (char** entry = environ; *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (!equals || static_cast<std::size_t>(equals - *entry) != name.size()) continue;
        if (strncasecmp(*entry, name.c_str(), name.size()) == 0) return equals + 1;
    }
    return "";
}

std::string substitute(const std::string& line, const std::vector<std::string>& params) {
    std::string out;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] != '%') {
            out += line[at];
            continue;
        }
        if (at + 1 == line.size()) break;
        char next = line[at + 1];
        if (next == '%') {
            out += '%';
            ++at;
        } else if (std::isdigit(static_cast<unsigned char>(next))) {
            std::size_t index = static_cast<std::size_t>(next - '0');
            if (index < params.size()) out += params[index];
            ++at;
        } else {
            // %NAME%; a % that opens no name is dropped, as DOS does.
            std::size_t close = line.find('%', at + 1);
            std::string name = close == std::string::npos ? "" : line.substr(at + 1, close - at - 1);
            if (name.empty() || name.find_first_of(" \t") != std::string::npos) continue;
            out += variable(name);
            at = close;
        }
    }
    return out;
}

}  // namespace doscmd
