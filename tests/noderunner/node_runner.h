// The node runner's tests on an installed sample BBS: the fixture that
// installs it, starts orvnode there as the BBS starts its editor entry and
// reads back what the node's log says.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/sample_bbs.h"

namespace node_runner {

using harness::read_file;
using harness::TempDir;
using harness::write_file;
using sample_bbs::sample;

inline const std::string ada_body = "message-ada.txt";

// A path as the program under test names it: Wine's drive Z: is the root.
inline std::string program_path(const std::string& path) {
    if (!harness::testing_win32_build()) return path;
    std::string dos = "Z:" + path;
    for (char& c : dos) c = c == '/' ? '\\' : c;
    return dos;
}

inline std::string exe(const std::string& name) { return harness::testing_win32_build() ? name + ".exe" : name; }

class NodeRunner : public testing::Test {
protected:
    void SetUp() override {
        harness::RunResult installed = sample_bbs::run({"install", dir.path()});
        ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
        // The caller's editor, the stand-in, in the exec directory.
        copy_program(harness::program_command("SYNCEDIT").back(), exec + exe("SYNCEDIT"));
    }

    static void copy_program(const std::string& from, const std::string& to) {
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(to, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    }

    // The BBS's side of one message: the node folder with the drop file,
    // where the BBS starts the editor entry.
    std::string node_folder(int node, const std::string& user, const std::string& line_end = "\r\n") {
        std::string folder = dir / ("bbs/node" + std::to_string(node));
        std::filesystem::create_directories(folder);
        if (!user.empty()) write_file(folder + "/CHAIN.TXT", "7" + line_end + user + line_end + user + line_end);
        return folder;
    }

    // The exec directory's orvnode with `words`, started in `folder` as the
    // BBS starts its editor entry; `typed` names what the caller types into
    // the stand-in editor, empty when they abort. `options` may add to its
    // environment and ask for its process id. Its exit status is the
    // caller's to check: a test may kill it.
    static harness::RunResult run_orvnode_as_is(const std::string& exec_dir, const std::string& folder,
                                                std::vector<std::string> words, const std::string& typed = "",
                                                harness::RunOptions options = {}) {
        std::vector<std::string> argv = harness::program_command("orvnode");
        argv.back() = program_path(exec_dir + exe("orvnode"));
        argv.insert(argv.end(), words.begin(), words.end());
        options.dir = folder;
        if (harness::testing_win32_build()) {
            std::vector<std::string> wine = harness::wine_environment();
            options.environment.insert(options.environment.begin(), wine.begin(), wine.end());
        }
        options.environment.push_back(typed.empty() ? "SYNCEDIT_TEXT" : "SYNCEDIT_TEXT=" + program_path(typed));
        return harness::run(argv, options);
    }

    // The same, held to exit status 0.
    static harness::RunResult run_orvnode(const std::string& exec_dir, const std::string& folder,
                                          std::vector<std::string> words, const std::string& typed = "",
                                          const harness::RunOptions& options = {}) {
        harness::RunResult result = run_orvnode_as_is(exec_dir, folder, words, typed, options);
        // On every path: a BBS drops the caller's message on any other status.
        EXPECT_EQ(result.status, 0) << "orvnode with " << testing::PrintToString(words) << ": " << result.err;
        return result;
    }

    // NODE, the BBS's message file in `folder` and, with an editor, the
    // stand-in editor of `exec_dir` given that file.
    static std::vector<std::string> entry_words(const std::string& node, const std::string& exec_dir,
                                                const std::string& folder, bool with_editor = true) {
        std::string message = program_path(folder + "/INPUT.MSG");
        std::vector<std::string> words = {node, message};
        if (with_editor) words.insert(words.end(), {program_path(exec_dir + exe("SYNCEDIT")), message});
        return words;
    }

    // orvnode NODE MESSAGE-FILE [the stand-in editor MESSAGE-FILE], in `folder`.
    harness::RunResult post(int node, const std::string& folder, const std::string& typed, bool with_editor = true) {
        return run_orvnode(exec, folder, entry_words(std::to_string(node), exec, folder, with_editor), typed);
    }

    std::string last_log_line(int node) {
        std::string log = read_file(exec + "nodes/" + std::to_string(node) + "/orvnode.log");
        std::size_t end = log.rfind("\r\n");
        std::size_t start = log.rfind('\n', end == std::string::npos || end == 0 ? 0 : end - 1);
        return log.substr(start == std::string::npos ? 0 : start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    }

    TempDir dir;
    std::string exec = dir / "sbbs/exec/";
};

inline std::string ada_finished_body() { return sample(ada_body) + sample("sigs/Ada Lovell.ans") + sample("sigs/Ada Lovell"); }

}  // namespace node_runner
