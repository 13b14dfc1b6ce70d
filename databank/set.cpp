#include <optional>

#include "databank/data.h"
#include "databank/file_memo.h"
#include "databank/lines.h"
#include "databank/serial_entry.h"
#include "databank/state.h"
#include "databank/swap.h"
#include "databank/writer.h"
#include "platform/files.h"
#include "platform/lock_wait.h"
#include "platform/resolve.h"
#include "platform/stat_reuse.h"
#include "platform/winpath.h"
#include "platform/write_failures.h"

namespace Data {

using detail::state;
using detail::TrimBlanks;

namespace {

// The first line of the key, as the in-place write needs it.
struct FoundLine {
  int64_t position = 0;      // of the line's first byte, from 0
  int64_t length = 0;        // without the line end
  int64_t equals = 0;        // position of the first "=" in the line, from 1
  bool storedEmpty = false;  // the line's value is blank
  bool holdsValue = false;   // the line's value is the one to write (any case)

  int64_t room() const { return length - equals; }
};

// The key's first line; nullopt when the file has none. readFailed tells a file that
// could not be read to the end, which may hold the key all the same.
// Its value is compared here rather than copied out: it may be long.
std::optional<FoundLine> FindKey(platform::File& file, const std::string& key, std::string_view value,
                                 bool& readFailed) {
  detail::KeyMatcher matcher(key);
  detail::LineReader reader(file);
  std::string_view line;
  int64_t position = 0;
  while (reader.Next(line, position)) {
    if (!matcher.Matches(line)) continue;
    FoundLine found;
    found.position = position;
    found.length = static_cast<int64_t>(line.size());
    found.equals = static_cast<int64_t>(line.find('=')) + 1;
    const std::string_view stored = detail::ValueView(line);
    found.storedEmpty = stored.empty();
    found.holdsValue = platform::EqualsIgnoringCase(stored, TrimBlanks(value));
    return found;
  }
  readFailed = reader.failed();
  return std::nullopt;
}

// Overwrites the value inside its line; returns the number of bytes that changed,
// or nullopt when the write failed.
std::optional<int> Inscribe(platform::File& file, const FoundLine& found, std::string_view value) {
  int64_t start = found.position + found.equals;
  std::string old;
  if (!file.ReadAt(start, value.size(), old)) return std::nullopt;
  size_t first = std::string::npos, last = 0;
  int changed = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    if (old[i] == value[i]) continue;
    ++changed;
    if (first == std::string::npos) first = i;
    last = i;
  }
  if (changed == 0) return 0;
  // One write from the first to the last changed byte: the bytes between keep their
  // values, so the file ends up exactly as with byte-wise writes.
  const int64_t at = start + static_cast<int64_t>(first);
  const size_t count = last - first + 1;
  if (!file.WriteAt(at, std::string_view(value).substr(first, count))) {
    // A write cut short leaves part of each value; overwriting needs no room on the
    // disk, so the old bytes go back.
    file.WriteAt(at, std::string_view(old).substr(first, count));
    return std::nullopt;
  }
  return changed;
}

// A rewrite sweeps out blank lines and entries with an empty key or an empty value.
// A value that merely ends in "=" (a query string, base64) is a value like any other.
bool KeptByRewrite(std::string_view line, const detail::KeyMatcher& matcher) {
  if (TrimBlanks(line).empty()) return false;
  if (line.find('=') != std::string_view::npos &&
      (detail::KeyView(line).empty() || detail::ValueView(line).empty())) {
    return false;
  }
  return !matcher.Matches(line);
}

// Which key a Set writes: the one given, or for an append to a serial list the list
// name with the first number from `from` on that the file leaves free or blank,
// chosen under the databank's lock so that two appenders never take the same one.
struct EntryChoice {
  std::string listName;
  int32_t from = 0;

