// orvcheck's rules and their checks (orvcheck_rules.h). The files, the
// lines and the programs are the chain's (common/chain.h). Files are read a
// block at a time, so a huge file costs time, not memory.
#include "tools/orvcheck_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string_view>

#include "common/chain.h"
#include "common/names.h"
#include "common/tagline_draw.h"
#include "common/tagline_header.h"
#include "common/text_file.h"
#include "platform/command.h"
#include "platform/dos_path.h"
#include "platform/file_identity.h"
#include "platform/file_status.h"
#include "platform/interpreter.h"
#include "platform/terminal.h"
#include "tools/attribute_codes.h"
#include "tools/node_folders.h"
#include "tools/text_lines.h"
#include "tools/visible_text.h"

namespace fs = std::filesystem;

namespace orvcheck {

// Every line goes to the terminal in one write, as the terminal services
// hand text to it (on a Windows console as Unicode).
void show_line(const std::string& line) { platform::write_to_terminal(line + "\n"); }

void Report::say(const char* kind, const std::string& text) { show_line(kind + text); }

// Text with its control bytes written visibly, as \r, \n, \x01 ...: C0
// bytes and DEL, and the C1 controls in the form that the sysop's terminal
// would obey, as orvview shows a file: on a UTF-8 terminal their UTF-8
// forms (C2 80 to C2 9F) in a UTF-8 text, and any other text in CP437
// glyphs; single bytes on a terminal of another one-byte character set.
std::string visible(std::string_view text) {
    static const platform::TerminalCharset terminal = platform::terminal_charset();
    ShownAs as = shown_on(terminal, is_utf8_text(text));
    return escaped(text, as);
}

namespace {

constexpr std::size_t widest_tagline = 80 - tagline_header_width;  // an 80-column row after the header

// The names of a list, one blank between each two, or `last_glue` between the last two.
template <std::size_t count>
std::string listed(const std::string_view (&names)[count], const std::string& glue = " ",
                   const std::string& last_glue = " ") {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) (list += i == 0 ? "" : i + 1 == count ? last_glue : glue) += names[i];
    return list;
}

constexpr std::string_view program_suffix = PROGRAM_SUFFIX;
constexpr std::size_t longest_list = 10;
// What cmd.exe runs by a bare name: programs, batch files, and through their
// file association the scripts of the Windows Script Host; and besides these
// whatever else the host's PATHEXT names (extensions_run_by_name).
constexpr std::string_view interpreter_extensions[] = {".com", ".exe", ".bat", ".cmd", ".vbs",
                                                       ".vbe", ".js",  ".jse", ".wsf", ".wsh"};
// What a chain that did not end leaves behind.
constexpr std::string_view left_over_files[] = {chain::work_file, chain::message_file};
// The BBS set-ups that the sysop's guide describes, and where.
constexpr const char* described_set_up = "editor set-ups for Synchronet 3 and WWIV 5: see the sysop's guide, sysop-guide.txt";

// The chain's files and lines as the messages name them.
const std::string configuration_name(chain::configuration_file);
const std::string wrapper_name(chain::wrapper_file);
const std::string drop_name(chain::drop_file);
const std::string taglines_name(chain::tagline_file);
const std::string configuration_note(chain::configuration_note);

// A small count in words, as the messages give it: "four lines".
std::string in_words(std::size_t count) {
    static const char* const words[] = {"no", "one", "two", "three", "four", "five", "six",
                                        "seven", "eight", "nine", "ten", "eleven", "twelve"};
    return count < std::size(words) ? words[count] : std::to_string(count);
}

// "the fourth".
std::string ordinal_in_words(std::size_t number) {
    static const char* const words[] = {"", "first", "second", "third", "fourth", "fifth", "sixth",
                                        "seventh", "eighth", "ninth", "tenth", "eleventh", "twelfth"};
    return number < std::size(words) ? words[number] : std::to_string(number) + "th";
}

std::string line_of(int number, const std::string& file) { return "line " + std::to_string(number) + " of " + file; }


std::string counted(std::size_t count, const std::string& thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}


// A path as the stages would name it (on Win32 in the OEM code page).
std::string spelt(const fs::path& path) { return platform::stage_spelling(path).bytes; }

std::string in_quotes(std::string_view text) {
    std::string quoted = visible(text);
    quoted.insert(quoted.begin(), '"');
    quoted.push_back('"');
    return quoted;
}

// Numbers of lines, at most `longest_list` of them, then how many more.
std::string line_list(const std::vector<std::string>& items) {
    std::string list;
    for (std::size_t i = 0; i < items.size() && i < longest_list; ++i) list += (i ? ", " : "") + items[i];
    if (items.size() > longest_list) list += ", and " + std::to_string(items.size() - longest_list) + " more";
    return list;
}

// Hands the file's bytes to `each` a block at a time while it returns true;
// false when the file cannot be read.
template <class Each>
bool for_each_block(const fs::path& path, Each each) {
    std::error_code no_throw;
    if (!fs::is_regular_file(path, no_throw)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return false;
    static char block[64 * 1024];
    while (file.read(block, sizeof block) || file.gcount() > 0) {
        if (!each(std::string_view(block, static_cast<std::size_t>(file.gcount())))) break;
    }
    return !file.bad();
}

// The first `limit` bytes of a file and its whole size.
struct FileStart {
    std::string bytes;
    std::uintmax_t size = 0;
};

std::optional<FileStart> read_start(const fs::path& path, std::size_t limit) {
    FileStart start;
    bool readable = for_each_block(path, [&](std::string_view block) {
        start.bytes += block.substr(0, limit - start.bytes.size());
        return start.bytes.size() < limit;
    });
    std::error_code no_throw;
    start.size = fs::file_size(path, no_throw);
    if (!readable || no_throw) return std::nullopt;
    return start;
}

std::string lower_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An entry of a directory with its name in the stages' bytes; `spelt` is
// false when their code page has no byte for a character of it (Win32).
struct Entry {
    std::string name;
    fs::path path;
    bool spelt = true;
};

// The entries of `dir` by name; none when it cannot be listed.
std::vector<Entry> entries_of(const fs::path& dir) {
    std::vector<Entry> entries;
    std::error_code no_throw;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, no_throw)) {
        platform::Spelling name = platform::stage_spelling(entry.path().filename());
        entries.push_back({name.bytes, entry.path(), name.whole});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

// The entry of `dir` that the interpreter takes for `name`, as the system's
// DOS name rule finds it: the one of that exact name, or else the only one
// whose name differs in letter case alone. `twins` counts those.
std::optional<Entry> find_entry(const fs::path& dir, const std::string& name, int& twins) {
    std::optional<Entry> other_case;
    twins = 0;
    for (const Entry& entry : entries_of(dir)) {
        if (!entry.spelt) continue;
        if (entry.name == name) return entry;
        if (lower_case(entry.name) == lower_case(name)) other_case = entry, ++twins;
    }
    if (twins == 1) return other_case;
    return std::nullopt;
}

bool ends_with_in_any_case(const std::string& name, std::string_view tail) {
    return name.size() >= tail.size() && lower_case(name.substr(name.size() - tail.size())) == tail;
}

// The signature directory of the configuration file, when it exists.
std::optional<fs::path> check_configuration(const fs::path& dir, Report& report) {
    constexpr std::size_t all_lines = chain::configuration_lines;
    TextLines text = read_text_lines(spelt(dir / chain::configuration_file), all_lines);
    std::error_code no_throw;
    if (!fs::is_regular_file(dir / chain::configuration_file, no_throw) || !text.failure.empty()) {
        report.failed(configuration_name + " is missing or cannot be read");
        return std::nullopt;
    }
    const std::vector<std::string>& lines = text.lines;
    const std::string& note = text.count < all_lines ? configuration_note : lines[chain::note_line - 1];
    if (text.count < all_lines) {
        report.failed(configuration_name + " has " + counted(text.count, "line") + "; the stages need " +
                      in_words(all_lines) + ": signature directory, reserved line, BBS directory, " +
                      in_quotes(configuration_note));
    } else if (note != configuration_note) {
        report.failed(line_of(chain::note_line, configuration_name) + " is " + in_quotes(note) + ", not " +
                      in_quotes(configuration_note));
    } else {
        report.passed(configuration_name + " has its " + in_words(all_lines) + " lines");
    }
    if (text.count > all_lines)
        report.warned(configuration_name + " has " + counted(text.count, "line") + "; lines after the " +
                      ordinal_in_words(all_lines) + " are never read");
    if (lines.size() < chain::signature_directory_line) return std::nullopt;

    const std::string& directory = lines[chain::signature_directory_line - 1];
    if (directory.empty()) {
        report.failed(line_of(chain::signature_directory_line, configuration_name) + " names no signature directory");
        return std::nullopt;
    }
    // Named as the stages name it, by the DOS name rule and in their code
    // page, from DIR as they do from the exec directory.
    std::string named = spelt(dir / platform::tool_path(platform::host_separators(directory)));
    fs::path signatures = platform::tool_path(platform::host_path(named));
    bool exists = fs::is_directory(signatures, no_throw);
    if (exists) {
        report.passed("signature directory " + in_quotes(directory) + " exists (" + visible(spelt(signatures)) + ")");
    } else {
        report.failed("signature directory " + in_quotes(directory) + " on " +
                      line_of(chain::signature_directory_line, configuration_name) + " does not exist (" +
                      visible(spelt(signatures)) + ")");
    }
    if (directory.back() == '\\') report.warned("signature directory " + in_quotes(directory) + " ends with a backslash; the stages add one of their own");
    if (!exists) return std::nullopt;
    if (platform::is_same_file(signatures, dir)) {
        report.failed("signature directory " + in_quotes(directory) +
                      " is the checked directory itself: a caller named after one of its files (" +
                      std::string(chain::work_file) + ", " + configuration_name + ", " + wrapper_name +
                      ") would get that file appended to the message");
        return std::nullopt;
    }
    return signatures;
}

// Where `actual` first departs from the wrapper's text, in words; `actual`
// may be the start of a longer file of `actual_size` bytes.
std::string first_difference(const std::string& expected, const std::string& actual, std::uintmax_t actual_size) {
    std::size_t at = static_cast<std::size_t>(
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end()).first - expected.begin());
    if (at == expected.size())
        return "it has " + counted(static_cast<std::size_t>(actual_size - at), "byte") + " more after line " +
               std::to_string(chain::wrapper_lines.size());
    std::size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
    line_start = line_start == std::string::npos || line_start >= at ? 0 : line_start + 1;
    std::size_t number = static_cast<std::size_t>(std::count(expected.begin(), expected.begin() + line_start, '\n')) + 1;
    std::size_t expected_end = expected.find('\n', line_start) + 1;
    std::size_t actual_end = std::min(actual.find('\n', line_start), actual.size() - 1) + 1;
    std::string want = expected.substr(line_start, expected_end - line_start);
    if (at == actual.size()) return "it ends in line " + std::to_string(number) + ", which should be " + in_quotes(want);
    return "line " + std::to_string(number) + " is " + in_quotes(actual.substr(line_start, actual_end - line_start)) +
           ", not " + in_quotes(want);
}

void check_wrapper(const fs::path& dir, Report& report) {
    std::string expected;
    for (std::string_view line : chain::wrapper_lines) (expected += line) += "\r\n";
    // Enough to show the first differing line whole, however long the file.
    std::optional<FileStart> start = read_start(dir / chain::wrapper_file, expected.size() + longest_line);
    if (!start) return report.failed(wrapper_name + " is missing or cannot be read");
    if (start->bytes == expected && start->size == expected.size())
        return report.passed(wrapper_name + " is the installer's wrapper, byte for byte (" +
                             counted(chain::wrapper_lines.size(), "line") + ")");
    report.failed(wrapper_name + " is not the wrapper that the installer writes: " +
                  first_difference(expected, start->bytes, start->size));
}

// cmd.exe runs NAME.COM before NAME.EXE: a .com file left by an older
// installation would run in place of the stage. doscmd tries the bare name
// first, which is the stage's own.
void warn_of_program_in_its_place(const fs::path& dir, std::string_view stage, Report& report) {
    if (program_suffix != ".exe") return;
    int twins = 0;
    std::optional<Entry> before = find_entry(dir, std::string(stage) + ".com", twins);
    std::error_code no_throw;
    if (!before || !fs::is_regular_file(before->path, no_throw)) return;
    report.warned(in_quotes(before->name) + " lies beside " + std::string(stage) +
                  ".exe: the interpreter runs it in the stage's place");
}

void check_programs(const fs::path& dir, Report& report) {
    std::string names;
    int missing = 0;
    for (std::string_view stage : chain::stage_programs) {
        std::string name = std::string(stage) + std::string(program_suffix);
        names += (names.empty() ? "" : " ") + name;
        int twins = 0;
        std::optional<Entry> found = find_entry(dir, name, twins);
        std::error_code no_throw;
        if (found && fs::is_regular_file(found->path, no_throw)) {
            warn_of_program_in_its_place(dir, stage, report);
            continue;
        }
        ++missing;
        if (found) report.failed("stage program " + name + " is there but is no file");
        else if (twins > 1) report.failed("stage program " + name + " is missing; " + std::to_string(twins) +
                                          " names differ from it in letter case alone, and the interpreter takes none");
        else report.failed("stage program " + name + " is missing");
    }
    if (missing == 0)
        report.passed("the " + in_words(std::size(chain::stage_programs)) + " stage programs are there: " + names);
}

// The node runner, which the modern BBS set-ups of the sysop's guide start,
// and the interpreter it runs the wrapper with, where that lies beside it.
void check_node_runner(const fs::path& dir, Report& report) {
    std::vector<std::string> wanted = {std::string(chain::node_runner) + std::string(program_suffix)};
    if (!platform::interpreter_beside_programs.empty()) wanted.emplace_back(platform::interpreter_beside_programs);
    std::string names, missing;
    for (const std::string& name : wanted) {
        names += (names.empty() ? "" : " ") + name;
        int twins = 0;
        std::optional<Entry> found = find_entry(dir, name, twins);
        std::error_code no_throw;
        if (!found || !fs::is_regular_file(found->path, no_throw)) missing += (missing.empty() ? "" : " and ") + name;
    }
    if (missing.empty()) report.passed("the node runner is there: " + names);
    else report.warned(missing + " missing: the Synchronet 3 and WWIV 5 set-ups of the sysop's guide run the chain through it");
}

// The wrapper runs the foreign programs, which the system does not have; the
// interpreter runs whatever answers to those names.
void check_unwanted_programs(const fs::path& dir, const std::string& where, Report& report) {
    static const std::vector<std::string> host_extensions = platform::extensions_run_by_name();
    int found = 0;
    for (const Entry& entry : entries_of(dir)) {
        std::string lower = lower_case(entry.name);
        for (std::string_view program : chain::foreign_programs) {
            if (lower.rfind(program, 0) != 0) continue;
            std::string_view extension = std::string_view(lower).substr(program.size());
            bool runs = extension == program_suffix ||
                        std::find(std::begin(interpreter_extensions), std::end(interpreter_extensions), extension) !=
                            std::end(interpreter_extensions) ||
                        std::find(host_extensions.begin(), host_extensions.end(), extension) != host_extensions.end();
            std::error_code no_throw;
            if (!runs || !entry.spelt || fs::is_directory(entry.path, no_throw)) continue;
            ++found;
            report.warned(in_quotes(entry.name) + " lies in " + where + ": the wrapper runs " + std::string(program) +
                          " for every message, and so runs this program");
        }
    }
    if (found == 0) report.passed("no program " + listed(chain::foreign_programs, ", ", " or ") + " lies in " + where);
}

void check_left_overs(const fs::path& dir, Report& report) {
    int found = 0;
    for (const Entry& entry : entries_of(dir)) {
        std::string lower = lower_case(entry.name);
        if (!entry.spelt || std::find(std::begin(left_over_files), std::end(left_over_files), lower) == std::end(left_over_files))
            continue;
        ++found;
        report.failed(in_quotes(entry.name) + " is left over from a chain that did not end: the next caller's message "
                      "would carry its text");
    }
    if (found == 0) report.passed("no " + listed(left_over_files, ", ", " or ") + " is left over from a chain");
}

// Each character in quotes, as a list: "\", "/" or ":".
std::string quoted_characters(std::string_view characters) {
    std::string text;
    for (std::size_t i = 0; i < characters.size(); ++i)
        text.append(i == 0 ? "" : i + 1 == characters.size() ? " or " : ", ").append({'"', characters[i], '"'});
    return text;
}

// Why no user name can be `user_name`; empty when one can.
std::string why_no_user_name(const std::string& user_name) {
    if (user_name.empty() || user_name == "." || user_name == "..")
        return "a user name that is empty, \".\" or \"..\" finds no signature";
    if (!is_plain_file_name(user_name))
        return "a user name holding " + quoted_characters(path_characters) + " finds no signature";
    if (user_name.find_first_of(std::string("\r") + static_cast<char>(ctrl_z)) != std::string::npos)
        return "a carriage return or a Ctrl-Z ends the user name's line in " + drop_name;
    return "";
}

// Where an entry leads when that is out of the signature directory: a
// caller of its name gets what lies there appended.
void check_links_out(const std::vector<Entry>& entries, const fs::path& signatures, Report& report) {
    int links_out = 0;
    for (const Entry& entry : entries) {
        // No stage opens a name that the host takes for another.
        if (platform::name_is_lost_on_the_host(entry.name)) continue;
        // Every entry, not only those the host calls links: under Wine a
        // Unix link to a file looks like a plain file.
        std::optional<fs::path> target = platform::final_path(entry.path);
        if (!target) continue;  // leads nowhere: a stage finds no file there
        bool within = false;
        for (fs::path up = *target; !within; up = up.parent_path()) {
            within = platform::is_same_file(up, signatures);
            if (up.parent_path() == up) break;
        }
        if (within) continue;
        ++links_out;
        report.warned("signature directory entry " + in_quotes(entry.name) + " is a link that leads out of it, to " +
                      in_quotes(spelt(*target)) + ": a caller of that name gets what it leads to appended");
    }
    if (links_out == 0) report.passed("no link in the signature directory leads out of it");
}

std::string quoted_list(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + in_quotes(names[i]);
    return list;
}

// Entries that are one file, by symbolic or hard links: a caller named after
// one gets the signature of the other. A file with more names than the
// directory holds is a hard link to a file elsewhere, which no path shows.
void check_second_names(const std::vector<Entry>& entries, Report& report) {
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::string>> by_file;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> names_of;
    for (const Entry& entry : entries) {
        std::error_code no_throw;
        if (!fs::is_regular_file(entry.path, no_throw)) continue;
        std::optional<platform::LinkedFile> file = platform::linked_file(entry.path);
        if (!file) continue;
        std::pair<std::uint64_t, std::uint64_t> key{file->identity.volume, file->identity.index};
        by_file[key].push_back(entry.name);
        names_of[key] = file->names;
    }
    int found = 0;
    for (const auto& [key, here] : by_file) {
        if (here.size() > 1) {
            ++found;
            report.warned("signature directory entries " + quoted_list(here) +
                          " are one file: a caller named after one gets the signature of the other");
        }
        std::uint64_t names = names_of[key];
        if (names <= here.size()) continue;
        ++found;
        report.warned(std::string("signature file") + (here.size() > 1 ? "s " : " ") + quoted_list(here) +
                      (here.size() > 1 ? " have " : " has ") + std::to_string(names) + " names (hard links), " +
                      std::to_string(here.size()) + " of them in the signature directory: a caller of that name gets "
                      "the file of the others appended, wherever they lie");
    }
    if (found == 0) report.passed("no signature file has a second name (a link to another entry, a hard link)");
}

void check_signature_names(const fs::path& signatures, Report& report) {
    std::vector<Entry> entries = entries_of(signatures);
    check_links_out(entries, signatures, report);
    check_second_names(entries, report);

    int unreachable = 0, twins = 0;
    std::map<std::string, std::vector<std::string>> by_lower_case;
    for (const Entry& entry : entries) {
        const std::string& name = entry.name;
        // Asked for by such a name, the host gives another file, or a device.
        bool lost = entry.spelt && platform::name_is_lost_on_the_host(name);
        std::error_code no_throw;
        if (!lost && !fs::is_regular_file(entry.path, no_throw)) continue;
        if (entry.spelt && !lost) by_lower_case[lower_case(name)].push_back(name);
        bool coloured = ends_with_in_any_case(name, colour_signature_extension);
        std::string user_name = coloured ? name.substr(0, name.size() - colour_signature_extension.size()) : name;
        std::string why = !entry.spelt ? "the stages' code page has no letter for a character of its name"
                          : lost
                              ? "the host opens a device by that name, or the name without its tail of dots and blanks"
                              : why_no_user_name(user_name);
        if (why.empty()) continue;
        ++unreachable;
        report.warned("no user name reaches signature file " + in_quotes(name) + " (" + (coloured ? "orvpen2" : "orvpen5") +
                      "'s file of user " + in_quotes(user_name) + "): " + why);
    }
    if (unreachable == 0) report.passed("every signature file can be reached by a user name");

    for (const auto& [lower, spellings] : by_lower_case) {
        if (spellings.size() < 2) continue;
        ++twins;
        report.warned("signature files " + quoted_list(spellings) + " differ only in letter case: a case-blind lookup of "
                      "a user name in any other spelling finds neither");
    }
    if (twins == 0) report.passed("no two signature files differ only in letter case");
}

void check_drop_file(const fs::path& dir, Report& report) {
    int twins = 0;
    std::optional<Entry> found = find_entry(dir, drop_name, twins);
    if (!found) return;
    std::string name = visible(found->name);
    constexpr std::size_t user_name_line = chain::user_name_line;
    TextLines text = read_text_lines(spelt(found->path), user_name_line);
    if (!text.failure.empty()) return report.failed(name + " cannot be read: " + text.failure);

    std::size_t bare_line_feeds = 0;
    char before = 0;
    for_each_block(found->path, [&](std::string_view block) {
        std::size_t end = std::min(block.find(static_cast<char>(ctrl_z)), block.size());
        for (std::size_t i = 0; i < end; before = block[i++])
            if (block[i] == '\n' && before != '\r') ++bare_line_feeds;
        return end == block.size();
    });
    if (bare_line_feeds)
        report.warned(name + " has " + counted(bare_line_feeds, "line feed") +
                      " without a carriage return: line read keeps a bare line feed inside the line, so such lines run together");

    if (text.count < user_name_line)
        return report.failed(name + " has " + counted(text.count, "line") + "; the stages read the user name from line " +
                             std::to_string(user_name_line));
    report.passed(name + " has at least " + in_words(user_name_line) + " lines");
    const std::string& user_name = text.lines[user_name_line - 1];
    report.told("user name on " + line_of(chain::user_name_line, name) + ": " + in_quotes(user_name));
    std::string why = why_no_user_name(user_name);
    if (!why.empty()) report.warned("this caller gets no signature: " + why);
}

void report_taglines(const fs::path& dir, Report& report) {
    fs::path path = dir / chain::tagline_file;
    TextLines text = read_text_lines(spelt(path), tagline_range);
    std::error_code no_throw;
    if (!fs::is_regular_file(path, no_throw) || !text.failure.empty())
        return report.failed(taglines_name + " is missing or cannot be read: no message would get a tagline");
    const std::vector<std::string>& lines = text.lines;
    std::size_t drawable = lines.size();

    report.told(taglines_name + " has " + counted(text.count, "line"));
    std::uintmax_t offset = 0;
    std::optional<std::uintmax_t> ctrl_z_at;
    for_each_block(path, [&](std::string_view block) {
        std::size_t at = block.find(static_cast<char>(ctrl_z));
        if (at != std::string_view::npos) ctrl_z_at = offset + at;
        offset += block.size();
        return !ctrl_z_at;
    });
    std::uintmax_t size = fs::file_size(path, no_throw);
    if (ctrl_z_at && *ctrl_z_at + 1 < size)
        report.warned(taglines_name + " ends its text at a Ctrl-Z at byte " + std::to_string(*ctrl_z_at) +
                      "; the bytes after it are never read");
    if (text.stopped_at_long_line)
        report.warned("line " + std::to_string(text.count + 1) +
                      " of " + taglines_name + " is longer than 32,767 bytes: no draw reaches it or a line after it");
    if (drawable == 0) return report.failed(taglines_name + " has no line that can be drawn: no message gets a tagline");
    report.told(std::to_string(drawable) + " of them can ever be drawn: lines 1 to " + std::to_string(drawable));
    char chance[64];
    if (drawable < tagline_range)
        std::snprintf(chance, sizeof chance, "%zu/%zu (%.1f %%)", drawable, tagline_range,
                      100.0 * static_cast<double>(drawable) / tagline_range);
    else  // every draw but 0, which comes up half as often as the others
        std::snprintf(chance, sizeof chance, "%zu/%zu (%.1f %%)", 2 * tagline_range - 1, 2 * tagline_range,
                      100.0 * static_cast<double>(2 * tagline_range - 1) / (2 * tagline_range));
    report.told(std::string("a message gets a tagline with a chance of ") + chance);
    if (drawable < tagline_range)
        report.warned(taglines_name + " has fewer than " + std::to_string(tagline_range) +
                      " lines: every draw above " + std::to_string(drawable) +
                      " appends no tagline");
    if (text.count > tagline_range)
        report.warned("lines " + std::to_string(tagline_range + 1) + " to " + std::to_string(text.count) +
                      " of " + taglines_name + " can never be drawn");

    std::vector<std::string> empty, repeated, too_long;
    std::map<std::string, std::size_t> first_seen;
    for (std::size_t i = 0; i < drawable; ++i) {
        std::string number = std::to_string(i + 1);
        if (lines[i].empty()) {
            empty.push_back(number);
            continue;  // reported once, as empty, not as a repeat as well
        }
        auto [seen, is_new] = first_seen.emplace(lines[i], i + 1);
        if (!is_new) repeated.push_back(number + " (as " + std::to_string(seen->second) + ")");
        std::size_t width = visible_length(lines[i]);
        if (width > widest_tagline) too_long.push_back(number + " (" + std::to_string(width) + ")");
    }
    std::string among = " among lines 1 to " + std::to_string(drawable);
    if (empty.empty()) report.passed("no empty tagline" + among);
    else report.warned(counted(empty.size(), "empty tagline") + among + ": lines " + line_list(empty));
    if (repeated.empty()) report.passed("no repeated tagline" + among);
    else report.warned(counted(repeated.size(), "repeated tagline") + among + ": lines " + line_list(repeated));
    const std::string widest = std::to_string(widest_tagline) + " visible characters";
    if (too_long.empty()) report.passed("no tagline" + among + " is wider than " + widest);
    else report.warned(counted(too_long.size(), "tagline") + among + " wider than " + widest +
                       " (visible characters in brackets): lines " + line_list(too_long));
}


// The words of a node folder's finding: the entry, and what keeps orvnode
// from using it.
struct NodeEntry {
    std::string name;  // "nodes/3/lock", as the exec directory names it
    std::string node;  // "3"; empty for nodes itself and its own files
    std::string file;  // "lock"; empty for nodes and a node's folder
};

// "nodes", "nodes/3" and "nodes/orvnode.log", "nodes/3/lock".
NodeEntry node_entry(const std::string& name) {
    NodeEntry entry{name, "", ""};
    std::size_t first = name.find('/');
    if (first == std::string::npos) return entry;
    std::size_t second = name.find('/', first + 1);
    std::string part = name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    bool is_node = part.find_first_not_of("0123456789") == std::string::npos;
    if (is_node) entry.node = part;
    if (!is_node) entry.file = part;
    else if (second != std::string::npos) entry.file = name.substr(second + 1);
    return entry;
}

// What orvnode does not do while the entry is so.
std::string what_fails(const NodeEntry& entry) {
    if (entry.file == node_folders::runner_log) return "orvnode writes no log line there";
    if (entry.node.empty()) return "orvnode runs no chain on any node";
    return "orvnode runs no chain on node " + entry.node + " (the editor still runs)";
}

// A user as the sysop names them: in words, and to chown.
struct User {
    std::string in_words;  // "sbbs", "user 1001"
    std::string to_chown;  // "sbbs", "1001"
};

User user(std::uint64_t id) {
    std::optional<std::string> login = platform::login_name(id);
    if (login) return {visible(*login), visible(*login)};
    return {"user " + std::to_string(id), std::to_string(id)};
}

void report_node_finding(const node_folders::Finding& finding, const User& exec_owner, Report& report) {
    using node_folders::Fault;
    const NodeEntry entry = node_entry(finding.name);
    const std::string& name = entry.name;
    const std::string made_again = std::string("orvnode makes the ") + (entry.file.empty() ? "folder" : "file") +
                                   " at its next run";
    const std::string owner = finding.owner ? user(*finding.owner).in_words : "";
    // orvnode removes a chain log of a link or of another user before each chain.
    if (entry.file == node_folders::chain_log && (finding.fault == Fault::link || finding.fault == Fault::other_owner))
        return report.warned(name + (finding.fault == Fault::link ? " is a link" : " belongs to " + owner) +
                             ": orvnode removes it before its next chain on node " + entry.node);
    switch (finding.fault) {
    case Fault::link:
        return report.failed(name + " is a link, and orvnode opens nothing through a link: " + what_fails(entry) +
                             "; remove the link, and " + made_again);
    case Fault::not_a_folder:
        return report.failed(name + " is no folder: " + what_fails(entry) + "; move it away, and " + made_again);
    case Fault::not_a_file:
        return report.failed(name + " is no plain file (a folder, a pipe or a device): " + what_fails(entry) +
                             "; move it away, and " + made_again);
    case Fault::other_owner:
        return report.failed(name + " belongs to " + owner + ", not to " + exec_owner.in_words +
                             ", who owns the exec directory, as when orvnode first ran as another user: when the BBS "
                             "runs orvnode as " + exec_owner.in_words + ", " + what_fails(entry) +
                             "; give it to the BBS's user: chown -R " + exec_owner.to_chown + " " + name);
    case Fault::others_may_write:
        if (entry.node.empty())
            return report.warned(name + " may be written by other users: orvnode takes their write bits away at its "
                                        "next run (chmod 700 " + name + " does it now)");
        return report.failed(name + " may be written by other users, who could reach the callers' text there: " +
                             what_fails(entry) + "; chmod 700 " + name);
    case Fault::not_examined:
        return report.warned(name + " could not be examined: " + visible(finding.why));
    }
}

// "nodes/3/chain-7 (exec/i.msg, chain.txt)".
std::string files_listed(const std::vector<std::string>& files) {
    std::vector<std::string> shown;
    for (const std::string& file : files) shown.push_back(visible(file));
    return line_list(shown);
}

// exec/nodes and a folder nodes/N for each node: what keeps orvnode from
// running a chain there, and what a chain that did not end left.
void check_node_folders(const fs::path& dir, Report& report) {
    const std::string nodes(node_folders::nodes_folder);
    node_folders::Survey survey = node_folders::survey(dir);
    if (!survey.present) return report.passed("no " + nodes + " folder yet: orvnode makes it at its first run");
    const User exec_owner = survey.owner ? user(*survey.owner) : User{};
    for (const node_folders::Finding& finding : survey.findings) report_node_finding(finding, exec_owner, report);
    if (survey.findings.empty()) {
        std::size_t count = survey.folders.size();
        std::string node_list;
        for (std::size_t i = 0; i < count; ++i)
            node_list += (i == 0 ? "" : i + 1 == count ? " and " : ", ") + survey.folders[i];
        std::string what = count == 0 ? nodes + " is a folder"
                                      : nodes + " and the folder" + (count > 1 ? "s of nodes " : " of node ") + node_list +
                                            " are folders";
        report.passed(what + (survey.modes_told ? " of the exec directory's owner, no links, that no other user may write"
                                                : ", no links"));
    }

    node_folders::ChainFolders chains = node_folders::chain_folders(dir, survey);
    for (const std::string& node : chains.running)
        report.told("node " + node + " runs a chain now (an orvnode holds its lock): its chain folders are not looked at");
    // A lock that is no plain file has its finding from the survey already.
    for (const node_folders::Finding& finding : chains.not_examined) {
        bool told = std::any_of(survey.findings.begin(), survey.findings.end(),
                                [&](const node_folders::Finding& seen) { return seen.name == finding.name; });
        if (!told) report_node_finding(finding, exec_owner, report);
    }
    for (const node_folders::LeftOver& left : chains.left_over)
        report.warned(left.folder + " holds what a chain that did not end left (" + files_listed(left.files) +
                      "): a caller's text may be among it; orvnode removes it at its next run on node " + left.node);
    if (!survey.folders.empty() && chains.left_over.empty() && chains.not_examined.empty())
        report.passed("no chain folder in " + nodes + " holds what a chain that did not end left");
}

}  // namespace

