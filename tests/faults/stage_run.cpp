// Runs of a stage's fault build and the checks of its promises (stage_run.h).
#include "tests/faults/stage_run.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace faults {

namespace fs = std::filesystem;

const std::string work_file = "i.msg";

// A missing log gives an empty list, since the first getline already fails. Lines are kept in file
// order, which the checks rely on to tell what came before a failure.
std::vector<Operation> read_log(const std::string& path) {
    std::vector<Operation> operations;
    std::ifstream log(path);
    std::string line;
    while (std::getline(log, line)) {
        Operation op;
        std::istringstream fields(line);
        fields >> op.number >> op.call >> op.handle;
        // The result is the last word, searched from the right because a file name may itself
        // contain spaces.
        std::size_t result_at = line.rfind(' ');
        op.result = line.substr(result_at + 1);
        if (op.call.rfind("open_", 0) == 0) {
            // The name starts after the third space and ends before the result. In "3
            // open_for_update 5 i.msg ok" name_at is 20 and result_at 25, which gives the five
            // characters "i.msg".
            std::size_t name_at = line.find(' ', line.find(' ', line.find(' ') + 1) + 1) + 1;
            op.name = line.substr(name_at, result_at - name_at);
        } else {
            // Calls that log fewer numbers leave the rest at 0: for "4 close 5 ok" reading "ok" as
            // a number fails, and the stream then skips the second field too.
            fields >> op.first >> op.second;
        }
        operations.push_back(op);
    }
    return operations;
}

// A last line without a newline counts as well.
unsigned long count_lines(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    unsigned long count = 0;
    while (std::getline(file, line)) ++count;
    return count;
}

RunOutcome run_in_copy(const std::string& root, const std::string& program, const Files& before,
                       std::vector<std::string> environment) {
    const std::string dir = root + "/stage", log = root + "/operations.log", allocations = root + "/allocations.log";
    // The old logs must go before the run, because the fault build appends to its operation log
    // and earlier lines would be taken for this run's.
    fs::remove_all(dir);
    fs::remove(log);
    fs::remove(allocations);
    fs::create_directories(dir);
    stage_files::put_files(dir, before);
    for (std::string& entry : environment) {
        // Only the first placeholder in an entry is replaced; 4 and 12 are the lengths of the two
        // placeholders. The entries are this function's own copy, so the caller's stay reusable.
        std::size_t at = entry.find("@LOG");
        if (at != std::string::npos) entry.replace(at, 4, log);
        at = entry.find("@ALLOCATIONS");
        if (at != std::string::npos) entry.replace(at, 12, allocations);
    }
    harness::RunOptions options;
    options.environment = environment;
    options.timeout_seconds = 20;
    RunOutcome outcome;
    outcome.result = harness::run_program(program, dir, {}, options);
    // Both logs lie beside the stage directory, so the snapshot doesn't contain them.
    outcome.after = harness::snapshot(dir);
    outcome.operations = read_log(log);
    outcome.allocations = count_lines(allocations);
    return outcome;
}

// With 200 old bytes the search starts at offset 72: a Ctrl-Z at 50 is left alone, while one at
// 100 leaves the first 100 bytes. The first one found in the tail decides.
std::string cut_at_appending_position(const std::string& old) {
    std::size_t tail = old.size() < 128 ? 0 : old.size() - 128;
    std::size_t z = old.find('\x1a', tail);
    return z == std::string::npos ? old : old.substr(0, z);
}

namespace {

// Offsets of `bytes` at which a line of the stage's own ends (0 included).
bool ends_a_line(const std::string& bytes, std::size_t length) {
    // The length test comes first so that a length of 1 can't make length - 2 wrap around.
    return length == 0 || (length >= 2 && bytes.compare(length - 2, 2, "\r\n") == 0);
}

}  // namespace

