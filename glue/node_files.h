// The files of the node runner: the node's own stage directory, the copies
// that go into it, and the node's log. Host paths throughout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace node {

namespace fs = std::filesystem;

/// A file as it stands: whether it is there, its size and time of change.
struct FileState {
    bool exists = false;
    std::uintmax_t size = 0;
    fs::file_time_type modified{};
    bool operator==(const FileState&) const = default;
};
FileState state_of(const fs::path& file);

/// Copies `from` to `to` (made anew), a bare LF becoming CR LF, so that the
/// stages, which end a line only at CR or CR LF, see the lines a Unix
/// program wrote. False on failure.
bool copy_with_dos_line_ends(const fs::path& from, const fs::path& to, std::string& why_not);

/// The caller's whole text as the message copy stage would append it for the
/// message in `file` (CR LF text): each line up to the first Ctrl-Z, NUL
/// bytes dropped, followed by CR LF. A finished message must begin with it.
/// Unlike line read it holds a line of any length: where the stage stops at
/// a line too long to hold, the finished message lacks the rest of the text,
/// and the caller's text goes out as written instead. (The stage itself
/// cannot say this: it ends quietly wherever it stops.)
bool copied_text_of(const fs::path& file, std::string& text, std::string& why_not);

/// True when the file's bytes begin with `text`.
bool begins_with(const fs::path& file, const std::string& text);

/// The one entry of `dir` named `name` in any letter case; empty when there
/// is none. Several that differ only in case are `twins`: which of them the
/// BBS wrote for this caller cannot be told (a door's drop file of an
/// earlier caller may lie beside it), so none is taken.
fs::path entry_in_any_case(const fs::path& dir, const std::string& name, bool& twins);

/// A new, empty folder "chain-N" in `node_home` for this run's stage and node
/// directories, after removing what earlier runs left there. A folder that
/// cannot be removed (Windows keeps a running program's file, and a hard
/// link to it, from deletion) is left for a later run; the new folder never
/// held anything.
bool fresh_chain_folder(const fs::path& node_home, fs::path& folder, std::string& why_not);

/// Removes the folder and everything in it that can go, going on past what
/// cannot (a program that another node's chain runs, on Windows), so that
/// no caller's text stays behind for want of one file.
void remove_what_can_go(const fs::path& folder);

/// Puts `from` into `to` as a hard link, or as a copy where the file system
/// has none.
bool link_or_copy(const fs::path& from, const fs::path& to, std::string& why_not);

/// Copies the configuration file, a relative signature directory on its
/// first line made into the same directory seen from `exec`, so that the
/// stages find it from the node's stage directory too, and a bare LF made
/// CR LF, as a Unix editor may have left it.
bool copy_configuration(const fs::path& from, const fs::path& to, const fs::path& exec, std::string& why_not);

/// Replaces `target` with a copy of `finished` in one step: a copy beside the
/// target, with the target's permissions, then a rename over it. The target
/// stays as it was on failure.
bool replace_with(const fs::path& target, const fs::path& finished, std::string& why_not);

/// True when the file holds `text`.
bool holds_text(const fs::path& file, const std::string& text);

/// Appends one line to the node's log, behind the date and time.
void log_line(const fs::path& log, const std::string& node, const std::string& text);

}  // namespace node