int Report::summed_up() const {
    std::string warnings = warnings_ ? ", " + counted(warnings_, "warning") : "";
    if (failures_ == 0) show_line("result  every check passed" + warnings);
    else show_line("result  " + counted(failures_, "check") + " failed" + warnings);
    return failures_ == 0 ? 0 : 1;
}

const std::vector<Rule>& rules() {
    static const std::vector<Rule> table = {
        {configuration_name,
         "has its four lines, the fourth \"" + configuration_note + "\", and\n"
         "the signature directory on line 1 exists (a relative one\n"
         "is taken from DIR; a \"\\\" separates directories on every\n"
         "host)",
         [](Installation& in, Report& report) { in.signatures = check_configuration(in.dir, report); }},
        {wrapper_name, "is byte for byte the wrapper that the installer writes",
         [](Installation& in, Report& report) { check_wrapper(in.dir, report); }},
        {"programs",
         listed(chain::stage_programs) + " are there\n"
         "(any case; on Win32 warns of a .com file of a stage's name,\n"
         "which cmd.exe runs in the stage's place)",
         [](Installation& in, Report& report) { check_programs(in.dir, report); }},
        {std::string(chain::node_runner),
         "the node runner (on POSIX hosts with doscmd beside it) is\n"
         "there; the modern BBS set-ups run the chain through it,\n"
         "so a warning says when it is not",
         [](Installation& in, Report& report) { check_node_runner(in.dir, report); }},
        {std::string(node_folders::nodes_folder),
         "where DIR holds it: nodes and each node's folder nodes/N in\n"
         "it, where orvnode runs the chain, are folders (no links) of\n"
         "DIR's owner, the BBS's user (a first run of orvnode as root\n"
         "leaves them root's, and the BBS's user cannot use them); no\n"
         "other user may write to a node's folder, else orvnode runs no\n"
         "chain there; a node's lock and logs are plain files, no\n"
         "links; warns of a chain folder nodes/N/chain-M that holds\n"
         "files while no orvnode runs on node N: a chain that did not\n"
         "end left them, a caller's text among them",
         [](Installation& in, Report& report) { check_node_folders(in.dir, report); }},
        {"left-overs",
         "no " + listed(left_over_files, " ", " or ") + " lies in DIR: a chain that did not end\n"
         "left it, and the next caller's message would carry its text",
         [](Installation& in, Report& report) { check_left_overs(in.dir, report); }},
        {listed(chain::foreign_programs),
         "no program of these names (.com, .exe, .bat, .cmd, a script\n"
         "of the Windows Script Host, on Win32 any extension that\n"
         "PATHEXT names, or a program without extension where the\n"
         "host has them; any case) lies in DIR or in the signature\n"
         "directory: the wrapper runs them",
         [](Installation& in, Report& report) {
             check_unwanted_programs(in.dir, "the checked directory", report);
             if (in.signatures) check_unwanted_programs(*in.signatures, "the signature directory", report);
         }},
        {"signature directory",
         "is not DIR itself (the same directory, however it is named):\n"
         "a caller named after a file of DIR (i.msg, orvand.cfg,\n"
         "orvwrap.bat) would get that file appended; every entry is\n"
         "checked, by the names the stages use (on Win32 in the OEM\n"
         "code page); warns of links in it that lead out of it\n"
         "(symbolic links; on Win32 reparse points), of entries that\n"
         "are one file (a link to another entry, hard links) and of\n"
         "hard links to a file elsewhere, of signature files that\n"
         "no user name can reach (NAME.ans is orvpen2's file of user\n"
         "NAME, any other NAME orvpen5's; a user name is never empty,\n"
         "\".\" or \"..\", holds no \\ / : and no CR or Ctrl-Z; on Win32\n"
         "no device name such as CON or NUL, no name that ends in a\n"
         "dot or a blank, none that the OEM code page cannot spell),\n"
         "and of names that differ only\n"
         "in letter case (a case-blind lookup finds neither)",
         [](Installation& in, Report& report) {
             if (in.signatures) check_signature_names(*in.signatures, report);
         }},
        {drop_name,
         "when DIR holds the drop file (any case): it has at least " + in_words(chain::user_name_line) + "\n"
         "lines, and the user name on line " + std::to_string(chain::user_name_line) + " is shown; line feeds\n"
         "without a carriage return are noted, as line read keeps\n"
         "them inside a line",
         [](Installation& in, Report& report) { check_drop_file(in.dir, report); }},
        {taglines_name,
         "is there, and some line of it can be drawn; a report tells\n"
         "its lines, how many can be drawn (the first " + std::to_string(tagline_range) + ", up to a\n"
         "Ctrl-Z), the chance that a message gets a tagline, and\n"
         "warns of empty, repeated and too long taglines (more than\n" +
         std::to_string(widest_tagline) + " visible characters after the header's " +
         std::to_string(tagline_header_width) + ")",
         [](Installation& in, Report& report) { report_taglines(in.dir, report); }},
        {"set-ups",
         "last, a report line names the BBS set-ups that the sysop's\n"
         "guide describes",
         [](Installation&, Report& report) { report.told(described_set_up); }},
    };
    return table;
}

