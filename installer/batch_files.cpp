// The text of install.bat (batch_files.h).
#include "installer/batch_files.h"

#include "installer/answers.h"

std::vector<std::string> install_script_lines(std::string_view bbs_directory, std::string_view editor_answer) {
    std::string bbs(bbs_directory);
    std::vector<std::string> lines;
    // The answer is tested against "N" and against "NO" apart; at most one holds.
    if (means_no(editor_answer)) lines.push_back("orvaux " + bbs + "\\exec -o");
    lines.push_back("copy *.* " + bbs + "\\exec");
    lines.push_back("del " + bbs + "\\exec\\orvaux.exe");
    lines.push_back("echo off");
    lines.push_back("echo Installation is complete!");
    lines.push_back("pause");
    lines.push_back("cls");
    return lines;
}
