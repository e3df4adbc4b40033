// The caller's own two signature files, as the signature door keeps them:
// where the signature stages will look for them, what of a caller's typed
// text may stand in one, and putting one in place or taking it away without
// ever touching another file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/colour_codes.h"

/// One of the two signature files that the stages append.
struct SignatureKind {
    std::string_view title;      ///< what the caller is told it is
    std::string_view extension;  ///< the stage's SIGNATURE_EXTENSION
};

/// The colour signature (orvpen2) and the plain one (orvpen5), in the
/// order in which the stages append them.
extern const SignatureKind signature_kinds[2];

/// The host path of the file that the stage for `kind` opens for the
/// caller `user_name` in `signature_directory` (a DOS name, as on line 1 of
/// orvand.cfg): the stage's own name rule, the file system's lookup of
/// letter case and the host's reading of the name's bytes. Empty when the
/// stage takes no signature by that name, or cannot open one by it on this
/// host (a device name on Win32).
std::filesystem::path signature_path(std::string_view signature_directory, std::string_view user_name,
                           const SignatureKind& kind);

/// What stands at a path, the path itself and not what a link points to.
enum class PathHolds { nothing, regular_file, other };
PathHolds what_path_holds(const std::filesystem::path& path);

/// The sysop's bounds of one signature file.
struct SignatureLimits {
    std::size_t lines = 20;
    std::size_t bytes = 4096;
};

/// The caller's text as a signature file holds it: the text up to a Ctrl-Z,
/// as the stages read it, with only `language`'s colour codes and CR LF
/// line ends (colours::cleaned), its last line ended too.
std::string signature_text(std::string_view typed, colours::Language language);

/// Why `text` (a signature_text) is over `limits`; empty when it is within.
std::string over_limits(std::string_view text, const SignatureLimits& limits);

/// Puts `text` in place of the file at `path` in one step, through a new
/// file in `work_folder` (a folder of the same file system that no name of
/// the stages reaches). Refuses when `path` holds anything but a regular
/// file, a link too. Empty when done, else why not.
std::string replace_signature(const std::filesystem::path& path, std::string_view text,
                              const std::filesystem::path& work_folder);

/// Removes the regular file at `path`; refuses anything else, a link too.
/// Empty when done (or when there was nothing), else why not.
std::string remove_signature(const std::filesystem::path& path);

/// A folder of one run's own, made in `home` (made first when absent; a
/// home that is a link or no folder is refused), and removed with what it
/// holds when the object goes. The signature door keeps the files on their
/// way into the signature directory in one below `signature_work_folder`
/// there, which no caller's signature can be: the stages never open a folder.
class WorkFolder {
public:
    explicit WorkFolder(const std::filesystem::path& home);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    /// The folder's host path; empty when it could not be made (see why_not).
    const std::filesystem::path& path() const { return path_; }
    const std::string& why_not() const { return why_not_; }

private:
    std::filesystem::path path_;
    std::string why_not_;
};

/// The name of the folder in the signature directory that holds the work folders.
constexpr std::string_view signature_work_folder = "orvsig.work";
