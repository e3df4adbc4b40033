// The node runner's files in folders that a caller or a careless set-up may
// have reached first: looked at and opened without following a link, never
// waiting on a FIFO or a device, and folders kept to this program's user.
// One interface; own_files_posix.cpp and own_files_win32.cpp implement it.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

/// What a name is, the name itself and not what a link leads to.
enum class EntryKind { missing, regular_file, folder, other };  // other: a link, FIFO, device, socket

/// The kind of the entry `path` names, without following a link.
EntryKind entry_kind(const std::string& path);

/// Makes `path` a folder of this program's user alone when it is missing,
/// or takes it as one: a folder, no link, this user's, no one else may
/// write into it. False, with the reason, otherwise.
bool hold_private_folder(const std::string& path, std::string& why_not);

/// Like hold_private_folder, but a folder of this user's that others may
/// write into is made this user's alone instead of refused: for a folder
/// whose entries are each held in their turn.
bool hold_own_folder(const std::string& path, std::string& why_not);

/// Opens an existing regular file for reading ("rb"), never through a link
/// and without waiting on a FIFO or device; null otherwise.
std::FILE* open_regular_for_reading(const std::string& path);

/// Opens a regular file for writing in binary, made when missing: emptied
/// first, or appended to when `append`. Never through a link, never a FIFO
/// or device; null otherwise. A file it makes is this user's alone.
std::FILE* open_regular_for_writing(const std::string& path, bool append);

/// Moves `file` to byte `offset` from its start, for files of any size.
bool seek_to(std::FILE* file, unsigned long long offset);

/// Removes `path` when it is a regular file or a link (the link itself,
/// never what it leads to); anything else stays. True when nothing of
/// that name is left.
bool remove_file_or_link(const std::string& path);

}  // namespace platform
