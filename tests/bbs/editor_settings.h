// The editor entry that README.md tells the sysop to make in the BBS's
// configuration program, one for each host: the tests' own copy of
// README's command lines (a test holds them to README's text) and the
// switches of the entry that change what the BBS does with them.
#pragma once

#include <cstddef>
#include <string>

namespace bbs {

/// The longest command line the configuration program's field takes.
constexpr std::size_t command_line_field_length = 100;

/// The heading of README's section on the editor set-up.
inline const std::string readme_section = "## Editor set-up in Synchronet 3";

struct EditorSettings {
    std::string command_line;
    bool native_executable;    ///< "Native Executable": no DOS emulation, no virtual FOSSIL
    bool use_shell;            ///< "Use Shell or New Context": the line goes to the shell
    bool lower_case_names;     ///< "Lowercase Filename": chain.txt, input.msg, editor.inf
};

/// Windows: cmd.exe (%Y) with echo off runs the wrapper, then moves the
/// finished message from the node directory to where the BBS reads it.
inline const EditorSettings windows_settings = {
    "%Y /q /c %!orvwrap.bat %n %f %w %r %l %# result.ed - %# & move /y %ninput.msg %f",
    true, false, false};

/// Linux: the drop file made CR LF text, doscmd runs the wrapper, the
/// finished message moved to where the BBS reads it; the shell starts in the
/// node directory.
inline const EditorSettings linux_settings = {
    "sed -i 's/$/\\r/' chain.txt;%!doscmd %!orvwrap.bat %n %f %w %r %l %# result.ed - %#;mv input.msg %f",
    true, true, true};

}  // namespace bbs
