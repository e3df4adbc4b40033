// The files of the node runner: the node's own stage directory, the copies
// that go into it, and the node's log. Host paths throughout. Every file is
// opened without following a link and is refused when it is no regular
// file; every message is worked on a block at a time, whatever its size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/chain.h"

namespace node {

namespace fs = std::filesystem;

/// The node runner's names in the exec directory: nodes/ with a folder for
/// each node, which holds the node lock, the two logs and a chain folder,
/// chain-N, for each chain that runs there. orvcheck looks at them by these.
constexpr std::string_view nodes_folder = "nodes";
constexpr std::string_view lock_file = "lock";
constexpr std::string_view runner_log = "orvnode.log";
constexpr std::string_view chain_log = "chain.log";
constexpr std::string_view chain_folder_prefix = "chain-";

/// A regular file as it stands (a link, FIFO or device is none): whether it
/// is there, its size and time of change.
struct FileState {
    bool exists = false;
    std::uintmax_t size = 0;
    fs::file_time_type modified{};
    bool operator==(const FileState&) const = default;
};
FileState state_of(const fs::path& file);

/// A digest of the regular file's bytes (FNV-1a, 64 bits), read a block at
/// a time; 0 when it cannot be read. Tells a save from the file before it
/// where the time of change is too coarse to.
std::uint64_t digest_of(const fs::path& file);

/// Copies `from` to `to` (made anew), a bare LF becoming CR LF, so that the
/// stages, which end a line only at CR or CR LF, see the lines a Unix
/// program wrote. False on failure.
bool copy_with_dos_line_ends(const fs::path& from, const fs::path& to, std::string& why_not);

/// The longest line the node runner takes from a drop file: a user number
/// or a user name, as no BBS gives a longer one.
constexpr std::size_t longest_drop_file_line = 255;

/// The drop file that the BBS writes in the drop folder, found in any letter
/// case, and its line that holds the user name. The node runner and the
/// door take it only through copy_drop_file, which makes the stages' drop
/// file (common/chain.h) of it: a BBS that writes another kind of drop file
/// changes these and that copy alone.
constexpr std::string_view bbs_drop_file = chain::drop_file;
constexpr int bbs_user_name_line = chain::user_name_line;

/// Copies the BBS's drop file's lines up to the user name, which is all the
/// stages read of it, with CR LF line ends, as the stages' drop file, and
/// gives the user name line (empty when the file ends before it). False
/// when a line is longer than longest_drop_file_line, or on failure.
bool copy_drop_file(const fs::path& from, const fs::path& to, std::string& user_name, std::string& why_not);

/// What the caller's text, as the message copy stage appends it for the
/// BBS's message file `message`, holds.
struct CallersText {
    std::uintmax_t size = 0;   ///< its bytes, as the stage appends them
    /// The message file shows nothing: no byte but blanks, control bytes
    /// and colour codes of any language.
    bool blank = true;
    bool signed_once = false;  ///< a line begins with the tagline header: a message the chain finished before
    /// The message file shows text after a Ctrl-Z, which ends the text for
    /// the stages: the chain would cut it off.
    bool goes_on_after_its_end = false;
};
bool look_at_callers_text(const fs::path& message, CallersText& text, std::string& why_not);

/// True when `finished` begins with the caller's text as the message copy
/// stage appends it for the BBS's message file `message`.
bool begins_with_callers_text(const fs::path& finished, const fs::path& message);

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
/// no caller's text stays behind for want of one file. A link is removed
/// itself, never what it leads to.
void remove_what_can_go(const fs::path& folder);

/// Puts `from` into `to` as a hard link, or as a copy where the file system
/// has none.
bool link_or_copy(const fs::path& from, const fs::path& to, std::string& why_not);

/// Copies the configuration file, a relative signature directory on its
/// first line made into the same directory seen from `exec`, so that the
/// stages find it from the node's stage directory too, and a bare LF made
/// CR LF, as a Unix editor may have left it. A `signature_directory` given
/// takes the first line's place.
bool copy_configuration(const fs::path& from, const fs::path& to, const fs::path& exec, std::string& why_not,
                        const std::string& signature_directory = {});

/// The name beside `target` under which the finished message is put
/// together before it takes the target's place.
fs::path beside(const fs::path& target);

/// Replaces `target` with `finished` in one step: moved (or, across file
/// systems, copied) beside the target, given the target's permissions,
/// then renamed over it. The target stays as it was on failure.
bool replace_with(const fs::path& target, const fs::path& finished, std::string& why_not);

/// True when the file holds `text`.
bool holds_text(const fs::path& file, const std::string& text);

/// Appends one line to the node's log, behind the date and time.
void log_line(const fs::path& log, const std::string& node, const std::string& text);

}  // namespace node
