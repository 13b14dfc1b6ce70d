/*
 * Clears swap names of one queue out of the temporary directory when their deletion died. A name
 * is first matched by its spelling, then its file is examined and its lock tried, and it is
 * removed only if that lock could be taken.
 */
#include "logfiles/queue_leftovers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/resolve.h"
#include "platform/winpath.h"

namespace File::detail {

namespace {

// Expects prefix in upper case. The size test demands at least one character between prefix and
// ".TMP".
bool IsSwapNameOf(const std::string& name, const std::string& prefix) {
  return name.size() > prefix.size() + 4 && platform::AsciiUpper(name.substr(0, prefix.size())) == prefix &&
         name.compare(name.size() - 4, 4, ".TMP") == 0;
}

// The inode comparison ensures that the file opened is the one examined before.
bool OwnerGone(const std::string& hostPath) {
  auto seen = platform::StatHost(hostPath, /*followLinks=*/false);
  if (!seen || !S_ISREG(seen->mode) || seen->owner != ::geteuid() || seen->size != 0) return false;
  platform::File claim = platform::File::OpenHost(hostPath, platform::OpenMode::kReadNoFollow, false);
  auto info = claim.ok() ? claim.Info() : std::nullopt;
  return info && info->inode == seen->inode && info->size == 0 && claim.TryLockExclusive();
}

}  // namespace

void RemoveDeadSwapClaims(const std::string& tempDir, const std::string& fileName) {
  auto folder = platform::HostPath(tempDir);
  if (!folder) return;
  const std::string prefix = platform::AsciiUpper("DVQ." + fileName + ".");
  std::error_code error;
  std::filesystem::directory_iterator it(*folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (!IsSwapNameOf(it->path().filename().string(), prefix)) continue;
    std::string hostPath = it->path().string();
    if (OwnerGone(hostPath)) platform::RemoveHost(hostPath);
  }
}

}  // namespace File::detail
