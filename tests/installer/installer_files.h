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

/// The screens of the dialogue as a terminal shows them, row by row from the
/// top, each up to the prompt that ends it (trailing blanks cut, as a
/// terminal's rows give them).
inline const std::vector<std::string>& expected_screen_1() {
    static const std::vector<std::string> rows = {
        "Please complete the following questions...",
        "When the computer asks you for a directory name, do not use '\\' at the end!",
        "Ready to proceed? y",
        "What directory do you wish to have all user signatures in?",
        " This directory is where the users will be uploading their personally made",
        " signatures. It is STRONGLY suggested that this is an empty directory! If the",
        " directory you input does not exist, ORVD (Orvandel) will",
        " automatically create it.",
        "",
        "Remember! When you enter the directory name, do not make it end in an '\\'!",
        " An example of the proper syntax is:  C:\\USERSIGS",
        "",
        "Enter the user directory name now:",
    };
    return rows;
}

inline const std::vector<std::string>& expected_screen_2() {
    static const std::vector<std::string> rows = {
        "Now, I need the directory for Synchronet. Remember, I am just asking you for the",
        "directory...nothing more. Also keep in mind not to use the '\\'!",
        "Here is an example of what you should enter:  C:\\SBBS",
        "",
        "Enter directory now:",
    };
    return rows;
}

inline const std::vector<std::string>& expected_screen_3() {
    static const std::vector<std::string> rows = {
        "Do you have the program SyncEdit? If so, is it registered (answer 'N' to the",
        "following question if you do not have SyncEdit at all.",
        "",
        "Do you have SyncEdit registered?",
    };
    return rows;
}

}  // namespace installer_test
