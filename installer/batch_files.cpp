// The texts of install.bat and orvwrap.bat (batch_files.h).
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

const std::array<std::string_view, 18> wrapper_lines = {
    "cd %1..\\exec",
    "SYNCEDIT %1 %2 %3 %4 %5 %6 %7",
    "MOVE %7 %1",
    "copy %1..\\node%9\\chain.txt %1..\\exec",
    "orvpre",
    "orvcopy",
    "orvtouch",
    "orvpen1",
    "orvpen2",
    "orvpen3",
    "orvpen4",
    "orvpen5",
    "orvmotto",
    "copy %1..\\node%9\\chain.txt %1..\\exec",
    "del input.msg",
    "rename i.msg input.msg",
    "move input.msg %1..\\node%9",
    "del input.msg",
};
