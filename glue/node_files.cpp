// The node runner's files (node_files.h).
#include "glue/node_files.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <system_error>

#include "common/chain.h"
#include "platform/dos_path.h"

namespace node {

namespace {

// Prepares the files of one chain run and carries its result back: it makes a fresh folder, links
// or copies programs, configuration and texts into it, and later checks the finished message and
// swaps it in. Text going in passes through one line-end converter, and the caller's text is
// worked out from the converted copy, so that it can be compared byte for byte with the finished
// message. Functions that can fail for a reason worth logging return false and put that reason in
// why_not.
struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, Closer>;

File open_file(const fs::path& path, const char* mode) { return File(std::fopen(path.string().c_str(), mode)); }

std::string why(const fs::path& path, const char* what) { return path.string() + ": " + what; }

bool close_written(File& file, const fs::path& path, std::string& why_not) {
    // Buffered bytes may fail only when they reach the disk, so success is known after the flush
    // and the close, not after the writes.
    bool good = std::fflush(file.get()) == 0 && !std::ferror(file.get());
    // release() keeps the smart pointer from closing the file a second time, and fclose stands
    // left of && so that it runs even after a failed flush.
    good = std::fclose(file.release()) == 0 && good;
    if (!good) why_not = why(path, "cannot be written");
    return good;
}

// Writes the bytes with a CR before every LF that has none; `previous` is
// the byte written last, across calls.
void put_with_dos_line_ends(std::FILE* out, const char* bytes, std::size_t count, char& previous) {
    for (std::size_t i = 0; i < count; ++i) {
        // Since `previous` outlives a block, a CR ending one block and an LF starting the next
        // stay one pair. "a\nb\r\n" becomes "a\r\nb\r\n".
        if (bytes[i] == '\n' && previous != '\r') std::fputc('\r', out);
        std::fputc(bytes[i], out);
        previous = bytes[i];
    }
}

}  // namespace

// A missing file, or one that is not a regular file, gives the default state, so two such states
// compare equal.
FileState state_of(const fs::path& file) {
    std::error_code error;
    FileState state;
    if (!fs::is_regular_file(file, error)) return state;
    state.exists = true;
    state.size = fs::file_size(file, error);
    state.modified = fs::last_write_time(file, error);
    return state;
}

bool copy_with_dos_line_ends(const fs::path& from, const fs::path& to, std::string& why_not) {
    File in = open_file(from, "rb");
    if (!in) return why_not = why(from, "cannot be read"), false;
    File out = open_file(to, "wb");
    if (!out) return why_not = why(to, "cannot be made"), false;
    char previous = 0;
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, in.get())) > 0) put_with_dos_line_ends(out.get(), block, got, previous);
    // fread returns 0 at the end and on an error alike; only ferror tells a complete copy from a
    // cut one.
    if (std::ferror(in.get())) return why_not = why(from, "cannot be read"), false;
    return close_written(out, to, why_not);
}

bool copied_text_of(const fs::path& file, std::string& text, std::string& why_not) {
    File in = open_file(file, "rb");
    if (!in) return why_not = why(file, "cannot be read"), false;
    text.clear();
    bool in_line = false, after_cr = false;
    int c;
    while ((c = std::fgetc(in.get())) != EOF && c != '\x1a') {
        // The CR before this LF has already put out both bytes of the line end, so the LF is
        // dropped. An LF without a CR before it stays as a byte of the line.
        if (c == '\n' && after_cr) {
            after_cr = false;
            continue;
        }
        after_cr = c == '\r';
        if (c == '\r') {
            text += "\r\n";
            in_line = false;
        } else {
            if (c != '\0') text += static_cast<char>(c);
            in_line = true;
        }
    }
    // A last line without a line end gets one: "ab" gives "ab\r\n", while an empty file gives
    // empty text.
    if (in_line) text += "\r\n";
    return true;
}

bool begins_with(const fs::path& file, const std::string& text) {
    File in = open_file(file, "rb");
    if (!in) return false;
    std::string head(text.size(), '\0');
    // A file shorter than `text` fails on the count; an empty `text` matches whenever the file
    // opens.
    return std::fread(head.data(), 1, head.size(), in.get()) == head.size() && head == text;
}

fs::path entry_in_any_case(const fs::path& dir, const std::string& name, bool& twins) {
    std::error_code error;
    fs::path found;
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        if (platform::same_in_any_case(entry.path().filename().string(), name)) {
            found = entry.path();
            ++count;
        }
    }
    twins = count > 1;
    return count == 1 ? found : fs::path();
}

