// The tests' expected file texts (stage_files.h).
#include "tests/support/stage_files.h"

namespace stage_files {

std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

std::string expected_configuration(const std::string& signatures, const std::string& bbs) {
    return crlf_lines({signatures, "Reserved for future use", bbs, "250 - Not NEGOTABLE"});
}

std::string expected_install_block(const std::string& bbs, bool with_tool_line) {
    std::vector<std::string> lines;
    if (with_tool_line) lines.push_back("orvaux " + bbs + "\\exec -o");
    for (const std::string& line : {"copy *.* " + bbs + "\\exec", "del " + bbs + "\\exec\\orvaux.exe",
                                    std::string("echo off"), std::string("echo Installation is complete!"),
                                    std::string("pause"), std::string("cls")})
        lines.push_back(line);
    return crlf_lines(lines);
}

const std::string& expected_wrapper() {
    static const std::string wrapper = crlf_lines({
        "cd %1..\\exec",
        "SYNCEDIT %1 %2 %3 %4 %5 %6 %7",
        "MOVE %7 %1",
        "copy %1..\\node%9\\chain.txt %1..\\exec",
        "orvpre", "orvcopy", "orvtouch", "orvpen1", "orvpen2", "orvpen3", "orvpen4", "orvpen5", "orvmotto",
        "copy %1..\\node%9\\chain.txt %1..\\exec",
        "del input.msg",
        "rename i.msg input.msg",
        "move input.msg %1..\\node%9",
        "del input.msg",
    });
    return wrapper;
}

}  // namespace stage_files
