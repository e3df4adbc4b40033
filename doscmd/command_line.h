// What a command line is: its words by DOS rules, and the % substitutions of a
// batch line.
#pragma once

#include <string>
#include <vector>

namespace doscmd {

/// One word of a command line: blanks separate words, and "double quotes"
/// group blanks into a word.
struct Word {
    std::string raw;    ///< as written, quotes included
    std::string text;   ///< without the quotes
};

std::vector<Word> split_words(const std::string& line);

/// All of `text` taken as one word, as cmd.exe takes the directory of "cd":
/// the blanks before it are skipped, every double quote is dropped wherever it
/// stands, and then the blanks at its end.
std::string one_word(const std::string& text);

/// A batch line with %0 to %9 replaced by `params` (missing ones are empty),
/// %% by %, and %NAME% by the environment variable NAME (empty when unset).
std::string substitute(const std::string& line, const std::vector<std::string>& params);

/// True for the blanks that separate words.
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace doscmd
