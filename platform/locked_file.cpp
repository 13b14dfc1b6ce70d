#include "platform/locked_file.h"

#include <sys/stat.h>

namespace platform {

namespace {

// Replacements that slip in between our open and our lock are rare; this many in a
// row means something keeps replacing the file, and we give up.
constexpr int kOpenAttempts = 100;

bool PathNamesFile(const std::string& hostPath, const FileInfo& file) {
  struct stat st {};
  return ::stat(hostPath.c_str(), &st) == 0 && st.st_dev == file.device && st.st_ino == file.inode;
}

}  // namespace

File OpenLockedHost(const std::string& hostPath, OpenMode mode, bool withChannel) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    File file = File::OpenHost(hostPath, mode, withChannel);
    if (!file.ok() || !file.LockExclusive()) return File();
    auto info = file.Info();
    if (info && PathNamesFile(hostPath, *info)) return file;
  }
  return File();
}

bool ReplaceContent(const File& current, std::string_view content) {
  const std::string& target = current.hostPath();
  std::string temporary = HiddenSiblingPath(target, "new");
  File out = File::OpenHost(temporary, OpenMode::kCreateNew, false);
  bool written = out.ok() && out.Write(content) && out.Sync();
  if (written) {
    if (auto info = current.Info()) ::chmod(temporary.c_str(), info->mode & 07777);
  }
  out.Close();
  if (!written || !RenameHost(temporary, target)) {
    RemoveHost(temporary);
    return false;
  }
  SyncDirectoryOf(target);
  return true;
}

}  // namespace platform
