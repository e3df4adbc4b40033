// The editor entry that the sysop's guide tells the sysop to make in the BBS's
// configuration program, one for each host: the tests' own copy of
// the guide's command lines (a test holds them to the guide's text) and the
// switches of the entry that change what the BBS does with them.
#pragma once

#include <cstddef>
#include <string>

namespace bbs {

/// The longest command line the configuration program's field takes.
constexpr std::size_t command_line_field_length = 100;

/// The heading of the sysop's guide's section on the editor set-up.
inline const std::string guide_section = "## Editor set-up in Synchronet 3";

struct EditorSettings {
    std::string command_line;
    bool native_executable;    ///< "Native Executable": no DOS emulation, no virtual FOSSIL
    bool use_shell;            ///< "Use Shell or New Context": the line goes to the shell
    bool lower_case_names;     ///< "Lowercase Filename": chain.txt, input.msg, editor.inf
    bool quickbbs_files = false;  ///< "Editor Information Files" QuickBBS: the message file is MSGTMP in the node directory
};

/// Both hosts: the node runner in the exec directory runs the editor on the
/// BBS's message file, then the chain in the node's own stage directory, and
/// leaves the finished message in the message file. The sysop's editor is
/// SYNCEDIT in the exec directory, given the message file. Windows names the
/// programs with their .exe, as CreateProcess is given them.
inline const EditorSettings windows_settings = {"%!orvnode.exe %# %f %!SYNCEDIT.EXE %f", true, false, false};
inline const EditorSettings linux_settings = {"%!orvnode %# %f %!SYNCEDIT %f", true, false, false};

/// The module entry, the same on both hosts: the BBS runs this system's
/// module orvedit.js, which runs SlyEdit and then the chain through orvnode.
/// Lowercase Filename stays at SCFG's No: the module and orvnode find the
/// drop file in any case. QuickBBS information files, as SlyEdit's own entry.
inline const EditorSettings module_settings = {"?orvedit %f ?slyedit %f", true, false, false, true};

}  // namespace bbs
