// The tests' own copy of the files the system writes and reads, built from
// the answers: the configuration file, the install script's block and the
// wrapper. Written from what the system must do, never taken from the
// programs' constants, so that a slip in either shows as a failed test.
#pragma once

#include <string>
#include <vector>

namespace stage_files {

/// Lines joined, each followed by CR LF.
std::string crlf_lines(const std::vector<std::string>& lines);

/// orvand.cfg as the installer writes it for these two answers.
std::string expected_configuration(const std::string& signatures, const std::string& bbs);

/// The lines one installer run adds to install.bat; the orvaux line comes
/// first when the editor answer means no.
std::string expected_install_block(const std::string& bbs, bool with_tool_line);

/// orvwrap.bat: eighteen fixed lines.
const std::string& expected_wrapper();

}  // namespace stage_files