const char* const usage_synopsis = "usage: orvcheck DIR    (orvcheck --help shows this text; --version the version)";
const char* const usage_heading = "Checks an installation directory or the BBS's exec directory:";

std::string shown_text_note() {
    return "Names and text from files are shown with their control bytes written as\n"
           "\\r, \\n or \\xNN (ESC as \\x1b), as orvview shows a file: C0 bytes, DEL,\n"
           "and the C1 controls as the terminal would read them: on a UTF-8 terminal\n"
           "(and a Windows console) their UTF-8 forms C2 80 to C2 9F in a UTF-8 text,\n"
           "any other text in CP437 glyphs; on a terminal of another one-byte\n"
           "character set (the locale's) the bytes 0x80 to 0x9F; into a pipe on Win32\n"
           "the bytes as the OEM code page reads them. Widths are counted in\n"
           "characters: code points in a UTF-8 line, bytes (CP437 characters) in any\n"
           "other.";
}

const ExitStatus exit_statuses[3] = {
    {0, "every check passed (warnings allowed)"},
    {1, "a check failed"},
    {2, "bad usage or DIR is no directory"},
};

std::string usage_text() {
    constexpr std::size_t name_column = 2, help_column = 16;
    std::string text = std::string(usage_synopsis) + "\n" + usage_heading + "\n";
    for (const Rule& rule : rules()) {
        std::string line = std::string(name_column, ' ') + rule.name;
        // A name too long for its column stands on a line of its own.
        if (line.size() + 1 > help_column) text += line + "\n", line.clear();
        line.resize(help_column, ' ');
        for (char c : rule.help) {
            if (c != '\n') {
                line += c;
                continue;
            }
            text += line + "\n";
            line.assign(help_column, ' ');
        }
        text += line + "\n";
    }
    text += shown_text_note() + "\nExit status:\n";
    for (const ExitStatus& status : exit_statuses)
        text += std::string(name_column, ' ') + std::to_string(status.status) + "  " + status.meaning + "\n";
    return text;
}

}  // namespace orvcheck
