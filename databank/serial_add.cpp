// Serial lists: the next free number and the two ways of adding an entry.
#include <algorithm>
#include <charconv>

#include "databank/data.h"
#include "databank/lines.h"
#include "databank/serial_entry.h"
#include "databank/state.h"
#include "databank/swap.h"
#include "databank/writer.h"
#include "platform/files.h"
#include "platform/lock_wait.h"
#include "platform/stat_reuse.h"
#include "platform/write_failures.h"

namespace Data {

using detail::state;
using detail::TrimBlanks;

namespace {

void FillSerialSlot(const std::string& databank, const platform::FileStamp& stamp, const std::string& name,
                    int32_t number) {
  detail::SerialSlot& slot = state().caches.serial.Fill();
  slot.databank = databank;
  slot.stamp = stamp;
  slot.listName = name;
  slot.number = number;
}

// After an append the next free number is the first one from n on that the file
// leaves free: normally n + 1, further on when the append filled a hole in the list.
// The file's state after the append is the one the write saw, when it appended.
void FillAfterAppend(const std::string& databank, const std::string& path, const std::string& name, int32_t n,
                     std::optional<platform::FileInfo> info) {
  if (!info && !path.empty()) info = platform::StatFile(path);
  detail::FileMemo* memo = info ? state().memos.Refresh(*info) : nullptr;
  if (memo == nullptr) return;
  for (int64_t free = n; free <= INT32_MAX; ++free) {
    std::optional<std::string_view> value = memo->FirstValue(name + std::to_string(free));
    if (value && !value->empty()) continue;
    FillSerialSlot(databank, platform::FileStamp::Of(*info), name, static_cast<int32_t>(free));
    return;
  }
}

// Appends one line to the databank under its lock; the channel that had it open.
int AppendToDatabank(const std::string& databank, const std::string& path, const std::string& line) {
  if (path.empty()) return 0;
  auto locked = detail::LockedDatabank::Open(path, /*create=*/false);
  if (!locked) {
    detail::AwaitSwapOfMissingDatabank(databank, path);
    locked = detail::LockedDatabank::Open(path, /*create=*/true);
  }
  platform::Channel channel = platform::Channel::Take();
  if (!locked || !locked->AppendLine(line)) {
    platform::ReportWriteFailure("the databank " + databank + " could not be written");
    return locked ? channel.number() : 0;
  }
  return channel.number();
}

// The number that follows the list name in key; fallback when there is none.
int32_t TrailingNumberOf(const std::string& key, const std::string& name, int32_t fallback) {
  int32_t number = 0;
  std::string digits = key.substr(std::min(name.size(), key.size()));
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return error == std::errc() && end == digits.data() + digits.size() ? number : fallback;
}

// The lines that append values to the list from number `from` on under the lock, with
// the numbers one append after another would choose: each the first that the file
// leaves free. Stops before a value that the single path must write: a blank one (a
// removal), or one whose free number is a blank entry (filled where it stands).
struct EntriesAtEnd {
  std::string lines;
  size_t count = 0;
  int32_t lastNumber = 0;
  std::string lastKey;
};

EntriesAtEnd ChooseEntriesAtEnd(const std::string& databank, const std::string& name,
                                const std::vector<std::string>& values, int32_t from,
                                detail::FileMemo& memo) {
  EntriesAtEnd chosen;
  int64_t n = from;
  for (const std::string& value : values) {
    if (TrimBlanks(value).empty()) break;
    std::string key;
    std::optional<std::string_view> stored;
    for (; n <= INT32_MAX; ++n) {
      key = name + std::to_string(n);
      stored = memo.FirstValue(key);
      if (!stored || stored->empty()) break;
    }
    if (n > INT32_MAX || stored || RefusesKey(databank, key)) break;
    chosen.lines.append(key).append("=").append(value).append("\r\n");
    ++chosen.count;
    chosen.lastNumber = static_cast<int32_t>(n++);
    chosen.lastKey = std::move(key);
  }
  return chosen;
}

// Appends the leading values that go to the end of the file in one write; how many
// values were dealt with, written or failed and reported.
size_t AppendAtEnd(const std::string& databank, const std::string& path, const std::string& name,
                   const std::vector<std::string>& values) {
  const int32_t from = NextSerial(databank, name);
  const int64_t timeoutsBefore = platform::LockWaitsTimedOut();
  auto locked = detail::LockedDatabank::Open(path, /*create=*/false);
  // A lock that stayed taken has been reported; waiting again for each value would
  // only repeat that. A missing file is left to the single path, which makes it.
  if (!locked) return platform::LockWaitsTimedOut() != timeoutsBefore ? values.size() : 0;
  const platform::FileInfo& before = locked->LockedInfo();
  detail::FileMemos& memos = state().memos;
  detail::FileMemo* memo = memos.Current(before);
  if (memo == nullptr) memo = memos.Refresh(before);
  if (memo == nullptr) return 0;
  EntriesAtEnd chosen = ChooseEntriesAtEnd(databank, name, values, from, *memo);
  if (chosen.count == 0) return 0;
  std::optional<char> lastByte;
  if (!memo->content().empty()) lastByte = memo->content().back();
  if (!locked->AppendLines(chosen.lines, before, lastByte)) {
    platform::ReportWriteFailure("the databank " + databank + " could not be written");
    return chosen.count;
  }
  std::optional<platform::FileInfo> after = locked->Info();
  if (after) {
    memos.NoteAppended(locked->file(), before, *after);
    platform::RenewRecentStat(path, *after);
    detail::FillLatestValue(state().caches.write, path, platform::FileStamp::Of(*after), chosen.lastKey,
                            values[chosen.count - 1]);
  }
  FillAfterAppend(databank, path, name, chosen.lastNumber, std::move(after));
  return chosen.count;
}

}  // namespace

int32_t NextSerial(std::string databank, std::string name) {
  detail::State& s = state();
  std::string path = ResolveDatabankPath(databank);
  if (!s.noCache) {
    // A scan has just stat'ed the list to test the entry against it: that stat serves.
    std::optional<platform::FileInfo> info = path.empty() ? std::nullopt : platform::RecentStatFile(path);
    platform::FileStamp stamp = info ? platform::FileStamp::Of(*info) : platform::FileStamp{};
    const detail::SerialSlot* slot = s.caches.serial.Find([&](const detail::SerialSlot& slot) {
      return slot.databank == databank && slot.stamp == stamp && slot.listName == name;
    });
    if (slot != nullptr) return slot->number;
  }
  int32_t n = 1;
  while (!Query(databank, name + std::to_string(n)).empty()) ++n;
  if (!s.noCache) FillSerialSlot(databank, platform::StampOf(path), name, n);
  return n;
}

void AppendSerial(std::string databank, std::string name, std::string value) {
  if (ioLogOn()) detail::IoLog("Database " + databank + " Append serial [" + name + "] [" + value + "]");
  if (RefusesKey(databank, name)) return;
  int32_t n = NextSerial(databank, name);
  bool fillCache = detail::WriteCacheOn();
  std::string path = ResolveDatabankPath(databank);
  // Another process may have taken n since: the entry is chosen again under the lock.
  detail::SerialEntryWritten written = detail::SetSerialEntry(databank, name, n, value);
  if (fillCache) {
    FillAfterAppend(databank, path, name, TrailingNumberOf(written.key, name, n),
                    std::move(written.appended));
  }
}

void AppendSerials(std::string databank, std::string name, const std::vector<std::string>& values) {
  size_t done = 0;
  std::string path = ResolveDatabankPath(databank);
  if (values.size() > 1 && !ioLogOn() && detail::WriteCacheOn() && !TrimBlanks(databank).empty() &&
      !path.empty() && path.back() != '\\' && !RefusesKey(databank, name)) {
    done = AppendAtEnd(databank, path, name, values);
  }
  for (size_t i = done; i < values.size(); ++i) AppendSerial(databank, name, values[i]);
}

void SimpleAddSerial(std::string databank, std::string name, std::string value, int32_t number) {
  std::string path = ResolveDatabankPath(databank);
  std::string key = std::string(TrimBlanks(name)) + std::to_string(number);
  if (RefusesKey(databank, key)) return;
  RemoveEntry(databank, key);
  int channel = AppendToDatabank(databank, path, key + "=" + value);
  detail::IoLog("Database " + databank + " serial " + std::to_string(channel) + " SimpleAddSerial [" + name +
                "], [" + value + "]");
}

}  // namespace Data
