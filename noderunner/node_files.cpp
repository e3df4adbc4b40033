// The node runner's files (node_files.h).
#include "noderunner/node_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <system_error>

#include "common/chain.h"
#include "common/tagline_header.h"
#include "noderunner/copied_text.h"
#include "platform/dos_path.h"
#include "platform/own_files.h"

namespace node {

namespace {

constexpr std::size_t block_size = 65536;

struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, Closer>;

File open_for_reading(const fs::path& path) { return File(platform::open_regular_for_reading(path.string())); }
File open_for_writing(const fs::path& path, bool append = false) {
    return File(platform::open_regular_for_writing(path.string(), append));
}

std::string why(const fs::path& path, const char* what) { return path.string() + ": " + what; }

bool close_written(File& file, const fs::path& path, std::string& why_not) {
    bool good = std::fflush(file.get()) == 0 && !std::ferror(file.get());
    good = std::fclose(file.release()) == 0 && good;
    if (!good) why_not = why(path, "cannot be written");
    return good;
}

// Appends the bytes to `out` with a CR before every LF that has none;
// `previous` is the byte taken last, across calls.
void add_with_dos_line_ends(const char* bytes, std::size_t count, char& previous, std::string& out) {
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n' && previous != '\r') out += '\r';
        out += bytes[i];
        previous = bytes[i];
    }
}

bool put_with_dos_line_ends(std::FILE* out, const char* bytes, std::size_t count, char& previous) {
    std::string block;
    block.reserve(count + count / 8);
    add_with_dos_line_ends(bytes, count, previous, block);
    return std::fwrite(block.data(), 1, block.size(), out) == block.size();
}

// Feeds the caller's text, as the message copy stage appends it for the
// BBS's message file `message` (copied with DOS line ends into the stage
// directory), to `take` a block at a time; false when `take` says stop or
// the message cannot be read.
template <typename Take>
bool each_block_of_callers_text(const fs::path& message, Take take) {
    File in = open_for_reading(message);
    if (!in) return false;
    CopiedText copied;
    std::string dos, out;
    char previous = 0;
    char block[block_size];
    std::size_t got;
    while (!copied.ended() && (got = std::fread(block, 1, sizeof block, in.get())) > 0) {
        dos.clear();
        add_with_dos_line_ends(block, got, previous, dos);
        out.clear();
        copied.feed(dos.data(), dos.size(), out);
        if (!take(out)) return false;
    }
    if (std::ferror(in.get())) return false;
    out.clear();
    copied.finish(out);
    return take(out);
}

}  // namespace

FileState state_of(const fs::path& file) {
    std::error_code error;
    FileState state;
    if (platform::entry_kind(file.string()) != platform::EntryKind::regular_file) return state;
    state.exists = true;
    state.size = fs::file_size(file, error);
    state.modified = fs::last_write_time(file, error);
    return state;
}

std::uint64_t digest_of(const fs::path& file) {
    File in = open_for_reading(file);
    if (!in) return 0;
    std::uint64_t digest = 14695981039346656037ull;
    unsigned char block[block_size];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, in.get())) > 0) {
        for (std::size_t i = 0; i < got; ++i) digest = (digest ^ block[i]) * 1099511628211ull;
    }
    return std::ferror(in.get()) ? 0 : digest;
}

bool copy_with_dos_line_ends(const fs::path& from, const fs::path& to, std::string& why_not) {
    File in = open_for_reading(from);
    if (!in) return why_not = why(from, "cannot be read as a regular file"), false;
    File out = open_for_writing(to);
    if (!out) return why_not = why(to, "cannot be made"), false;
    char previous = 0;
    char block[block_size];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, in.get())) > 0) {
        if (!put_with_dos_line_ends(out.get(), block, got, previous)) return why_not = why(to, "cannot be written"), false;
    }
    if (std::ferror(in.get())) return why_not = why(from, "cannot be read"), false;
    return close_written(out, to, why_not);
}