  bool serial() const { return from > 0; }
  std::string KeyAt(int64_t n) const { return listName + std::to_string(n); }
};

// The first free entry's key in content (the rewrite's view of the file).
std::string FirstFreeKeyIn(std::string_view content, const EntryChoice& choice) {
  for (int64_t n = choice.from;; ++n) {
    std::string key = choice.KeyAt(n);
    detail::KeyMatcher matcher(key);
    std::optional<std::string_view> value;
    detail::ForEachLine(content, [&](std::string_view line, int64_t) {
      if (matcher.Matches(line)) value = detail::ValueView(line);
      return !value;
    });
    if (!value || value->empty()) return key;
  }
}

struct SetRun {
  std::string key;
  EntryChoice choice;
  bool failed = false;  // a write was due and did not happen
  std::string methods;
  int newFileChannel = 0;
  int swapChannel = 0;
  int bytesInscribed = 0;
  std::string_view written;  // the value, or padded
  std::string padded;        // the value widened to the room it is written into
  bool succeeded = false;
  platform::FileStamp stamp;                   // after the write
  std::optional<platform::FileInfo> appended;  // the file after an append
};

void StandardMethod(const std::string& databank, const std::string& path, const std::string& value,
                    SetRun& run) {
  run.methods += "Doesn't fit in or is empty (using standard method). ";
  const std::string_view trimmedValue = TrimBlanks(value);
  detail::KeyMatcher matcher(run.key);
  std::string line;
  auto plan = [&](std::string_view old) {
    if (run.choice.serial()) run.key = FirstFreeKeyIn(old, run.choice);
    matcher = detail::KeyMatcher(run.key);
    line.clear();
    if (!trimmedValue.empty()) line.append(TrimBlanks(run.key)).append("=").append(trimmedValue);
  };
  plan({});
  detail::RewriteResult result = detail::RewriteDatabank(
      databank, path, [&](std::string_view l) { return KeptByRewrite(l, matcher); }, line, plan);
  run.newFileChannel = result.newFileChannel;
  run.swapChannel = result.swapChannel;
  run.succeeded = result.done;
  run.failed = result.failed;
  run.written = value;
  run.stamp = platform::StampOf(path);
}

// The first line of key, searching the file only when this process's current copy
// of it does not show the key absent.
std::optional<FoundLine> Lookup(platform::File& file, detail::FileMemo* memo, const std::string& key,
                                std::string_view value, bool& readFailed) {
  if (memo != nullptr && !memo->FirstValue(key)) return std::nullopt;
  return FindKey(file, key, value, readFailed);
}

// Sets run.key to the first free entry of the list and returns its line, if any.
std::optional<FoundLine> ChooseFreeEntry(platform::File& file, detail::FileMemo* memo, std::string_view value,
                                         SetRun& run, bool& readFailed) {
  for (int64_t n = run.choice.from;; ++n) {
    run.key = run.choice.KeyAt(n);
    if (memo != nullptr) {
      std::optional<std::string_view> stored = memo->FirstValue(run.key);
      if (stored && !stored->empty()) continue;
    }
    std::optional<FoundLine> found = Lookup(file, memo, run.key, value, readFailed);
    if (readFailed || !found || found->storedEmpty) return found;
  }
}

// Search, append or in-place write, all under the databank's lock. Returns false
// when the value needs the standard method.
bool WriteWithoutRewrite(const std::string& databank, const std::string& path, const std::string& value,
                         SetRun& run) {
  const int64_t timeoutsBefore = platform::LockWaitsTimedOut();
  auto locked = detail::LockedDatabank::Open(path, /*create=*/false);
  // A lock that stayed taken has been reported; a second wait would only double it.
  if (!locked && platform::LockWaitsTimedOut() == timeoutsBefore) {
    detail::AwaitSwapOfMissingDatabank(databank, path);
    locked = detail::LockedDatabank::Open(path, /*create=*/true);
  }
  if (!locked) {
    // Unreadable and unwritable: the search finds nothing and the append fails.
    run.methods += "Appending. ";
    run.written = value;
    run.failed = true;
    return true;
  }
  // A key that this process's copy of the file shows absent needs no search of the file.
  // An append to a list takes a copy when it has none: the next append to it needs none.
  const platform::FileInfo& before = locked->LockedInfo();
  detail::FileMemos& memos = state().memos;
  detail::FileMemo* memo = memos.Current(before);
  if (memo == nullptr && run.choice.serial() && detail::WriteCacheOn()) memo = memos.Refresh(before);
  bool readFailed = false;
  std::optional<platform::FileInfo> after;
  std::optional<FoundLine> found = run.choice.serial()
                                       ? ChooseFreeEntry(locked->file(), memo, value, run, readFailed)
                                       : Lookup(locked->file(), memo, run.key, value, readFailed);
  if (readFailed) {
    // Appending now could put a second line of the key behind the first, which readers
    // would still see: the write fails instead.
    run.methods += "Appending. ";
    run.written = value;
    run.failed = true;
    return true;
  }
  if (found && found->holdsValue) {
    run.methods = " Value already recorded. Aborting write.";
    run.written = value;
    run.succeeded = true;
  } else if (!found) {
    run.methods += "Appending. ";
    run.written = value;
    // A search of the file gives a peer that takes no lock time to append: the end is
    // looked at again. The copy knows the last byte.
    auto end = memo != nullptr ? std::optional(before) : locked->Info();
    std::optional<char> lastByte;
    if (memo != nullptr && !memo->content().empty()) lastByte = memo->content().back();
    run.succeeded = end && locked->AppendLine({run.key, "=", value}, *end, lastByte);
    run.failed = !run.succeeded;
    after = locked->Info();
    if (run.succeeded && after) {
      memos.NoteAppended(locked->file(), *end, *after);
      run.appended = after;
      platform::RenewRecentStat(path, *after);
    }
  } else {
    run.methods += "Overwriting existant. ";
    if (static_cast<int64_t>(value.size()) > found->room()) return false;
    run.methods += "Inscribing. ";
    run.written = value;
    if (static_cast<int64_t>(value.size()) < found->room()) {
      run.padded = value;
      run.padded.resize(static_cast<size_t>(found->room()), ' ');
      run.written = run.padded;
      run.methods += "String enlarged (to " + std::to_string(found->room()) + " bytes). ";
    }
    // Readers keep their copy under the path they named, which a link may differ from.
    memos.Forget(locked->file().hostPath());
    if (auto named = platform::HostPath(path)) memos.Forget(*named);
    auto changed = Inscribe(locked->file(), *found, run.written);
    run.succeeded = changed.has_value();
    run.failed = !run.succeeded;
    run.bytesInscribed = changed.value_or(0);
  }
  if (!after) after = locked->Info();
  if (after) run.stamp = platform::FileStamp::Of(*after);
  return true;
}

// A log line that holds a value, built only for a log that is on and sized once: the
// value may be long.
std::string WithLongPart(std::string head, std::string_view value, std::string_view tail) {
  head.reserve(head.size() + value.size() + tail.size());
  head.append(value).append(tail);
  return head;
}

bool AnsweredByWriteCache(const std::string& path, const std::string& key, const std::string& value) {
  if (!detail::WriteCacheOn()) return false;
  platform::FileStamp stamp = platform::StampOf(path);
  const detail::ValueSlot* slot = detail::FindValue(state().caches.write, path, stamp, key);
  if (slot == nullptr || TrimBlanks(slot->value) != TrimBlanks(value)) return false;
  if (state().ioLogOn) {
    std::string line = "Database " + std::string(TrimBlanks(path)) + " Set [" + std::string(TrimBlanks(key)) +
                       "] ==>> DeCached from write cache [";
    detail::IoLog(WithLongPart(std::move(line), TrimBlanks(slot->value), "] value already recorded"));
  }
  return true;
}

}  // namespace

