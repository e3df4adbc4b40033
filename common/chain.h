// The chain's contract: the files in which the wrapper and the stages meet,
// the lines of them that the stages read and the reads themselves, the
// programs that the wrapper runs, in their order, and the wrapper's text.
// Everything that names one of them (the stages, the installer, the sysop
// tools, the node runner, the build and its scripts) takes it from here; the
// build reads `stage_programs` from this file.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/text_file.h"

namespace chain {

/// The caller's drop file, written by the BBS.
constexpr std::string_view drop_file = "chain.txt";
/// The line of the drop file that holds the user name, counted from 1.
constexpr int user_name_line = 2;
/// The caller's message before the chain, the finished message after it.
constexpr std::string_view message_file = "input.msg";
/// The work file that the stages build.
constexpr std::string_view work_file = "i.msg";
/// The configuration file, written whole by the installer.
constexpr std::string_view configuration_file = "orvand.cfg";
/// The tagline file in the stage directory.
constexpr std::string_view tagline_file = "taglines.orv";
/// The wrapper that the BBS runs in place of its editor.
constexpr std::string_view wrapper_file = "orvwrap.bat";

// The names go to the file operations as C strings: each view ends at the
// NUL of its literal.
static_assert(drop_file.data()[drop_file.size()] == '\0' && message_file.data()[message_file.size()] == '\0' &&
              work_file.data()[work_file.size()] == '\0' &&
              configuration_file.data()[configuration_file.size()] == '\0' &&
              tagline_file.data()[tagline_file.size()] == '\0' && wrapper_file.data()[wrapper_file.size()] == '\0');

/// The configuration file's lines by role, counted from 1.
enum ConfigurationLine : int {
    signature_directory_line = 1,  ///< where the callers' signature files lie
    reserved_line = 2,             ///< read by no one
    bbs_directory_line = 3,        ///< the BBS's directory, as the sysop answered
    note_line = 4,                 ///< a fixed note; the last line
};
constexpr int configuration_lines = note_line;

/// What the installer writes on the reserved line.
constexpr std::string_view reserved_text = "Reserved for future use";
/// The note line. It sets nothing: the tagline range is fixed in the stage.
constexpr std::string_view configuration_note = "250 - Not NEGOTABLE";

/// The configuration file's lines, in their order, for the sysop's answers.
constexpr std::array<std::string_view, configuration_lines> configuration_text(std::string_view signature_directory,
                                                                             std::string_view bbs_directory) {
    std::array<std::string_view, configuration_lines> lines{};
    lines[signature_directory_line - 1] = signature_directory;
    lines[reserved_line - 1] = reserved_text;
    lines[bbs_directory_line - 1] = bbs_directory;
    lines[note_line - 1] = configuration_note;
    return lines;
}

/// Every program the wrapper runs after the editor, in the wrapper's order.
constexpr std::string_view wrapper_programs[] = {"orvpre",  "orvcopy", "orvtouch", "orvpen1", "orvpen2",
                                                 "orvpen3", "orvpen4", "orvpen5",  "orvmotto"};
/// Of those, the six stage programs that this system delivers.
constexpr std::string_view stage_programs[] = {"orvpre", "orvcopy", "orvtouch", "orvpen2", "orvpen5", "orvmotto"};
/// Of those, the ones that the system names but does not deliver.
constexpr std::string_view foreign_programs[] = {"orvpen1", "orvpen3", "orvpen4"};
/// The program that runs the chain for one node of a modern BBS, in the
/// exec directory beside the stages.
constexpr std::string_view node_runner = "orvnode";

/// True when the wrapper's programs are the stages and the foreign ones,
/// each list in the wrapper's order.
constexpr bool program_lists_agree() {
    std::size_t stages = 0, foreign = 0;
    for (std::string_view program : wrapper_programs) {
        if (stages < std::size(stage_programs) && program == stage_programs[stages]) ++stages;
        else if (foreign < std::size(foreign_programs) && program == foreign_programs[foreign]) ++foreign;
        else return false;
    }
    return stages == std::size(stage_programs) && foreign == std::size(foreign_programs);
}
static_assert(program_lists_agree(), "every program the wrapper runs is a stage or foreign, in the wrapper's order");

/// The wrapper's lines before its programs: to the exec directory, the
/// editor, the message into the node directory, the drop file here. %1 is
/// the caller's node directory with a trailing backslash, %9 the node.
constexpr std::string_view wrapper_opening[] = {
    "cd %1..\\exec",
    "SYNCEDIT %1 %2 %3 %4 %5 %6 %7",
    "MOVE %7 %1",
    "copy %1..\\node%9\\chain.txt %1..\\exec",
};
/// The wrapper's lines after its programs: the finished message handed back.
constexpr std::string_view wrapper_closing[] = {
    "copy %1..\\node%9\\chain.txt %1..\\exec",
    "del input.msg",
    "rename i.msg input.msg",
    "move input.msg %1..\\node%9",
    "del input.msg",
};

// The wrapper's fixed lines name the contract's files.
constexpr bool line_names(std::string_view line, std::string_view file) { return line.find(file) != line.npos; }
static_assert(line_names(wrapper_opening[3], drop_file) && line_names(wrapper_closing[0], drop_file) &&
                  line_names(wrapper_closing[1], message_file) && line_names(wrapper_closing[2], work_file) &&
                  line_names(wrapper_closing[2], message_file) && line_names(wrapper_closing[3], message_file) &&
                  line_names(wrapper_closing[4], message_file),
              "the wrapper's lines name the drop file, the work file and the message file of the contract");

/// The wrapper's text, line by line; the same for every installation.
constexpr auto wrapper_lines = [] {
    std::array<std::string_view, std::size(wrapper_opening) + std::size(wrapper_programs) + std::size(wrapper_closing)>
        lines{};
    std::size_t at = 0;
    for (std::string_view line : wrapper_opening) lines[at++] = line;
    for (std::string_view line : wrapper_programs) lines[at++] = line;
    for (std::string_view line : wrapper_closing) lines[at++] = line;
    return lines;
}();

// The reads that the stages repeat, inline: a stage is a few calls of the
// file operations, and these add no call of their own.

/// Opens `name` and reads it up to line `number`, which it returns, valid
/// until the file is read again; a shorter file fails like any other read.
template <int number>
std::string_view read_up_to_line(std::string_view name) {
    TextInput& file = open_for_reading(name.data());
    for (int read = 1; read < number; ++read) read_line(file);
    return read_line(file);
}

/// Opens the drop file and reads it up to the user name's line: the user name.
inline std::string_view read_user_name() { return read_up_to_line<user_name_line>(drop_file); }

/// Opens the configuration file and reads its first line: the signature directory.
inline std::string_view read_signature_directory() {
    return read_up_to_line<signature_directory_line>(configuration_file);
}

/// Opens the configuration file and reads it to its last line, the note, which it returns.
inline std::string_view read_configuration() { return read_up_to_line<configuration_lines>(configuration_file); }

}  // namespace chain
