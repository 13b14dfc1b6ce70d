// The interface file queue. Our writers, readers and deleters of one interface file
// take turns through the file's advisory lock, and a deletion puts the rest of the
// queue in place with one rename, so the queue is never missing or half-written and
// entries appended meanwhile are kept whole, in the order of their writes.
#include <string>

#include "databank/lines.h"
#include "logfiles/entries.h"
#include "logfiles/file.h"
#include "logfiles/random.h"
#include "logfiles/state.h"
#include "platform/fault_injection.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/locked_file.h"
#include "platform/resolve.h"
#include "platform/write_failures.h"

namespace File {

namespace {

using Data::detail::TrimBlanks;

// Channels stand in use log lines with one leading blank.
std::string ChannelText(int channel) { return " " + std::to_string(channel); }

// The swap name of one deletion: created exclusively before the queue is touched and
// removed once the queue is whole again, so the name is taken while the deletion runs.
class SwapClaim {
 public:
  explicit SwapClaim(std::string path) : path_(std::move(path)) {
    if (!path_.empty()) file_ = platform::File::Open(path_, platform::OpenMode::kCreateNew);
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

void WriteEntry(std::string name, std::string text) {
  if (TrimBlanks(text).empty() || TrimBlanks(name).empty()) return;
  std::string path = ResolveInterfacePath(name);
  std::string entry = detail::HeaderLine(platform::host().Now()) + "\r\n" + text + "\r\n";
  auto hostPath = platform::HostPath(path);
  if (!hostPath) return;
  platform::File queue = platform::OpenLockedHost(*hostPath, platform::OpenMode::kAppend, true);
  // One write: writers of the suite that take no lock cannot split the entry either.
  if (!queue.ok() || !queue.Write(entry)) {
    platform::ReportWriteFailure("the interface file " + path + " could not be written");
    return;
  }
  int channel = queue.channel();
  queue.Close();
  detail::UseLog("Wrote down (" + path + "," + ChannelText(channel) + "):\r\n " +
                 detail::HeaderLine(platform::host().Now()) + "| " + text);
}

std::string ReadTopEntry(std::string name) {
  if (TrimBlanks(name).empty()) return {};
  std::string path = ResolveInterfacePath(name);
  auto info = platform::StatFile(path);
  if (!info || info->size == 0) return {};
  platform::File queue = platform::OpenLockedHost(info->hostPath, platform::OpenMode::kRead, true);
  std::string content;
  if (!queue.ok() || !queue.ReadAll(content)) return {};
  int channel = queue.channel();
  queue.Close();
  std::string text = detail::TopEntryText(content);
  if (!text.empty()) {
    detail::UseLog("Read (" + path + "," + ChannelText(channel) + "): [" + text + "]");
  }
  return text;
}

void DeleteTopEntry(std::string name) {
  detail::SeedRandom(static_cast<float>(platform::host().Now().SecondsSinceMidnight()));
  std::string path = ResolveInterfacePath(name);
  auto info = platform::StatFile(path);
  if (!info || info->size == 0) return;
  SwapClaim swap(AllocateInterfaceSwap(path));
  if (!swap.ok()) return;
  platform::CrashPoint("queue.swap-claimed");
  platform::File queue = platform::OpenLockedHost(info->hostPath, platform::OpenMode::kRead);
  std::string content;
  if (!queue.ok() || !queue.ReadAll(content) || content.empty()) return;
  platform::Channel rebuilt = platform::Channel::Take();
  if (!platform::ReplaceContent(queue, detail::EntriesAfterTop(content))) return;
  platform::CrashPoint("queue.replaced");
  queue.Close();
  int swapChannel = swap.channel();
  swap.Release();
  detail::UseLog("Deleted top entry from " + path + "," + ChannelText(swapChannel) + ", swap " + swap.path() +
                 "," + ChannelText(rebuilt.number()));
}

}  // namespace File
