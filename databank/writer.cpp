#include "databank/writer.h"

#include "databank/data.h"
#include "databank/lines.h"
#include "databank/state.h"
#include "databank/swap.h"
#include "platform/fault_injection.h"
#include "platform/lock_wait.h"
#include "platform/locked_file.h"
#include "platform/resolve.h"
#include "platform/temporary_directory.h"
#include "platform/write_failures.h"
#include "platform/write_target.h"

namespace Data::detail {

namespace {

void ReportLockTimeout(const std::string& path) {
  WriteIoLog("!!! Lock conflict [" + path + "] TIMEOUT. Nothing written.");
  platform::ReportWriteFailure("the databank " + path + " stayed locked by another program for " +
                               platform::LockWaitText() + " seconds; nothing was written");
}

}  // namespace

std::optional<LockedDatabank> LockedDatabank::Open(const std::string& path, bool create) {
  auto target = platform::CheckWriteTarget(path);
  if (!target) return std::nullopt;
  platform::OpenMode mode = create ? platform::OpenMode::kUpdateOrCreate : platform::OpenMode::kUpdate;
  const int64_t timeoutsBefore = platform::LockWaitsTimedOut();
  auto file = platform::OpenLockedTarget(*target, mode);
  if (!file) {
    if (platform::LockWaitsTimedOut() != timeoutsBefore) ReportLockTimeout(path);
    return std::nullopt;
  }
  LockedDatabank locked;
  locked.path_ = path;
  locked.file_ = std::move(file->file);
  locked.lockedInfo_ = std::move(file->info);
  return locked;
}

bool LockedDatabank::AppendLine(std::initializer_list<std::string_view> parts) {
  auto info = file_.Info();
  return info && AppendLine(parts, *info, std::nullopt);
}

bool LockedDatabank::AppendLine(std::initializer_list<std::string_view> parts, const platform::FileInfo& end,
                                std::optional<char> lastByte) {
  std::string_view lineStart = LineStartAt(end, lastByte);
  size_t length = lineStart.size() + 2;
  for (std::string_view part : parts) length += part.size();
  std::string bytes;
  bytes.reserve(length);
  bytes += lineStart;
  for (std::string_view part : parts) bytes += part;
  bytes += "\r\n";
  return AppendBytes(bytes);
}

bool LockedDatabank::AppendLines(std::string_view lines, const platform::FileInfo& end,
                                 std::optional<char> lastByte) {
  std::string bytes(LineStartAt(end, lastByte));
  bytes += lines;
  return AppendBytes(bytes);
}

// A last line without its end gets one before what is appended.
std::string_view LockedDatabank::LineStartAt(const platform::FileInfo& end, std::optional<char> lastByte) {
  if (end.size > 0 && !lastByte) {
    std::string last;
    if (file_.ReadAt(end.size - 1, 1, last) && last.size() == 1) lastByte = last[0];
  }
  return lastByte && *lastByte != '\n' ? "\r\n" : "";
}

bool LockedDatabank::AppendBytes(std::string_view bytes) {
  bool takenBack = false;
  if (file_.WriteAtEnd(bytes, takenBack)) return true;
  // Our part stays only when a program that takes no lock appended behind it.
  if (takenBack) WriteIoLog("Database " + path_ + " append cut short: undone");
  return false;
}

namespace {

bool CreateMissing(const std::string& path) {
  auto hostPath = platform::WriteTarget(path);
  return hostPath && platform::File::OpenHost(*hostPath, platform::OpenMode::kCreateNew, false).ok();
}

// The suite's temporary directory, unless it cannot hold a swap file (gone, not a
// folder, not writable): then the first of the fallback chain that can.
std::string SwapDirectory() {
  const std::string& configured = state().tempDir;
  if (platform::FolderTakesFiles(configured)) return configured;
  for (const std::string& folder : platform::TemporaryDirectoryChain()) {
    if (!platform::FolderTakesFiles(folder)) continue;
    IoLog("!!! Swap folder [" + configured + "] cannot hold a swap file; using [" + folder + "]");
    return folder;
  }
  return configured;
}

// The databank under its lock; a missing one is made first when there is a line to
// add. It is made exclusively, so a file that exists but could not be opened is never
// taken over. A program that takes no lock may make it between the look and the
// open: a file found after the first open failed is opened again. missing tells that
// the last look found no file.
std::optional<LockedDatabank> OpenForRewrite(const std::string& path, bool makeMissing, bool& missing) {
  const int64_t timeoutsBefore = platform::LockWaitsTimedOut();
  auto locked = LockedDatabank::Open(path, false);
  if (locked || platform::LockWaitsTimedOut() != timeoutsBefore) return locked;
  if (makeMissing) CreateMissing(path);
  missing = !platform::FileExists(path);
  if (missing) return std::nullopt;
  return LockedDatabank::Open(path, false);
}

}  // namespace

RewriteResult RewriteDatabank(const std::string& databank, const std::string& path,
                              const std::function<bool(std::string_view)>& keep, const std::string& lineToAdd,
                              const std::function<void(std::string_view)>& prepare) {
  RewriteResult result;
  AwaitSwapOfMissingDatabank(databank, path);
  auto claim = SwapClaim::Claim(databank, SwapPathFor(databank, SwapDirectory()));
  result.failed = !claim;
  if (!claim) return result;
  platform::CrashPoint("rewrite.swap-claimed");
  bool missing = false;
  auto locked = OpenForRewrite(path, !lineToAdd.empty(), missing);
  if (!locked) {
    // No file and nothing to add is nothing to do.
    result.failed = !missing || !lineToAdd.empty();
    return result;
  }
  platform::Channel newFile = platform::Channel::Take();
  platform::Channel swap = platform::Channel::Take();
  result.newFileChannel = newFile.number();
  result.swapChannel = swap.number();
  platform::CrashPoint("rewrite.databank-locked");
  std::string old;
  result.failed = true;
  if (!locked->file().ReadAll(old)) return result;
  if (prepare) prepare(old);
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
  result.done = platform::ReplaceContent(locked->file(), content);
  result.failed = !result.done;
  if (result.done) platform::CrashPoint("rewrite.replaced");
  return result;
}

}  // namespace Data::detail
