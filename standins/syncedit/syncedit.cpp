// SYNCEDIT stand-in: NOT PART OF THE SYSTEM. It takes the place of the BBS's
// SyncEdit editor in the demo and the tests, doing only what the wrapper needs
// of an editor: on return, the caller's message text stands in input.msg in
// the current directory, or, when it is given one argument only, in the file
// that argument names (as an editor that is handed the BBS's message file). The text comes byte for byte from the file named by
// the environment variable SYNCEDIT_TEXT; when the variable is unset or names
// no readable file, no input.msg is written, as when a caller aborts. The
// editor's other arguments are ignored and nothing is printed, so a bad call
// cannot be told from an aborted message: look for the message file.
//
// Usage (shown nowhere, since the stand-in prints nothing):
//   SYNCEDIT_TEXT=message.txt SYNCEDIT [MESSAGE-FILE | any arguments]
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    const char* source = std::getenv("SYNCEDIT_TEXT");
    std::error_code no_throw;
    if (source == nullptr || !std::filesystem::is_regular_file(source, no_throw)) return 0;
    std::ifstream text(source, std::ios::binary);
    if (!text) return 0;
    std::string bytes((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    if (text.bad()) return 0;
    std::ofstream message(argc == 2 ? argv[1] : "input.msg", std::ios::binary | std::ios::trunc);
    message.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return message.good() ? 0 : 1;
}
