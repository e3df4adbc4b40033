// The chain's contract: the files in which the wrapper and the stages meet,
// and the programs that the wrapper runs, in their order. Everything that
// names one of them (the stages, the installer, the sysop tools, the node
// runner) takes the name from here.
#pragma once

#include <string_view>

namespace chain {

/// The caller's drop file, written by the BBS; line 2 is the user name.
constexpr std::string_view drop_file = "chain.txt";
/// The caller's message before the chain, the finished message after it.
constexpr std::string_view message_file = "input.msg";
/// The work file that the stages build.
constexpr std::string_view work_file = "i.msg";
/// The configuration file; line 1 is the signature directory.
constexpr std::string_view configuration_file = "orvand.cfg";
/// The tagline file in the stage directory.
constexpr std::string_view tagline_file = "taglines.orv";
/// The wrapper that the BBS runs in place of its editor.
constexpr std::string_view wrapper_file = "orvwrap.bat";

/// Every program the wrapper runs after the editor, in the wrapper's order.
constexpr std::string_view wrapper_programs[] = {"orvpre",  "orvcopy", "orvtouch", "orvpen1", "orvpen2",
                                                 "orvpen3", "orvpen4", "orvpen5",  "orvmotto"};
/// Of those, the six stage programs that this system delivers.
constexpr std::string_view stage_programs[] = {"orvpre", "orvcopy", "orvtouch", "orvpen2", "orvpen5", "orvmotto"};
/// Of those, the ones that the system names but does not deliver.
constexpr std::string_view foreign_programs[] = {"orvpen1", "orvpen3", "orvpen4"};

}  // namespace chain