bool copy_drop_file(const fs::path& from, const fs::path& to, std::string& user_name, std::string& why_not) {
    File in = open_for_reading(from);
    if (!in) return why_not = why(from, "cannot be read as a regular file"), false;
    // The lines up to the user name, each ended by CR, LF or CR LF: no more
    // of the file is read, however large it is.
    std::string head(bbs_user_name_line * (longest_drop_file_line + 2), '\0');
    head.resize(std::fread(head.data(), 1, head.size(), in.get()));
    if (std::ferror(in.get())) return why_not = why(from, "cannot be read"), false;
    std::string lines;
    user_name.clear();
    std::size_t at = 0;
    for (int taken = 0; taken < bbs_user_name_line && at < head.size(); ++taken) {
        std::size_t end = std::min(head.find_first_of("\r\n\x1a", at), head.size());
        if (end - at > longest_drop_file_line) {
            return why_not = why(from, ("has a line longer than " + std::to_string(longest_drop_file_line) +
                                        " bytes where the user number and name stand").c_str()),
                   false;
        }
        const std::string line = head.substr(at, end - at);
        if (taken + 1 == bbs_user_name_line) user_name = line;
        lines += line + "\r\n";
        if (end == head.size() || head[end] == '\x1a') break;
        at = end + (head.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    File out = open_for_writing(to);
    if (!out || std::fwrite(lines.data(), 1, lines.size(), out.get()) != lines.size()) {
        return why_not = why(to, "cannot be made"), false;
    }
    return close_written(out, to, why_not);
}

namespace {

// The first bytes of a line that tell whether the line is a tagline line.
constexpr std::size_t line_start_looked_at = 512;

// The text a caller's screen shows of the line's start, colour codes of
// every language left out: Ctrl-A codes, WWIV's pipe and heart codes and
// escape sequences.
std::string shown_text(const std::string& line) {
    std::string shown;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const bool pipe_code = c == '|' && i + 2 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])) &&
                               std::isdigit(static_cast<unsigned char>(line[i + 2]));
        if (c == '\x01' || c == '\x03') {
            ++i;
        } else if (pipe_code) {
            i += 2;
        } else if (c == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            for (i += 2; i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i])); ++i) {
            }
        } else {
            shown += c;
        }
    }
    return shown;
}

// The tagline header as a caller reads it: "---ORVD v1.1 * ".
std::string header_as_shown() { return shown_text(std::string(tagline_header)); }

// Whether bytes fed to it, as a BBS shows them, show anything, before the
// first Ctrl-Z and after it. Blanks, control bytes and colour codes of any
// language (Ctrl-A and heart codes, WWIV's pipe codes, escape sequences)
// show nothing.
class ShownBytes {
public:
    void feed(const char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) take(static_cast<unsigned char>(bytes[i]));
    }
    void finish() {
        if (state_ == State::pipe || state_ == State::pipe_digit) shows();
    }
    bool shown_before_end = false;
    bool shown_after_end = false;

private:
    enum class State { text, code_letter, escape, sequence, pipe, pipe_digit };
    void shows() { (after_end_ ? shown_after_end : shown_before_end) = true; }
    void take(unsigned char c) {
        switch (state_) {
        case State::code_letter:
            state_ = State::text;
            return;
        case State::escape:
            state_ = c == '[' ? State::sequence : State::text;
            return;
        case State::sequence:
            if (std::isalpha(c)) state_ = State::text;
            return;
        case State::pipe:
            if (std::isdigit(c)) {
                state_ = State::pipe_digit;
                return;
            }
            shows();
            break;
        case State::pipe_digit:
            state_ = State::text;
            if (std::isdigit(c)) return;
            shows();
            break;
        case State::text:
            break;
        }
        state_ = State::text;
        if (c == '\x01' || c == '\x03') state_ = State::code_letter;
        else if (c == '\x1b') state_ = State::escape;
        else if (c == '|') state_ = State::pipe;
        else if (c == '\x1a') after_end_ = true;
        else if (c > ' ' && c != 0x7f) shows();
    }
    State state_ = State::text;
    bool after_end_ = false;
};

}  // namespace

bool look_at_callers_text(const fs::path& message, CallersText& text, std::string& why_not) {
    text = {};
    // A line that shows the tagline header at its start is the chain's,
    // whatever colour codes an editor or a BBS wrote around it (an editor
    // writes them back in its own order, WWIV takes pipe codes): a line that
    // quotes one begins with the quote's mark instead.
    static const std::string header = header_as_shown();
    std::string line;
    bool after_cr = false;
    auto line_ended = [&] {
        if (shown_text(line).compare(0, header.size(), header) == 0) text.signed_once = true;
        line.clear();
    };
    bool read = each_block_of_callers_text(message, [&](const std::string& block) {
        text.size += block.size();
        // The copied text ends every line with CR LF; a lone LF is a byte of the line.
        for (const char c : block) {
            if (c == '\n' && after_cr) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                line_ended();
            } else if (line.size() < line_start_looked_at) {
                line += c;
            }
            after_cr = c == '\r';
        }
        return true;
    });
    if (!line.empty()) line_ended();
    // What the BBS would post of the message file as it stands, Ctrl-Z and
    // all: a message that shows nothing is blank, whatever the copy keeps.
    ShownBytes shown;
    if (read) {
        File in = open_for_reading(message);
        char block[block_size];
        std::size_t got;
        while (in && (got = std::fread(block, 1, sizeof block, in.get())) > 0) shown.feed(block, got);
        read = in && !std::ferror(in.get());
        shown.finish();
    }
    text.blank = !shown.shown_before_end && !shown.shown_after_end;
    text.goes_on_after_its_end = shown.shown_after_end;
    if (!read) why_not = why(message, "cannot be read");
    return read;
}

