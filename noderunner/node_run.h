// One run of the node runner, as steps that each say whether the run goes
// on: what the BBS asked for (the command line), the caller's edit, the
// chain in the node's own folder, and the finished message handed back.
// A run ends with one line for the node's log and hands the BBS either the
// finished message or the caller's text as written.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/colour_codes.h"

namespace node {

namespace fs = std::filesystem;

/// What the BBS asked for on the node runner's command line, and where.
struct Request {
    fs::path exec;         ///< the exec directory, where the node runner lies
    std::string node;      ///< the node number, leading zeros dropped
    fs::path message;      ///< the BBS's message file
    fs::path drop_folder;  ///< where the BBS wrote the drop file: the folder it started in
    std::vector<std::string> editor;  ///< the editor's program and arguments; empty: the caller's edit is done
    colours::Language colours = colours::Language::ctrl_a;  ///< the BBS's colour language
    bool anonymous = false;  ///< the post is made under no caller's name
    /// When the caller's edit began, as the set-up that ran the editor
    /// says; when the node runner runs the editor itself, its own start.
    std::optional<std::chrono::system_clock::time_point> edit_began;
    /// The first option that the node runner does not know, if any: the
    /// editor still runs, and then the chain does not.
    std::string unknown_option;
};

/// The command line's usage.
extern const char* const usage;

/// Reads the command line: options, NODE, MESSAGE-FILE, EDITOR...; false,
/// saying why, when it is none the node runner takes.
bool read_request(const std::vector<std::string>& words, const fs::path& exec, Request& request, std::string& why_not);

/// How a run ended: its log line's text, and the log it goes to (empty when
/// no folder of the node runner's own can hold it).
struct Outcome {
    std::string text;
    fs::path log;
};

/// The log for a run that cannot tell its node: the nodes folder's own,
/// once that folder is held as the node runner's.
fs::path common_log(const fs::path& exec);

/// Runs the request to its end: the editor, the chain, the hand-back.
Outcome run(Request request);

/// The longest a drop file may have been written before the caller's edit
/// began and still be the one the BBS wrote for it.
constexpr std::chrono::seconds drop_file_before_edit{60};
/// How far a drop file's time may lie ahead of the host's clock (a file
/// server's clock running a little ahead).
constexpr std::chrono::seconds drop_file_clock_ahead{2};

/// The user name that anonymous posts carry: no caller's signature goes
/// with it.
constexpr const char* anonymous_name = "Anonymous";

}  // namespace node
