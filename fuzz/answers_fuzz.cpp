// The installer's answer reading and yes/no test against models of their
// rules: the input is one typed line.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "installer/answers.h"

namespace {

// Blanks skipped; a double quote opens a quoted answer that runs to the
// next double quote (or the end), after which only blanks may stand;
// otherwise the rest without trailing blanks, and no comma in it.
std::optional<std::string> model_answer(const std::string& typed) {
    std::size_t i = 0;
    while (i < typed.size() && typed[i] == ' ') ++i;
    if (i < typed.size() && typed[i] == '"') {
        std::string answer;
        std::size_t j = i + 1;
        for (; j < typed.size() && typed[j] != '"'; ++j) answer += typed[j];
        if (j == typed.size()) return answer;
        for (std::size_t k = j + 1; k < typed.size(); ++k)
            if (typed[k] != ' ') return std::nullopt;
        return answer;
    }
    std::string answer;
    for (std::size_t j = i; j < typed.size(); ++j) {
        if (typed[j] == ',') return std::nullopt;
        answer += typed[j];
    }
    while (!answer.empty() && answer.back() == ' ') answer.pop_back();
    return answer;
}

bool model_means_no(const std::string& answer) {
    std::string upper;
    for (char c : answer) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return upper == "N" || upper == "NO";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string typed = in.ConsumeRemainingBytesAsString();
    if (answer_in(typed) != model_answer(typed)) std::abort();
    if (means_no(typed) != model_means_no(typed)) std::abort();
    if (auto answer = model_answer(typed); answer && means_no(*answer) != model_means_no(*answer)) std::abort();
    return 0;
}
