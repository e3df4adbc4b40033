// orvcheck: a sysop tool that checks an installation directory or an exec
// directory: the configuration file and its signature directory, the wrapper
// against the one the installer writes, the six stage programs, and a report
// on the tagline file. It lists every failure and every warning, then ends
// with exit status 0 (all well), 1 (a check failed) or 2 (bad usage).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/batch_files.h"
#include "tools/attribute_codes.h"
#include "tools/text_lines.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* usage =
    "usage: orvcheck DIR    (orvcheck --help shows this text)\n"
    "Checks an installation directory or the BBS's exec directory:\n"
    "  orvand.cfg    has its four lines, the fourth \"250 - Not NEGOTABLE\", and\n"
    "                the signature directory on line 1 exists (a relative one\n"
    "                is taken from DIR)\n"
    "  orvwrap.bat   is byte for byte the wrapper that the installer writes\n"
    "  programs      orvpre orvcopy orvtouch orvpen2 orvpen5 orvmotto are there\n"
    "  taglines.orv  is there, and some line of it can be drawn; a report tells\n"
    "                its lines, how many can be drawn (the first 250, up to a\n"
    "                Ctrl-Z), the chance that a message gets a tagline, and\n"
    "                warns of empty, repeated and too long taglines (more than\n"
    "                65 visible characters after the header's 15)\n"
    "A \"\\\" in orvand.cfg separates directories on every host; on Win32 the\n"
    "programs (.exe) are matched without regard to case.\n"
    "Exit status: 0 every check passed (warnings allowed), 1 a check failed,\n"
    "2 bad usage or DIR is no directory.\n";

constexpr std::string_view stage_programs[] = {"orvpre", "orvcopy", "orvtouch", "orvpen2", "orvpen5", "orvmotto"};
constexpr std::string_view program_suffix = PROGRAM_SUFFIX;
constexpr bool names_ignore_case = NAMES_IGNORE_CASE;
constexpr std::string_view note_line = "250 - Not NEGOTABLE";
constexpr std::size_t tagline_range = 250;
constexpr std::size_t widest_tagline = 80 - 15;  // an 80-column row after the header's visible text
constexpr std::size_t longest_list = 10;

// The lines of the check's output, counted by kind.
class Report {
public:
    void passed(const std::string& text) { say("ok      ", text); }
    void told(const std::string& text) { say("report  ", text); }
    void warned(const std::string& text) { say("warning ", text), ++warnings_; }
    void failed(const std::string& text) { say("FAILED  ", text), ++failures_; }
    int failures() const { return failures_; }
    int warnings() const { return warnings_; }

private:
    static void say(const char* kind, const std::string& text) { std::printf("%s%s\n", kind, text.c_str()); }
    int failures_ = 0;
    int warnings_ = 0;
};

std::string counted(std::size_t count, const std::string& thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// Text with its control bytes written as \r, \n, \x01 ...
std::string escaped(std::string_view text) {
    std::string shown;
    for (unsigned char c : text) {
        char hex[8];
        if (c == '\r') shown += "\\r";
        else if (c == '\n') shown += "\\n";
        else if (c < 0x20 || c == 0x7f) std::snprintf(hex, sizeof hex, "\\x%02x", c), shown += hex;
        else shown += static_cast<char>(c);
    }
    return shown;
}

std::string in_quotes(std::string_view text) { return "\"" + escaped(text) + "\""; }

// Numbers of lines, at most `longest_list` of them, then how many more.
std::string line_list(const std::vector<std::string>& items) {
    std::string list;
    for (std::size_t i = 0; i < items.size() && i < longest_list; ++i) list += (i ? ", " : "") + items[i];
    if (items.size() > longest_list) list += ", and " + std::to_string(items.size() - longest_list) + " more";
    return list;
}

std::optional<std::string> read_whole(const fs::path& path) {
    std::error_code no_throw;
    if (!fs::is_regular_file(path, no_throw)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.is_open() || file.bad()) return std::nullopt;
    return bytes;
}

std::string lower_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The entry of `dir` named `name`; when none has that exact name, one whose
// name differs only in case, in `other_case`.
std::optional<fs::path> find_entry(const fs::path& dir, const std::string& name, std::optional<fs::path>& other_case) {
    std::error_code no_throw;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, no_throw)) {
        std::string found = entry.path().filename().string();
        if (found == name) return entry.path();
        if (lower_case(found) == lower_case(name)) other_case = entry.path();
    }
    return std::nullopt;
}

void check_configuration(const fs::path& dir, Report& report) {
    std::optional<std::string> bytes = read_whole(dir / "orvand.cfg");
    if (!bytes) return report.failed("orvand.cfg is missing or cannot be read");
    std::vector<std::string> lines = read_text_lines((dir / "orvand.cfg").string()).lines;
    if (lines.size() < 4) {
        report.failed("orvand.cfg has " + counted(lines.size(), "line") +
                      "; the stages need four: signature directory, reserved line, BBS directory, " +
                      in_quotes(note_line));
    } else if (lines[3] != note_line) {
        report.failed("line 4 of orvand.cfg is " + in_quotes(lines[3]) + ", not " + in_quotes(note_line));
    } else {
        report.passed("orvand.cfg has its four lines");
    }
    if (lines.size() > 4) report.warned("orvand.cfg has " + counted(lines.size(), "line") + "; lines after the fourth are never read");
    if (lines.empty()) return;

    const std::string& directory = lines[0];
    if (directory.empty()) return report.failed("line 1 of orvand.cfg names no signature directory");
    std::string host_form = directory;
    std::replace(host_form.begin(), host_form.end(), '\\', '/');
    fs::path signatures = fs::path(host_form).is_absolute() ? fs::path(host_form) : dir / host_form;
    std::error_code no_throw;
    if (fs::is_directory(signatures, no_throw)) {
        report.passed("signature directory " + in_quotes(directory) + " exists (" + escaped(signatures.string()) + ")");
    } else {
        report.failed("signature directory " + in_quotes(directory) + " on line 1 of orvand.cfg does not exist (" +
                      escaped(signatures.string()) + ")");
    }
    if (directory.back() == '\\') report.warned("signature directory " + in_quotes(directory) + " ends with a backslash; the stages add one of their own");
}

