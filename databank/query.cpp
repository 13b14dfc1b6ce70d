#include <optional>

#include "databank/data.h"
#include "databank/key_search.h"
#include "databank/lines.h"
#include "databank/state.h"
#include "databank/unchanged_copy.h"
#include "platform/files.h"
#include "platform/stat_reuse.h"

namespace Data {

using detail::state;
using detail::TrimBlanks;

namespace {

struct FileAnswer {
  bool found = false;
  std::string value;
  int channel = 0;
};

// Reads the file from the top up to the first line of the key.
FileAnswer ReadKey(const std::string& hostPath, int64_t size, const std::string& key) {
  FileAnswer answer;
  platform::File file = platform::File::OpenHost(hostPath, platform::OpenMode::kRead);
  if (!file.ok()) return answer;
  answer.channel = file.channel();
  const detail::KeySearch search(key);
  detail::LineReader reader(file, size);
  std::string_view block;
  int64_t position = 0;
  while (reader.NextLines(block, position)) {
    size_t start = search.FirstLineOfKey(block);
    if (start == std::string_view::npos) continue;
    answer.found = true;
    answer.value = detail::ValueView(detail::LineAt(block, start));
    break;
  }
  return answer;
}

// The answer from this process's copy of the file, taking one when the file is read
// again unchanged; nullopt when there is none.
std::optional<FileAnswer> RecalledKey(const platform::FileInfo& info, const std::string& key) {
  detail::FileMemo* memo = UnchangedCopy(info);
  if (memo == nullptr) return std::nullopt;
  FileAnswer answer;
  // The channel the read would have taken, for the log line.
  answer.channel = platform::Channel::Take().number();
  std::optional<std::string_view> value = memo->FirstValue(key);
  answer.found = value.has_value();
  if (value) answer.value = *value;
  return answer;
}

}  // namespace

std::string Query(std::string databank, std::string key) {
  if (databank.empty() || key.empty()) return {};
  detail::State& s = state();
  std::string path = ResolveDatabankPath(databank);
  // The log's texts are made only when the log is on: a scan queries thousands of times.
  auto log = [&](std::string_view serial, const std::string& answer) {
    if (!s.ioLogOn) return;
    detail::IoLog("Database " + std::string(TrimBlanks(databank)) + std::string(serial) + " Query [" +
                  std::string(TrimBlanks(key)) + "] ==>> " + answer);
  };
  auto info = path.empty() ? std::nullopt : platform::RecentStatFile(path);
  if (!info) {
    log(" serial ", "DATABANK NOT FOUND!!");
    return {};
  }
  platform::FileStamp stamp = platform::FileStamp::Of(*info);
  if (detail::WriteCacheOn()) {
    if (auto* slot = detail::FindValue(s.caches.write, path, stamp, key)) {
      std::string value(TrimBlanks(slot->value));
      log("", "DeCached from write cache [" + value + "]");
      return value;
    }
  }
  if (!s.noCache) {
    if (auto* slot = detail::FindValue(s.caches.read, path, stamp, key)) {
      std::string value(TrimBlanks(slot->value));
      log("", "DeCached from read cache [" + value + "]");
      return value;
    }
  }
  if (info->size == 0) return {};
  std::optional<FileAnswer> recalled = RecalledKey(*info, key);
  FileAnswer answer = recalled ? std::move(*recalled) : ReadKey(info->hostPath, info->size, key);
  if (answer.found && answer.value.empty()) {
    RemoveEntry(databank, key);
    stamp = platform::StampOf(path);
  }
  // The stamp was taken before the read: a change during the read retires the slot.
  if (!s.noCache && answer.channel != 0) {
    detail::FillValue(s.caches.read, path, stamp, TrimBlanks(key), answer.value);
  }
  if (s.ioLogOn) log(" serial " + std::to_string(answer.channel), "[" + answer.value + "]");
  return answer.value;
}

}  // namespace Data
