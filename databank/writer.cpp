#include "databank/writer.h"

#include <sys/stat.h>

#include "databank/lines.h"
#include "databank/swap.h"
#include "platform/resolve.h"

namespace Data::detail {

namespace {

bool SameFile(const platform::FileInfo& a, const std::string& hostPath) {
  struct stat st {};
  return ::stat(hostPath.c_str(), &st) == 0 && st.st_dev == a.device && st.st_ino == a.inode;
}

// Writes the new content next to the databank and renames it into place.
bool ReplaceContent(LockedDatabank& databank, const std::string& content) {
  const std::string& target = databank.file().hostPath();
  std::string temporary = platform::HiddenSiblingPath(target, "new");
  platform::File out = platform::File::OpenHost(temporary, platform::OpenMode::kCreateNew, false);
  bool written = out.ok() && out.Write(content) && out.Sync();
  if (written) {
    if (auto info = databank.Info()) ::chmod(temporary.c_str(), info->mode & 07777);
  }
  out.Close();
  if (!written || !platform::RenameHost(temporary, target)) {
    platform::RemoveHost(temporary);
    return false;
  }
  platform::SyncDirectoryOf(target);
  return true;
}

}  // namespace

std::optional<LockedDatabank> LockedDatabank::Open(const std::string& path, bool create) {
  auto hostPath = platform::HostPath(path);
  if (!hostPath) return std::nullopt;
  platform::OpenMode mode = create ? platform::OpenMode::kUpdateOrCreate : platform::OpenMode::kUpdate;
  for (int attempt = 0; attempt < 100; ++attempt) {
    platform::File file = platform::File::OpenHost(*hostPath, mode, false);
    if (!file.ok() || !file.LockExclusive()) return std::nullopt;
    auto info = file.Info();
    if (info && SameFile(*info, *hostPath)) {
      LockedDatabank locked;
      locked.file_ = std::move(file);
      return locked;
    }
    // A rewrite replaced the file while we waited: lock the new one.
  }
  return std::nullopt;
}

bool LockedDatabank::AppendLine(std::string_view line) {
  auto info = file_.Info();
  if (!info) return false;
  std::string bytes;
  if (info->size > 0) {
    std::string last;
    if (file_.ReadAt(info->size - 1, 1, last) && last != "\n") bytes = "\r\n";
  }
  bytes.append(line);
  bytes += "\r\n";
  return file_.WriteAt(info->size, bytes);
}

RewriteResult RewriteDatabank(const std::string& databank, const std::string& path,
                              const std::function<bool(std::string_view)>& keep,
                              const std::string& lineToAdd) {
  RewriteResult result;
  AwaitSwapOfMissingDatabank(databank, path);
  auto claim = SwapClaim::Claim(databank);
  if (!claim) return result;
  auto locked = LockedDatabank::Open(path, false);
  if (!locked) {
    // No file: only a line to add makes one.
    if (lineToAdd.empty()) return result;
    locked = LockedDatabank::Open(path, true);
    result.done = locked && locked->AppendLine(lineToAdd);
    return result;
  }
  platform::Channel newFile = platform::Channel::Take();
  platform::Channel swap = platform::Channel::Take();
  result.newFileChannel = newFile.number();
  result.swapChannel = swap.number();
  std::string old;
  if (!locked->file().ReadAll(old)) return result;
  std::string content;
  content.reserve(old.size() + lineToAdd.size() + 2);
  ForEachLine(old, [&](std::string_view line, int64_t) {
    if (keep(line)) {
      content.append(line);
      content += "\r\n";
    }
    return true;
  });
  if (!lineToAdd.empty()) {
    content += lineToAdd;
    content += "\r\n";
  }
  result.done = ReplaceContent(*locked, content);
  return result;
}

}  // namespace Data::detail
