// The tests' stage directories and expected file texts (stage_files.h).
#include "tests/support/stage_files.h"

#include <filesystem>

#include "common/chain.h"

namespace stage_files {

// Supplies the file texts that tests lay down and compare with, spelt out here except for the list
// of stage programs, which comes from the chain's own header. A directory is a map from name to
// optional bytes: `with` edits such a map and put_files turns it into files on disk. The fixed
// texts are function-local statics made on first call, so another file's globals can use them
// while they are being made themselves. The configuration, the install block and the wrapper get
// their line ends from crlf_lines.
Files with(Files files, const Files& changes) {
    for (const auto& [name, bytes] : changes) files[name] = bytes;
    return files;
}

void put_files(const std::string& dir, const Files& files) {
    for (const auto& [name, bytes] : files) {
        // An absent entry is skipped, not deleted: a file of that name already in `dir` stays.
        if (!bytes) continue;
        // Makes the folder for a name such as "sigs/Bob" first; for a name without a slash this is
        // `dir` itself.
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        harness::write_file(dir + "/" + name, *bytes);
    }
}

void put_files(const harness::TempDir& dir, const Files& files) { put_files(dir.path(), files); }

const Files& usual_stage_directory() {
    static const Files files = {
        {"orvand.cfg", "sigs\r\nreserved\r\nC:\\SBBS\r\n250 - Not NEGOTABLE\r\n"},
        {"chain.txt", "1\r\nBob\r\n"},
        {"sigs/Bob.ans", "\x01" "CBob's colour sig\r\n"},
        {"sigs/Bob", "Bob, plain\r\n"},
        {"input.msg", "Hello\r\nWorld\r\n"},
    };
    return files;
}

// Counting starts at 1, and a count of 0 gives an empty text.
std::string numbered_lines(int count, const std::string& text) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) bytes += text + " " + std::to_string(i) + "\r\n";
    return bytes;
}

std::string empty_taglines() {
    std::string bytes;
    for (int i = 0; i < 250; ++i) bytes += "\r\n";
    return bytes;
}

const std::string& tagline_header() {
    static const std::string header = "\x01N---\x01R\x01HORVD v1.1 \x01N\x01R* \x01N\x01R\x01h";
    return header;
}

std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

std::string expected_configuration(const std::string& signatures, const std::string& bbs) {
    return crlf_lines({signatures, "Reserved for future use", bbs, "250 - Not NEGOTABLE"});
}

std::string expected_install_block(const std::string& bbs, bool with_tool_line) {
    std::vector<std::string> lines;
    // With this line the block has seven lines, without it six.
    if (with_tool_line) lines.push_back("orvaux " + bbs + "\\exec -o");
    for (const std::string& line : {"copy *.* " + bbs + "\\exec", "del " + bbs + "\\exec\\orvaux.exe",
                                    std::string("echo off"), std::string("echo Installation is complete!"),
                                    std::string("pause"), std::string("cls")})
        lines.push_back(line);
    return crlf_lines(lines);
}

const std::string& expected_wrapper() {
    static const std::string wrapper = crlf_lines({
        "cd %1..\\exec",
        "SYNCEDIT %1 %2 %3 %4 %5 %6 %7",
        "MOVE %7 %1",
        "copy %1..\\node%9\\chain.txt %1..\\exec",
        "orvpre", "orvcopy", "orvtouch", "orvpen1", "orvpen2", "orvpen3", "orvpen4", "orvpen5", "orvmotto",
        "copy %1..\\node%9\\chain.txt %1..\\exec",
        "del input.msg",
        "rename i.msg input.msg",
        "move input.msg %1..\\node%9",
        "del input.msg",
    });
    return wrapper;
}

// The copy is made once and keeps the order of the chain's array.
const std::vector<std::string>& stage_programs() {
    static const std::vector<std::string> programs(std::begin(chain::stage_programs), std::end(chain::stage_programs));
    return programs;
}

}  // namespace stage_files
