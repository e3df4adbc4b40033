// What the installer is expected to show and have run, for its tests: the
// screen texts of the dialogue, line by line as the installer prints them,
// and the commands of a whole run in their order.
#pragma once

#include <string>
#include <vector>

namespace installer_test {

/// The two lines above the ready question.
inline const std::vector<std::string> screen_1_opening = {
    "Please complete the following questions...",
    "When the computer asks you for a directory name, do not use '\\' at the end!",
};

/// The nine lines below the ready answer, up to the signature directory's prompt.
inline const std::vector<std::string> screen_1_question = {
    "What directory do you wish to have all user signatures in?",
    " This directory is where the users will be uploading their personally made ",
    " signatures. It is STRONGLY suggested that this is an empty directory! If the",
    " directory you input does not exist, ORVD (Orvandel) will",
    " automatically create it.",
    "",
    "Remember! When you enter the directory name, do not make it end in an '\\'!",
    " An example of the proper syntax is:  C:\\USERSIGS",
    "",
};

inline const std::vector<std::string> screen_2 = {
    "Now, I need the directory for Synchronet. Remember, I am just asking you for the",
    "directory...nothing more. Also keep in mind not to use the '\\'!",
    "Here is an example of what you should enter:  C:\\SBBS",
    "",
};

inline const std::vector<std::string> screen_3 = {
    "Do you have the program SyncEdit? If so, is it registered (answer 'N' to the",
    "following question if you do not have SyncEdit at all.",
    "",
};

/// Lines joined, each followed by `line_end`.
inline std::string joined(const std::vector<std::string>& lines, const std::string& line_end) {
    std::string text;
    for (const std::string& line : lines) text += line + line_end;
    return text;
}

/// The commands of a whole run, in their order.
inline std::vector<std::string> expected_commands(const std::string& signatures, const std::string& bbs) {
    return {"mkdir " + signatures, "del " + bbs + "\\exec\\orvwrap.bat", "del orvand.cfg",
            "del " + bbs + "\\exec\\orvwrap.bat", "del orvwrap.bat"};
}

/// The logging interpreter's record of `commands`, each given as "/C" and
/// the command line.
inline std::string log_of(const std::vector<std::string>& commands) {
    std::string log;
    for (const std::string& command : commands) log += "2\n/C\n" + command + "\n";
    return log;
}

}  // namespace installer_test
