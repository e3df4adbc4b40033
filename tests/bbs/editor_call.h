// A stand-in for the BBS's call of an external message editor, for the tests
// only, written from the BBS's own documentation and source: how it expands
// the specifiers of the editor's command line, writes the drop file
// CHAIN.TXT and the editor information file in the node directory, removes
// the message file before the editor, starts the command line in the node
// directory (through cmd.exe under Wine for the Windows BBS, through /bin/sh
// for the Linux one) and takes the message back from the message file.
#pragma once

#include <string>

#include "tests/bbs/editor_settings.h"
#include "tests/support/harness.h"

namespace bbs {

/// Which build of the BBS is stood in for; the Windows one runs the Win32
/// build under Wine.
enum class Host { windows, linux };

/// The host that matches the build under test.
Host host_under_test();

/// The settings the sysop's guide gives for `host`.
const EditorSettings& settings_for(Host host);

struct Caller {
    int number = 1;
    std::string name;        ///< the user name, as the caller typed it at sign-up
    int age = 30;
    char sex = 'F';
};

/// One node's session at the moment the caller starts to write a message.
struct Session {
    Host host = Host::linux;
    std::string bbs_dir;      ///< host path of the BBS directory (exec/, node1/ ...)
    int node = 1;
    Caller caller;
    int columns = 80, rows = 24, lines_per_message = 500;
    std::string connection = "Telnet";

    /// Directories as the BBS spells them: absolute, with a trailing separator.
    std::string exec_dir() const;
    std::string node_dir() const;
    std::string temp_dir() const;
    /// The message file the editor is given (%f) and the BBS reads back.
    std::string message_file(const EditorSettings& settings) const;
    /// A name as the BBS spells it turned into a path of this machine.
    std::string host_path(const std::string& bbs_path) const;
};

/// The session of caller `user` on node `node` of the BBS in `bbs_dir`
/// (the build under test's host; user number node + 10).
Session session_on(const std::string& bbs_dir, int node, const std::string& user);

/// The command line with its specifiers expanded as the BBS expands them.
std::string expand_specifiers(const std::string& command_line, const Session& session,
                              const EditorSettings& settings);

/// The drop file CHAIN.TXT as the BBS writes it for this editor entry.
std::string chain_txt(const Session& session, const EditorSettings& settings);

struct Outcome {
    bool saved = false;        ///< the BBS takes the message (exit status 0 and a message file)
    std::string message;       ///< the message file's bytes when saved
    std::string command;       ///< what was started, for failure reports
    harness::RunResult run;
};

/// Runs the editor entry for one message. `typed_text` names a file with
/// what the caller types into the editor; empty when the caller aborts.
Outcome write_message(const Session& session, const EditorSettings& settings, const std::string& typed_text);

}  // namespace bbs
