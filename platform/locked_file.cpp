#include "platform/locked_file.h"

#include <cerrno>

#include "platform/fault_injection.h"
#include "platform/lock_wait.h"
#include "platform/stat_reuse.h"

namespace platform {

namespace {

bool PathNamesFile(const std::string& hostPath, const FileInfo& file) {
  auto named = StatHost(hostPath);
  return named && named->device == file.device && named->inode == file.inode;
}

// Opens with open() and takes the exclusive lock, waiting for its holder at most
// LockWaitSeconds(); nullopt when it cannot be opened or the wait reached its bound.
template <typename Open>
std::optional<LockedFile> OpenLocked(const std::string& hostPath, const Open& open) {
  std::optional<LockedFile> locked;
  // A failure other than a lock held elsewhere ends the wait at once.
  bool taken = TryUntil(
      [&] {
        File file = open();
        if (!file.ok()) return true;
        if (!file.TryLockExclusive()) return errno != EWOULDBLOCK;
        auto info = file.Info();
        if (!info || !PathNamesFile(hostPath, *info)) return false;
        locked = LockedFile{std::move(file), std::move(*info)};
        return true;
      },
      LockWaitSeconds());
  if (!taken) NoteLockWaitTimedOut();
  return locked;
}

}  // namespace

File OpenLockedHost(const std::string& hostPath, OpenMode mode, bool withChannel) {
  auto locked = OpenLocked(hostPath, [&] { return File::OpenHost(hostPath, mode, withChannel); });
  return locked ? std::move(locked->file) : File();
}

std::optional<LockedFile> OpenLockedTarget(const CheckedTarget& target, OpenMode mode) {
  return OpenLocked(target.hostPath, [&] {
    return File::OpenNoFollow(target.hostPath, mode, target.inSharedFolder, /*withChannel=*/false);
  });
}

bool ReplaceContent(const File& current, std::string_view content) {
  const std::string& target = current.hostPath();
  // Only the holder of the file's lock gets here, so one name per file serves: what
  // stands under it was left by a writer that died, and goes.
  std::string temporary = HostDirectoryOf(target) + "/." + HostBaseName(target) + ".new";
  RemoveHost(temporary);
  File out = File::OpenHost(temporary, OpenMode::kCreateNew, false);
  if (!out.ok()) return false;
  CrashPoint("replace.temporary-created");
  bool written = out.Write(content);
  CrashPoint("replace.temporary-written");
  written = written && out.Sync();
  CrashPoint("replace.temporary-synced");
  if (written) {
    if (auto info = current.Info()) SetPermissionsHost(temporary, info->mode & 07777);
  }
  out.Close();
  if (!written || !RenameHost(temporary, target)) {
    RemoveHost(temporary);
    return false;
  }
  CrashPoint("replace.after-rename");
  // The file replaced may be stat'ed under a name of its own (a link).
  if (auto replaced = current.Info()) {
    detail::NoteOwnChange(target, detail::ChangedFile{replaced->device, replaced->inode});
  }
  SyncDirectoryOf(target);
  return true;
}

}  // namespace platform
