// The interface file queue. Our writers and deleters of one interface file take turns
// through the file's advisory lock, waiting for it at most the bound of a wait; a
// deletion puts the rest of the queue in place with one rename and carries over what
// programs that take no lock append meanwhile, so the queue is never missing or
// half-written and no entry is lost. Readers take no lock and never wait.
#include <optional>
#include <string>

#include "databank/lines.h"
#include "logfiles/entries.h"
#include "logfiles/file.h"
#include "logfiles/queue_leftovers.h"
#include "logfiles/queue_reading.h"
#include "logfiles/queue_replace.h"
#include "logfiles/random.h"
#include "logfiles/state.h"
#include "platform/fault_injection.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/lock_wait.h"
#include "platform/locked_file.h"
#include "platform/resolve.h"
#include "platform/write_failures.h"
#include "platform/write_target.h"

namespace File {

namespace {

using Data::detail::TrimBlanks;

constexpr char kUseLogName[] = "DVQ_use.log";

// Channels stand in use log lines with one leading blank.
std::string ChannelText(int channel) { return " " + std::to_string(channel); }

// The swap name of one deletion: created exclusively before the queue is touched,
// locked, and removed once the queue is whole again, so the name is taken while the
// deletion runs.
class SwapClaim {
 public:
  explicit SwapClaim(std::string path) : path_(std::move(path)) {
    if (!path_.empty()) file_ = platform::File::Open(path_, platform::OpenMode::kCreateNew);
    // Held for as long as the deletion runs: a claim nobody holds is a dead one's.
    file_.TryLockExclusive();
  }
  ~SwapClaim() { Release(); }
  SwapClaim(const SwapClaim&) = delete;
  SwapClaim& operator=(const SwapClaim&) = delete;

  bool ok() const { return file_.ok(); }
  int channel() const { return file_.channel(); }
  const std::string& path() const { return path_; }
  void Release() {
    if (file_.ok()) platform::RemoveHost(file_.hostPath());
    file_.Close();
  }

 private:
  std::string path_;
  platform::File file_;
};

}  // namespace

namespace {

void ReportLockTimeout(const std::string& path) {
  WriteLog(kUseLogName, "!!! Lock conflict [" + path + "] TIMEOUT. Nothing written.");
  platform::ReportWriteFailure("the interface file " + path + " stayed locked by another program for " +
                               platform::LockWaitText() + " seconds; nothing was written");
}

// Locks the queue at hostPath, waiting at most the bound; reports a wait that reached it.
platform::File LockQueue(const std::string& path, const std::string& hostPath) {
  const int64_t timeoutsBefore = platform::LockWaitsTimedOut();
  platform::File lock = platform::OpenLockedHost(hostPath, platform::OpenMode::kRead);
  if (!lock.ok() && platform::LockWaitsTimedOut() != timeoutsBefore) ReportLockTimeout(path);
  return lock;
}

// Appends the entry in one write, behind any deletion of ours that is still carrying
// lines over to the new queue. The lock is held on a handle that only reads: a
// deletion waits for the old queue to be closed by everyone who may append to it.
std::optional<int> AppendEntry(const std::string& path, const std::string& hostPath,
                               const std::string& entry) {
  if (!platform::StatHost(hostPath) &&
      !platform::File::OpenHost(hostPath, platform::OpenMode::kAppend, false).ok()) {
    return std::nullopt;
  }
  platform::File lock = LockQueue(path, hostPath);
  if (!lock.ok()) return std::nullopt;
  platform::File queue = platform::File::OpenHost(hostPath, platform::OpenMode::kAppend);
  // One write: writers of the suite that take no lock cannot split the entry either.
  if (!queue.ok() || !queue.Write(entry)) return std::nullopt;
  return queue.channel();
}

}  // namespace

void WriteEntry(std::string name, std::string text) {
  if (TrimBlanks(text).empty() || TrimBlanks(name).empty()) return;
  std::string path = ResolveInterfacePath(name);
  std::string entry = detail::HeaderLine(platform::host().Now()) + "\r\n" + text + "\r\n";
  // As a databank: through a link's target, never out of the drive or through a planted link.
  auto hostPath = platform::WriteTarget(path);
  std::optional<int> channel = hostPath ? AppendEntry(path, *hostPath, entry) : std::nullopt;
  if (!channel) {
    platform::ReportWriteFailure("the interface file " + path + " could not be written");
    return;
  }
  detail::UseLog("Wrote down (" + path + "," + ChannelText(*channel) + "):\r\n " +
                 detail::HeaderLine(platform::host().Now()) + "| " + text);
}

// Reads without a lock: a deletion puts the new queue in place with one rename, so
// the path names a whole queue at every moment, and readers never wait.
std::string ReadTopEntry(std::string name) {
  if (TrimBlanks(name).empty()) return {};
  std::string path = ResolveInterfacePath(name);
  auto info = platform::StatFile(path);
  if (!info || info->size == 0) return {};
  platform::File queue = platform::File::OpenHost(info->hostPath, platform::OpenMode::kRead, true);
  std::optional<std::string> text = queue.ok() ? detail::ReadTopEntryText(queue) : std::nullopt;
  int channel = queue.channel();
  queue.Close();
  if (!text) return {};
  if (!text->empty()) {
    detail::UseLog("Read (" + path + "," + ChannelText(channel) + "): [" + *text + "]");
  }
  return *text;
}

void DeleteTopEntry(std::string name) {
  detail::SeedRandom(static_cast<float>(platform::host().Now().SecondsSinceMidnight()));
  std::string path = ResolveInterfacePath(name);
  auto info = platform::StatFile(path);
  if (!info || info->size == 0) return;
  auto target = platform::WriteTarget(path);
  if (!target) {
    platform::ReportWriteFailure("the interface file " + path + " could not be written");
    return;
  }
  detail::RemoveDeadSwapClaims(detail::state().interfaceTempDir, platform::HostBaseName(info->hostPath));
  SwapClaim swap(AllocateInterfaceSwap(path));
  if (!swap.ok()) return;
  platform::CrashPoint("queue.swap-claimed");
  platform::File queue = LockQueue(path, *target);
  auto lockedInfo = queue.ok() ? queue.Info() : std::nullopt;
  if (!lockedInfo || lockedInfo->size == 0) return;
  platform::Channel rebuilt = platform::Channel::Take();
  auto writeRest = [&](platform::File& fresh) { return detail::CopyEntriesAfterTop(queue, fresh); };
  if (!detail::ReplaceQueue(queue, writeRest)) return;
  platform::CrashPoint("queue.replaced");
  queue.Close();
  int swapChannel = swap.channel();
  swap.Release();
  detail::UseLog("Deleted top entry from " + path + "," + ChannelText(swapChannel) + ", swap " + swap.path() +
                 "," + ChannelText(rebuilt.number()));
}

}  // namespace File
