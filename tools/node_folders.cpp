// The node runner's folders, as orvcheck looks at them (node_folders.h).
#include "tools/node_folders.h"

#include <algorithm>
#include <system_error>

#include "platform/file_identity.h"
#include "platform/file_status.h"
#include "platform/node_lock.h"

namespace fs = std::filesystem;
using platform::FileKind;
using platform::FileStatus;

namespace node_folders {

namespace {

// orvnode's names for node folders: a number, 1 to 99999, no leading zero.
bool is_node_number(const std::string& name) {
    return !name.empty() && name.size() <= 5 && name[0] != '0' &&
           name.find_first_not_of("0123456789") == std::string::npos;
}

std::string joined(const std::string& folder, std::string_view name) { return folder + "/" + std::string(name); }

// The names of a folder's entries, none when it cannot be listed (`why`).
std::vector<std::string> names_in(const fs::path& folder, std::string& why) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(platform::stage_spelling(it->path().filename()).bytes);
    if (error) why = error.message();
    return names;
}

// An entry examined: whether it is of the kind wanted, and its owner.
struct Examined {
    bool of_kind = false;
    std::optional<std::uint64_t> owner;
};

// The entry's kind, owner and modes as findings. An entry that belongs to
// the same user as the folder it lies in is that folder's finding, not one
// of its own (`folder_owner`).
Examined examine(const fs::path& path, const std::string& name, FileKind kind,
                 std::optional<std::uint64_t> folder_owner, Survey& survey) {
    FileStatus status = platform::file_status(path);
    std::vector<Finding>& findings = survey.findings;
    if (status.kind == FileKind::unknown) {
        findings.push_back({Fault::not_examined, name, status.why_unknown, {}});
        return {};
    }
    if (status.kind == FileKind::absent) return {};
    // Whoever owns a link or an entry of the wrong kind, it has to go.
    if (status.kind == FileKind::link) findings.push_back({Fault::link, name, "", {}});
    else if (status.kind != kind) findings.push_back({kind == FileKind::folder ? Fault::not_a_folder : Fault::not_a_file, name, "", {}});
    if (status.kind != kind) return {};
    if (status.owner && survey.owner && status.owner != survey.owner && status.owner != folder_owner)
        findings.push_back({Fault::other_owner, name, "", status.owner});
    if (kind == FileKind::folder && status.others_may_write.value_or(false))
        findings.push_back({Fault::others_may_write, name, "", {}});
    return {true, status.owner};
}

// The node's lock and logs: plain files of the exec directory's owner.
void examine_files(const fs::path& folder, const std::string& name, std::optional<std::uint64_t> folder_owner,
                   Survey& survey) {
    for (std::string_view file : {lock_file, chain_log, runner_log})
        examine(folder / file, joined(name, file), FileKind::plain_file, folder_owner, survey);
}

}  // namespace

Survey survey(const fs::path& exec) {
    Survey survey;
    FileStatus home = platform::file_status(exec);
    survey.owner = home.owner;
    survey.modes_told = home.others_may_write.has_value();
    const fs::path nodes = exec / nodes_folder;
    const std::string nodes_name(nodes_folder);
    survey.present = platform::file_status(nodes).kind != FileKind::absent;
    if (!survey.present) return survey;
    Examined nodes_folder_itself = examine(nodes, nodes_name, FileKind::folder, std::nullopt, survey);
    if (!nodes_folder_itself.of_kind) return survey;
    const std::optional<std::uint64_t> nodes_owner = nodes_folder_itself.owner;
    examine(nodes / runner_log, joined(nodes_name, runner_log), FileKind::plain_file, nodes_owner, survey);

    std::string why;
    std::vector<std::string> names = names_in(nodes, why);
    if (!why.empty()) survey.findings.push_back({Fault::not_examined, nodes_name, why, {}});
    std::erase_if(names, [](const std::string& name) { return !is_node_number(name); });
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string& node : names) {
        std::string name = joined(nodes_name, node);
        Examined folder = examine(nodes / node, name, FileKind::folder, nodes_owner, survey);
        if (!folder.of_kind) continue;
        survey.folders.push_back(node);
        examine_files(nodes / node, name, folder.owner, survey);
    }
    return survey;
}

ChainFolders chain_folders(const fs::path& exec, const Survey& survey) {
    ChainFolders found;
    const fs::path nodes = exec / nodes_folder;
    for (const std::string& node : survey.folders) {
        const std::string name = joined(std::string(nodes_folder), node);
        std::string why;
        platform::LockState lock = platform::lock_state(nodes / node / lock_file, why);
        if (lock == platform::LockState::held) {
            found.running.push_back(node);
            continue;  // its chain runs now, in its chain folder
        }
        if (lock == platform::LockState::unknown) {
            found.not_examined.push_back({Fault::not_examined, joined(name, lock_file), why, {}});
            continue;
        }
        std::vector<std::string> entries = names_in(nodes / node, why);
        std::sort(entries.begin(), entries.end());
        for (const std::string& entry : entries) {
            if (entry.rfind(chain_folder_prefix, 0) != 0) continue;
            LeftOver left{joined(name, entry), node, {}};
            const fs::path folder = nodes / node / entry;
            // A link or a file of that name holds no caller's text; orvnode removes it.
            if (platform::file_status(folder).kind != FileKind::folder) continue;
            std::error_code error;
            for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
                if (platform::file_status(it->path()).kind == FileKind::folder) continue;
                std::string file = platform::stage_spelling(it->path().lexically_relative(folder)).bytes;
                std::replace(file.begin(), file.end(), '\\', '/');
                left.files.push_back(file);
            }
            if (error) found.not_examined.push_back({Fault::not_examined, left.folder, error.message(), {}});
            std::sort(left.files.begin(), left.files.end());
            if (!left.files.empty()) found.left_over.push_back(left);
        }
    }
    return found;
}

}  // namespace node_folders
