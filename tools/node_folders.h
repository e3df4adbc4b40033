// The node runner's folders in an exec directory, as orvcheck looks at them:
// nodes/ with a folder nodes/N for each node, holding the node's lock, its
// logs and a chain-N folder for each chain that runs there. What stands in
// the way of orvnode there, or lets others at the callers' text, and what
// a chain that did not end left behind. Names are given relative to the
// exec directory with "/" between their parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "noderunner/node_files.h"

namespace node_folders {

/// orvnode's names for them.
using node::chain_folder_prefix;
using node::chain_log;
using node::lock_file;
using node::nodes_folder;
using node::runner_log;

/// What is wrong with one entry.
enum class Fault {
    link,              ///< a link where orvnode makes a folder or a file of its own
    not_a_folder,      ///< nodes/ or a node's folder is something else
    not_a_file,        ///< a lock or log is no plain file: a folder, a pipe, a device
    others_may_write,  ///< the group or others may write to nodes/ or a node's folder
    other_owner,       ///< owned by another user than the exec directory's owner (and than the folder it lies in)
    not_examined,      ///< it cannot be examined or listed
};

struct Finding {
    Fault fault;
    std::string name;                    ///< "nodes/3/lock"
    std::string why;                     ///< not_examined: why
    std::optional<std::uint64_t> owner;  ///< other_owner: the entry's owner
};

/// nodes/ and what orvnode keeps in it.
struct Survey {
    bool present = false;                ///< the exec directory holds an entry nodes
    std::vector<std::string> folders;    ///< the node folders' names, by number: those that are folders, no links
    std::optional<std::uint64_t> owner;  ///< the exec directory's owner, where the host tells owners
    bool modes_told = false;             ///< the host tells who may write to a folder
    std::vector<Finding> findings;
};
Survey survey(const std::filesystem::path& exec);

/// A chain folder that holds files while no orvnode holds its node's lock.
struct LeftOver {
    std::string folder;              ///< "nodes/3/chain-7"
    std::string node;                ///< "3"
    std::vector<std::string> files;  ///< within the folder: "exec/i.msg"
};

struct ChainFolders {
    std::vector<LeftOver> left_over;
    std::vector<std::string> running;      ///< nodes whose lock an orvnode holds now
    std::vector<Finding> not_examined;  ///< locks that could not be tested, folders not listed, and why
};
/// The chain folders in the node folders of `survey`.
ChainFolders chain_folders(const std::filesystem::path& exec, const Survey& survey);

}  // namespace node_folders
