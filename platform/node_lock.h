// The node lock: one run of the chain per node at a time. orvnode holds it
// while the node is its run's; orvcheck tests it without waiting. Both
// halves live here, so that they always take the same kind of lock on the
// same byte. One interface; node_lock_posix.cpp (flock) and
// node_lock_win32.cpp (LockFileEx on the first byte) implement it.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

/// Takes an exclusive lock on the file `path` (made when missing), waiting
/// while another process holds it. It is held until this program and every
/// program it starts afterwards have ended, and no longer: the host drops it
/// with its last holder, so a killed holder blocks no one. False, with the
/// reason, when the file cannot be opened or locked.
bool hold_lock(const std::string& path, std::string& why_not);

/// Whether a process holds the lock of hold_lock on a file, tested without
/// waiting and without following a link.
enum class LockState {
    free,
    held,
    absent,   ///< no such file: no one holds it
    unknown,  ///< not a plain file, or it cannot be opened (`why_unknown`)
};
LockState lock_state(const std::filesystem::path& path, std::string& why_unknown);

}  // namespace platform