bool begins_with_callers_text(const fs::path& finished, const fs::path& message) {
    File in = open_for_reading(finished);
    if (!in) return false;
    std::string head;
    return each_block_of_callers_text(message, [&](const std::string& block) {
        head.resize(block.size());
        return std::fread(head.data(), 1, head.size(), in.get()) == head.size() && head == block;
    });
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
    if (platform::entry_kind(folder.string()) == platform::EntryKind::folder) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) remove_what_can_go(entry.path());
    }
    fs::remove(folder, error);
}

bool fresh_chain_folder(const fs::path& node_home, fs::path& folder, std::string& why_not) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(node_home, error)) {
        if (entry.path().filename().string().rfind(chain_folder_prefix, 0) == 0) remove_what_can_go(entry.path());
    }
    for (int number = 1; number < 1000; ++number) {
        folder = node_home / (std::string(chain_folder_prefix) + std::to_string(number));
        if (fs::create_directory(folder, error)) return true;
        if (error) break;
    }
    why_not = node_home.string() + ": no new folder can be made" + (error ? " (" + error.message() + ")" : "");
    return false;
}

bool link_or_copy(const fs::path& from, const fs::path& to, std::string& why_not) {
    std::error_code error;
    fs::create_hard_link(from, to, error);
    if (!error) return true;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) why_not = why(to, error.message().c_str());
    return !error;
}

// The signature directory is the text up to the first line end.
static_assert(chain::signature_directory_line == 1);

bool copy_configuration(const fs::path& from, const fs::path& to, const fs::path& exec, std::string& why_not,
                        const std::string& signature_directory) {
    // Four short lines; a file of more than this is no configuration.
    constexpr std::size_t longest_configuration = 65536;
    File in = open_for_reading(from);
    if (!in) return why_not = why(from, "cannot be read as a regular file"), false;
    std::string text(longest_configuration + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), in.get()));
    if (text.size() > longest_configuration) return why_not = why(from, "is too large for a configuration file"), false;
    std::size_t line_end = text.find_first_of("\r\n\x1a");
    std::string directory = text.substr(0, line_end);
    if (!signature_directory.empty()) {
        text.replace(0, directory.size(), signature_directory);
    } else {
        fs::path host(platform::host_separators(directory));
        if (!directory.empty() && !host.has_root_directory() && !host.has_root_name()) text = exec.string() + "\\" + text;
    }
    File out = open_for_writing(to);
    if (!out) return why_not = why(to, "cannot be made"), false;
    char previous = 0;
    if (!put_with_dos_line_ends(out.get(), text.data(), text.size(), previous)) return why_not = why(to, "cannot be written"), false;
    return close_written(out, to, why_not);
}

fs::path beside(const fs::path& target) {
    fs::path name = target;
    name += ".orvnew";
    return name;
}

bool replace_with(const fs::path& target, const fs::path& finished, std::string& why_not) {
    const fs::path next = beside(target);
    std::error_code error;
    // Made anew, never written through whatever lies there under that name.
    if (!platform::remove_file_or_link(next.string())) return why_not = why(next, "is in the way"), false;
    fs::rename(finished, next, error);
    if (error) {
        // Another file system: a copy, made where nothing lay.
        error.clear();
        fs::copy_file(finished, next, fs::copy_options::none, error);
    }
    // The finished message is no easier to read than the caller's own.
    std::error_code no_target;
    fs::perms mode = fs::symlink_status(target, no_target).permissions();
    if (!error && !no_target) fs::permissions(next, mode, error);
    if (!error) fs::rename(next, target, error);
    if (error) {
        why_not = why(target, error.message().c_str());
        platform::remove_file_or_link(next.string());
        return false;
    }
    return true;
}

bool holds_text(const fs::path& file, const std::string& text) {
    File in = open_for_reading(file);
    if (!in) return false;
    std::string content;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, in.get())) > 0) {
        content.append(block, got);
        if (content.find(text) != std::string::npos) return true;
        if (content.size() > text.size()) content.erase(0, content.size() - text.size());
    }
    return false;
}

void log_line(const fs::path& log, const std::string& node, const std::string& text) {
    if (log.empty()) return;
    char stamp[32] = "";
    std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", local);
    std::string line = std::string(stamp) + " node " + node + ": " + text + "\r\n";
    if (File out = open_for_writing(log, true)) std::fwrite(line.data(), 1, line.size(), out.get());
}

}  // namespace node
