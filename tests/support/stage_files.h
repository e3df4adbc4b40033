// The files the tests put down and expect: a stage directory as a map of
// files, the usual one of a normal message, and the tests' own copy of
// what the installer writes (the configuration file, the install script's
// block, the wrapper). The expected texts are written from what the system
// must do, never taken from the programs' constants, so that a slip in
// either shows as a failed test.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace stage_files {

/// The files of a directory by relative name in POSIX form ("sigs/Bob"),
/// each with its bytes, or nullopt for a file that is absent.
using Files = std::map<std::string, std::optional<std::string>>;
inline constexpr std::nullopt_t absent = std::nullopt;

/// `files` with `changes` put over them.
Files with(Files files, const Files& changes);

/// Writes each present file of `files` below `dir`, making folders on the way.
void put_files(const std::string& dir, const Files& files);
void put_files(const harness::TempDir& dir, const Files& files);

/// The stage directory of a normal message: the configuration (signature
/// directory "sigs"), the drop file of the caller Bob, his two signature
/// files and a two-line message; no tagline file and no work file.
const Files& usual_stage_directory();

/// `count` lines "text 1", "text 2" ..., each ended by CR LF.
std::string numbered_lines(int count, const std::string& text);

/// A tagline file of 250 empty lines: every draw but 0 appends the same
/// block, and the whole file is one read.
std::string empty_taglines();

/// What the tagline stage writes in front of the tagline: a block is CR LF,
/// this header and the tagline on one line, CR LF. A separator and the
/// program's name, in colour codes.
const std::string& tagline_header();

/// Lines joined, each followed by CR LF.
std::string crlf_lines(const std::vector<std::string>& lines);

/// orvand.cfg as the installer writes it for these two answers.
std::string expected_configuration(const std::string& signatures, const std::string& bbs);

/// The lines one installer run adds to install.bat; the orvaux line comes
/// first when the editor answer means no.
std::string expected_install_block(const std::string& bbs, bool with_tool_line);

/// orvwrap.bat: eighteen fixed lines.
const std::string& expected_wrapper();

/// The stage programs that the system delivers, in the wrapper's order: the
/// chain's own list (common/chain.h), for the tests that run or look for
/// each of them. The stage tests hold it against expected_wrapper().
const std::vector<std::string>& stage_programs();

}  // namespace stage_files