// Where `actual` first departs from the wrapper's text, in words.
std::string first_difference(const std::string& expected, const std::string& actual) {
    std::size_t at = static_cast<std::size_t>(
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end()).first - expected.begin());
    if (at == expected.size()) return "it has " + counted(actual.size() - at, "byte") + " more after line 18";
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
    for (std::string_view line : wrapper_lines) (expected += line) += "\r\n";
    std::optional<std::string> bytes = read_whole(dir / "orvwrap.bat");
    if (!bytes) return report.failed("orvwrap.bat is missing or cannot be read");
    if (*bytes == expected) return report.passed("orvwrap.bat is the installer's wrapper, byte for byte (18 lines)");
    report.failed("orvwrap.bat is not the wrapper that the installer writes: " + first_difference(expected, *bytes));
}

void check_programs(const fs::path& dir, Report& report) {
    std::string names;
    int missing = 0;
    for (std::string_view stage : stage_programs) {
        std::string name = std::string(stage) + std::string(program_suffix);
        names += (names.empty() ? "" : " ") + name;
        std::optional<fs::path> other_case;
        std::optional<fs::path> found = find_entry(dir, name, other_case);
        if (!found && names_ignore_case) found = other_case;
        std::error_code no_throw;
        if (found && fs::is_regular_file(*found, no_throw)) continue;
        ++missing;
        if (found) report.failed("stage program " + name + " is there but is no file");
        else if (other_case) report.failed("stage program " + name + " is missing; " + other_case->filename().string() +
                                           " is there, but names differ by case on this host");
        else report.failed("stage program " + name + " is missing");
    }
    if (missing == 0) report.passed("the six stage programs are there: " + names);
}

void report_taglines(const fs::path& dir, Report& report) {
    std::optional<std::string> bytes = read_whole(dir / "taglines.orv");
    if (!bytes) return report.failed("taglines.orv is missing or cannot be read: no message would get a tagline");
    TextLines text = read_text_lines((dir / "taglines.orv").string());
    const std::vector<std::string>& lines = text.lines;
    std::size_t drawable = std::min(lines.size(), tagline_range);

    report.told("taglines.orv has " + counted(lines.size(), "line"));
    std::size_t ctrl_z = bytes->find('\x1a');
    if (ctrl_z != std::string::npos && ctrl_z + 1 < bytes->size())
        report.warned("taglines.orv ends its text at a Ctrl-Z at byte " + std::to_string(ctrl_z) +
                      "; the bytes after it are never read");
    if (text.stopped_at_long_line)
        report.warned("line " + std::to_string(lines.size() + 1) +
                      " of taglines.orv is longer than 32,767 bytes: no draw reaches it or a line after it");
    if (drawable == 0) return report.failed("taglines.orv has no line that can be drawn: no message gets a tagline");
    report.told(std::to_string(drawable) + " of them can ever be drawn: lines 1 to " + std::to_string(drawable));
    char chance[64];
    if (drawable < tagline_range)
        std::snprintf(chance, sizeof chance, "%zu/250 (%.1f %%)", drawable, 100.0 * static_cast<double>(drawable) / 250);
    else
        std::snprintf(chance, sizeof chance, "499/500 (99.8 %%)");
    report.told(std::string("a message gets a tagline with a chance of ") + chance);
    if (drawable < tagline_range)
        report.warned("taglines.orv has fewer than 250 lines: every draw above " + std::to_string(drawable) +
                      " appends no tagline");
    if (lines.size() > tagline_range)
        report.warned("lines 251 to " + std::to_string(lines.size()) + " of taglines.orv can never be drawn");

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
    if (too_long.empty()) report.passed("no tagline" + among + " is wider than 65 visible characters");
    else report.warned(counted(too_long.size(), "tagline") + among +
                       " wider than 65 visible characters (visible characters in brackets): lines " + line_list(too_long));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "/?")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    fs::path dir(argv[1]);
    std::error_code no_throw;
    if (!fs::is_directory(dir, no_throw)) {
        std::fprintf(stderr, "orvcheck: %s is no directory\n", argv[1]);
        return 2;
    }

    std::printf("orvcheck: checking %s\n", argv[1]);
    Report report;
    check_configuration(dir, report);
    check_wrapper(dir, report);
    check_programs(dir, report);
    report_taglines(dir, report);
    std::string warnings = report.warnings() ? ", " + counted(report.warnings(), "warning") : "";
    if (report.failures() == 0) std::printf("result  every check passed%s\n", warnings.c_str());
    else std::printf("result  %s failed%s\n", counted(report.failures(), "check").c_str(), warnings.c_str());
    return report.failures() == 0 ? 0 : 1;
}
