// The caller's own two signature files (signature_files.h).
#include "tools/signature_files.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "common/names.h"
#include "platform/dos_path.h"
#include "platform/file_identity.h"

namespace fs = std::filesystem;

// Works out where a caller's signature files live, shapes and measures the typed text, and swaps a
// file in or takes it away. A new text passes through signature_text, then over_limits, which
// relies on the CR LF endings the first one adds, and then replace_signature, which needs the
// folder a living WorkFolder made. Replacing and removing both ask what_path_holds first. Failures
// come back as text, with an empty string for success.
const SignatureKind signature_kinds[2] = {
    {"colour signature", colour_signature_extension},
    {"plain signature", ""},
};

fs::path signature_path(std::string_view signature_directory, std::string_view user_name, const SignatureKind& kind) {
    if (!may_name_signature(user_name, kind.extension)) return {};
    static FileName name;
    // The bare file name is tested first; the same static buffer is then refilled with the full
    // path, so calls must not overlap.
    if (platform::name_is_lost_on_the_host(join_name(name, {user_name, kind.extension}))) return {};
    join_name(name, {signature_directory, "\\", user_name, kind.extension});
    return platform::tool_path(platform::host_path(name.text));
}

PathHolds what_path_holds(const fs::path& path) {
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    // Tested before `error`, which a library may also set for a missing path. A path that cannot
    // be examined counts as `other`, so it is neither replaced nor removed.
    if (status.type() == fs::file_type::not_found) return PathHolds::nothing;
    return !error && status.type() == fs::file_type::regular ? PathHolds::regular_file : PathHolds::other;
}

std::string signature_text(std::string_view typed, colours::Language language) {
    std::string text = colours::cleaned(typed.substr(0, typed.find(static_cast<char>(ctrl_z))), language);
    // An empty text stays empty and so counts as 0 lines.
    if (!text.empty() && !text.ends_with("\r\n")) text += "\r\n";
    return text;
}

std::string over_limits(std::string_view text, const SignatureLimits& limits) {
    std::size_t lines = 0;
    // Counts CR LF pairs: "a\r\nb\r\n" gives 2 lines and, below, 6 bytes, line ends included.
    for (std::size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2)) ++lines;
    if (lines > limits.lines)
        return std::to_string(lines) + " lines, more than the " + std::to_string(limits.lines) + " allowed";
    if (text.size() > limits.bytes)
        return std::to_string(text.size()) + " bytes, more than the " + std::to_string(limits.bytes) + " allowed";
    return {};
}

namespace {

std::string error_text(const std::error_code& error) { return error.message(); }

// Whether `path` may be replaced or removed: nothing there, or a regular file.
std::string refusal(const fs::path& path) {
    if (what_path_holds(path) == PathHolds::other) return "it is not a plain file; the sysop must look at it";
    return {};
}

}  // namespace

std::string replace_signature(const fs::path& path, std::string_view text, const fs::path& work_folder) {
    fs::path new_file = work_folder / "new";
    std::ofstream file(new_file, std::ios::binary);
    if (!file.write(text.data(), static_cast<std::streamsize>(text.size())).flush()) return "cannot write " + new_file.string();
    // Closing can fail too, and only a completely written file may reach the rename.
    file.close();
    if (file.fail()) return "cannot write " + new_file.string();
    // Looked at right before the step: a rename puts a file in a link's
    // place without following it, but a link must stay for the sysop.
    if (std::string why = refusal(path); !why.empty()) return why;
    std::error_code error;
    fs::rename(new_file, path, error);
    return error ? error_text(error) : std::string();
}

std::string remove_signature(const fs::path& path) {
    if (std::string why = refusal(path); !why.empty()) return why;
    std::error_code error;
    // A missing file is no error here, so removing nothing succeeds.
    fs::remove(path, error);
    return error ? error_text(error) : std::string();
}

WorkFolder::WorkFolder(const fs::path& home) {
    std::error_code error;
    fs::create_directory(home, error);
    // Creating a home that already exists does no harm; this look at the path itself decides, and
    // turns away a link even to a folder.
    if (fs::symlink_status(home, error).type() != fs::file_type::directory) {
        why_not_ = home.string() + " is not a folder";
        return;
    }
    std::random_device seed;
    std::mt19937_64 draw(seed());
    for (int tries = 0; tries < 16; ++tries) {
        fs::path mine = home / std::to_string(draw());
        // True only when this call made the folder, so a number already taken leads to another
        // draw, 16 at most.
        if (fs::create_directory(mine, error)) {
            fs::permissions(mine, fs::perms::owner_all, error);
            path_ = mine;
            return;
        }
    }
    why_not_ = "cannot make a folder in " + home.string() + (error ? ": " + error_text(error) : "");
}

WorkFolder::~WorkFolder() {
    std::error_code error;
    // An empty path_ means no folder was made; `home` itself stays.
    if (!path_.empty()) fs::remove_all(path_, error);
}