void remove_what_can_go(const fs::path& folder) {
    std::error_code error;
    // symlink_status does not follow links, so a link to a directory is removed itself and the
    // directory it points to keeps its contents.
    if (fs::is_directory(fs::symlink_status(folder, error))) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) remove_what_can_go(entry.path());
    }
    // Runs after the contents are gone, because remove takes only an empty directory; one that
    // still holds something stays, and the error is ignored.
    fs::remove(folder, error);
}

bool fresh_chain_folder(const fs::path& node_home, fs::path& folder, std::string& why_not) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(node_home, error)) {
        // The prefix includes the hyphen, so chain.log in the same folder is kept.
        if (entry.path().filename().string().rfind("chain-", 0) == 0) remove_what_can_go(entry.path());
    }
    for (int number = 1; number < 1000; ++number) {
        folder = node_home / ("chain-" + std::to_string(number));
        // Returns false without an error when the folder already exists, which moves on to the
        // next number: with chain-1 left behind, chain-2 is made. A real error ends the search.
        if (fs::create_directory(folder, error)) return true;
        if (error) break;
    }
    why_not = node_home.string() + ": no new folder can be made" + (error ? " (" + error.message() + ")" : "");
    return false;
}

bool link_or_copy(const fs::path& from, const fs::path& to, std::string& why_not) {
    std::error_code error;
    // A hard link shares its bytes with `from`, so writing through `to` would change the original
    // too.
    fs::create_hard_link(from, to, error);
    if (!error) return true;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) why_not = why(to, error.message().c_str());
    return !error;
}

// The signature directory is the text up to the first line end.
static_assert(chain::signature_directory_line == 1);

bool copy_configuration(const fs::path& from, const fs::path& to, const fs::path& exec, std::string& why_not) {
    File in = open_file(from, "rb");
    if (!in) return why_not = why(from, "cannot be read"), false;
    std::string text;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, in.get())) > 0) text.append(block, got);
    // With no line end the result is npos, and substr then takes the whole text as the directory.
    std::size_t line_end = text.find_first_of("\r\n\x1a");
    std::string directory = text.substr(0, line_end);
    fs::path host(platform::host_separators(directory));
    // The root name is tested too, so that a Windows path such as C:sigs, which has a drive but no
    // root directory, is left alone. With exec C:\bbs, a first line "sigs" becomes "C:\bbs\sigs".
    if (!directory.empty() && !host.has_root_directory() && !host.has_root_name()) {
        text = exec.string() + "\\" + text;
    }
    File out = open_file(to, "wb");
    if (!out) return why_not = why(to, "cannot be made"), false;
    char previous = 0;
    put_with_dos_line_ends(out.get(), text.data(), text.size(), previous);
    return close_written(out, to, why_not);
}

bool replace_with(const fs::path& target, const fs::path& finished, std::string& why_not) {
    // Lies in the target's own folder, so the rename stays within one file system and needs no
    // copying.
    fs::path beside = target;
    beside += ".orvnew";
    std::error_code error;
    // Made anew, never written through whatever lies there under that name.
    fs::remove(beside, error);
    fs::copy_file(finished, beside, fs::copy_options::none, error);
    // The finished message is no easier to read than the caller's own.
    std::error_code no_target;
    fs::perms mode = fs::status(target, no_target).permissions();
    // Set before the rename, so the target's name never shows the new contents with other
    // permissions. If the target's status cannot be read, the copy keeps the permissions it has.
    if (!error && !no_target) fs::permissions(beside, mode, error);
    if (!error) fs::rename(beside, target, error);
    if (error) {
        // The reason is taken first, because the remove below overwrites `error`.
        why_not = why(target, error.message().c_str());
        fs::remove(beside, error);
        return false;
    }
    return true;
}

bool holds_text(const fs::path& file, const std::string& text) {
    File in = open_file(file, "rb");
    if (!in) return false;
    std::string content;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, in.get())) > 0) {
        content.append(block, got);
        if (content.find(text) != std::string::npos) return true;
        // Keeps the last text.size() bytes, so a match split between two blocks is still found,
        // while memory stays bounded. For the 13 bytes of "Error writing", 13 are carried over.
        if (content.size() > text.size()) content.erase(0, content.size() - text.size());
    }
    return false;
}

void log_line(const fs::path& log, const std::string& node, const std::string& text) {
    char stamp[32] = "";
    std::time_t now = std::time(nullptr);
    // If the local time cannot be had, the stamp stays empty and the line is still written.
    if (const std::tm* local = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", local);
    std::string line = std::string(stamp) + " node " + node + ": " + text + "\r\n";
    if (File out = open_file(log, "ab")) std::fwrite(line.data(), 1, line.size(), out.get());
}

}  // namespace node