namespace {

void Write(const std::string& databank, const std::string& path, const std::string& value, SetRun& run) {
  if (TrimBlanks(value).empty()) {
    run.methods = "Removing. ";
    StandardMethod(databank, path, value, run);
  } else if (!WriteWithoutRewrite(databank, path, value, run)) {
    StandardMethod(databank, path, value, run);
  }
  // A write that failed is not cached: the file does not hold the value.
  if (run.succeeded && detail::WriteCacheOn()) {
    detail::FillLatestValue(state().caches.write, path, run.stamp, run.key, run.written);
  }
  if (run.failed) platform::ReportWriteFailure("the databank " + databank + " could not be written");
  if (state().ioLogOn) {
    std::string line = "Database " + databank + " serial " + std::to_string(run.newFileChannel) + " Set [" +
                       run.key + "], [";
    detail::IoLog(WithLongPart(std::move(line), run.written, "]"));
  }
  detail::IoLog(" Methods: " + run.methods);
  detail::IoLog(" Swap serial " + std::to_string(run.swapChannel) + " Set");
  detail::IoLog(" Bytes inscribed " + std::to_string(run.bytesInscribed));
}

}  // namespace

void Set(std::string databank, std::string key, std::string value) {
  if (TrimBlanks(databank).empty() || TrimBlanks(key).empty()) return;
  std::string path = ResolveDatabankPath(databank);
  if (path.empty() || path.back() == '\\' || RefusesKey(databank, key)) return;
  if (!TrimBlanks(value).empty() && AnsweredByWriteCache(path, key, value)) return;
  SetRun run;
  run.key = key;
  Write(databank, path, value, run);
}

namespace detail {

SerialEntryWritten SetSerialEntry(const std::string& databank, const std::string& listName, int32_t from,
                                  const std::string& value) {
  std::string path = ResolveDatabankPath(databank);
  SetRun run;
  run.key = listName + std::to_string(from);
  if (TrimBlanks(databank).empty() || TrimBlanks(run.key).empty() || path.empty() || path.back() == '\\' ||
      RefusesKey(databank, run.key)) {
    return {run.key, std::nullopt};
  }
  if (!TrimBlanks(value).empty()) run.choice = {listName, from};
  Write(databank, path, value, run);
  return {run.key, run.appended};
}

}  // namespace detail

void RemoveEntry(std::string databank, std::string key) {
  detail::IoLog("Database " + databank + " serial 0 RemoveEntry [" + key + "]");
  Set(databank, key, "");
}

}  // namespace Data