// Works out from the operation log what should have reached the work file, then compares that with
// the bytes on disk. Checking goes on after a broken promise, so one run can report several.
// reference.before needs an entry for the work file, even one without bytes, or at() throws.
std::vector<std::string> broken_promises(const Reference& reference, const RunOutcome& outcome,
                                         const std::string& notice_cause, bool once) {
    std::vector<std::string> broken;
    const harness::RunResult& result = outcome.result;
    if (result.status != 0) broken.push_back("exit status " + std::to_string(result.status));
    if (!result.err.empty()) broken.push_back("printed on standard error: " + harness::visible(result.err));

    // Every file but the work file stays as it was, and no file appears.
    std::map<std::string, std::string> others = outcome.after;
    others.erase(work_file);
    std::map<std::string, std::string> expected_others;
    // An entry without bytes stands for a file that is absent, so none is expected afterwards.
    for (const auto& [name, bytes] : reference.before)
        if (bytes && name != work_file) expected_others[name] = *bytes;
    if (others != expected_others) broken.push_back("a file other than the work file changed");

    // The work file: what the stage opened, wrote and cut, from its own log.
    long work = -1;
    // The last successful open decides; work stays -1 when there was none.
    for (const Operation& op : outcome.operations)
        if (op.call == "open_for_update" && op.name == work_file && op.ok()) work = op.handle;
    const std::optional<std::string>& old = reference.before.at(work_file);
    auto found = outcome.after.find(work_file);
    bool cut = false, write_failed = false, flush_or_close_failed = false, written_after_failure = false;
    std::size_t reached = 0;
    std::vector<const Operation*> writes;
    for (const Operation& op : outcome.operations) {
        if (op.handle != work || work < 0) continue;
        if (op.call == "truncate" && op.ok()) cut = true;
        if (op.call == "write") {
            if (write_failed) written_after_failure = true;
            writes.push_back(&op);
            reached += op.second;
            if (!op.ok()) {
                write_failed = true;
                // A write shorter than 512 bytes is the final flush, whose failure earns the
                // notice; a full block that fails doesn't by itself.
                if (op.first < 512) flush_or_close_failed = true;
            }
        }
        if (op.call == "close" && !op.ok()) flush_or_close_failed = true;
    }
    if (work < 0) {
        // Never opened means unchanged: still absent if it was absent, otherwise the same bytes.
        if (found == outcome.after.end() ? old.has_value() : (!old || found->second != *old))
            broken.push_back("the work file changed though it was never opened");
    } else if (found == outcome.after.end()) {
        broken.push_back("the work file is gone");
    } else {
        // The old tail from Ctrl-Z on may be missing only if a truncate succeeded; otherwise all
        // old bytes must still be there.
        std::string base = !old ? "" : cut ? cut_at_appending_position(*old) : *old;
        const std::string& now = found->second;
        if (now.compare(0, base.size(), base) != 0 || now.size() < base.size()) {
            broken.push_back("the work file lost its old bytes: " + harness::visible(now));
        } else {
            std::string added = now.substr(base.size());
            if (reference.appended.compare(0, added.size(), added) != 0 || added.size() > reference.appended.size())
                broken.push_back("appended bytes are no prefix of the stage's output: " + harness::visible(added));
            // Compares disk and log: a 512-byte write that failed after 256 bytes must have added
            // exactly those 256.
            if (added.size() != reached)
                broken.push_back("the work file holds " + std::to_string(added.size()) + " new bytes, but " +
                                 std::to_string(reached) + " reached it");
            if (!write_failed && !ends_a_line(added, added.size()))
                broken.push_back("lines appended before the failure were lost: " + harness::visible(added));
        }
        // A block that stopped at 256 of 512 bytes therefore passes only as the last write.
        // Writing i + 1 < size() also keeps an empty list from wrapping around.
        for (std::size_t i = 0; i + 1 < writes.size(); ++i)
            if (writes[i]->first != 512 || writes[i]->second != 512)
                broken.push_back("a write before the last one is not a whole 512-byte block");
        if (once && written_after_failure) broken.push_back("the work file was written again after a failed write");
    }

    // Standard output must equal this text exactly, so a failed flush and a failed close together
    // still allow just one notice.
    std::string notice = flush_or_close_failed ? "Error writing i.msg: " + notice_cause + "\r\n" : "";
    if (result.out != notice) broken.push_back("standard output holds " + harness::visible(result.out));
    return broken;
}

}  // namespace faults
