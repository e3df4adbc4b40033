// What the installer is expected to write and run, built from the answers,
// for the tests that run it: the three files and the commands in order.
#pragma once

#include <string>
#include <vector>

namespace installer_test {

/// Lines joined, each followed by CR LF.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

inline std::string expected_configuration(const std::string& signatures, const std::string& bbs) {
    return crlf_lines({signatures, "Reserved for future use", bbs, "250 - Not NEGOTABLE"});
}

inline std::string expected_install_block(const std::string& bbs, bool with_tool_line) {
    std::vector<std::string> lines;
    if (with_tool_line) lines.push_back("orvaux " + bbs + "\\exec -o");
    for (const std::string& line : {"copy *.* " + bbs + "\\exec", "del " + bbs + "\\exec\\orvaux.exe",
                                    std::string("echo off"), std::string("echo Installation is complete!"),
                                    std::string("pause"), std::string("cls")})
        lines.push_back(line);
    return crlf_lines(lines);
}

inline const std::string& expected_wrapper() {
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

/// The commands of a whole run, in their order.
inline std::vector<std::string> expected_commands(const std::string& signatures, const std::string& bbs) {
    return {"mkdir " + signatures, "del " + bbs + "\\exec\\orvwrap.bat", "del orvand.cfg",
            "del " + bbs + "\\exec\\orvwrap.bat", "del orvwrap.bat"};
}

}  // namespace installer_test
