// How our processes take turns on a shared file: each holds the file's exclusive
// advisory lock while it works on it, and a rewrite replaces the file in one rename,
// so the path always names a whole file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/write_target.h"

namespace platform {

// Opens the file that hostPath names and takes its exclusive advisory lock, waiting
// for its holder at most LockWaitSeconds(). A rewrite may rename a new file into place
// while we wait; the lock is then on a file the path no longer names, so the path is
// opened again. Between tries the file is closed: a waiter keeps no handle open on a
// file that a queue deletion wants to see closed by everyone. Invalid when it cannot
// be opened, or when the wait reached its bound (LockWaitsTimedOut() then counts it).
File OpenLockedHost(const std::string& hostPath, OpenMode mode, bool withChannel = false);

// A file open and locked, with what fstat showed once the lock was taken.
struct LockedFile {
  File file;
  FileInfo info;
};

// As OpenLockedHost, for a checked write target: a link found in its place now is not
// followed, and in a shared folder another user's file is refused.
std::optional<LockedFile> OpenLockedTarget(const CheckedTarget& target, OpenMode mode);

// Puts content in place of the file that current has open, in one rename: it is
// written and synced in a hidden sibling first, with the same permissions, so readers
// find the old content or the new one, whole. On failure the file is unchanged. The
// caller holds the file's exclusive lock.
bool ReplaceContent(const File& current, std::string_view content);

}  // namespace platform
