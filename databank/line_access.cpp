// Line-wise access: a databank as a sequence of numbered lines.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "databank/data.h"
#include "databank/lines.h"
#include "databank/reading.h"
#include "databank/state.h"
#include "platform/files.h"
#include "platform/stat_reuse.h"
#include "platform/winpath.h"

namespace Data {

using detail::state;
using detail::TrimBlanks;

namespace {

// The line feeds among bytes, sixteen at a time: each lane of a vector of byte
// counters counts the line feeds in its column, and the lanes are added up before
// they can overflow.
int64_t CountLineFeeds(std::string_view bytes) {
  using Lanes = uint8_t __attribute__((vector_size(16)));
  constexpr size_t kWidth = sizeof(Lanes);
  const Lanes feeds = Lanes{} + '\n';
  const size_t chunks = bytes.size() / kWidth;
  int64_t count = 0;
  for (size_t chunk = 0; chunk < chunks;) {
    Lanes counters{};
    for (size_t stop = std::min(chunks, chunk + 255); chunk < stop; ++chunk) {
      Lanes lanes;
      std::memcpy(&lanes, bytes.data() + chunk * kWidth, kWidth);
      counters -= reinterpret_cast<Lanes>(lanes == feeds);  // a match is all ones, -1
    }
    for (size_t lane = 0; lane < kWidth; ++lane) count += counters[lane];
  }
  return count + std::count(bytes.begin() + static_cast<std::ptrdiff_t>(chunks * kWidth), bytes.end(), '\n');
}

// The line count of a file: every line, except that an empty last line is not
// counted. Counts line feeds block by block instead of splitting lines.
int32_t CountLines(platform::File& file) {
  constexpr size_t kBlock = 1 << 16;
  std::string block;
  std::string tail;  // the last three bytes read
  int64_t lineFeeds = 0;
  int64_t size = 0;
  for (bool more = true; more;) {
    more = file.ReadAt(size, kBlock, block);
    lineFeeds += CountLineFeeds(block);
    size += static_cast<int64_t>(block.size());
    tail += block.substr(block.size() - std::min<size_t>(block.size(), 3));
    tail.erase(0, tail.size() - std::min<size_t>(tail.size(), 3));
  }
  if (size == 0) return 0;
  if (tail.back() != '\n') return static_cast<int32_t>(lineFeeds + 1);
  // The last line is the text before the final line feed, without one carriage return.
  std::string_view last(tail.data(), tail.size() - 1);
  if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
  bool lastIsEmpty = last.empty() || last.back() == '\n';
  return static_cast<int32_t>(lineFeeds - (lastIsEmpty ? 1 : 0));
}

platform::FileStamp StampOfOpen(const platform::File& file) {
  auto info = file.Info();
  return info ? platform::FileStamp::Of(*info) : platform::FileStamp{};
}

void FillLineCount(const std::string& databank, const platform::FileStamp& stamp, int32_t count) {
  detail::LineCountSlot& slot = state().caches.lineCount.Fill();
  slot.databank = databank;
  slot.stamp = stamp;
  slot.count = count;
}

struct LineSearch {
  bool found = false;
  LineRecord record;
  int32_t lineCount = 0;  // as NumberOfLines counts, when the end was reached
};

// Reads from the top up to line n, which counts only when it is an entry.
LineSearch ReadUpToLine(platform::File& file, int32_t n) {
  LineSearch search;
  detail::LineReader reader(file);
  std::string_view line;
  int64_t position = 0;
  int32_t number = 0;
  bool lastIsEmpty = false;
  while (reader.Next(line, position)) {
    ++number;
    lastIsEmpty = line.empty();
    if (number == n && line.find('=') != std::string_view::npos) {
      search.found = true;
      search.record = {std::string(detail::KeyView(line)), std::string(detail::ValueView(line))};
      return search;
    }
  }
  search.lineCount = number - (lastIsEmpty ? 1 : 0);
  return search;
}

}  // namespace

std::string FindEntry(std::string databank, std::string text) {
  std::string upperText = platform::AsciiUpper(TrimBlanks(text));
  detail::LastMatch match =
      detail::LastMatchingKey(ResolveDatabankPath(databank), [&](std::string_view, std::string_view value) {
        return detail::ContainsIgnoringCase(value, upperText);
      });
  detail::IoLog("Database " + databank + " serial " + std::to_string(match.channel) + " FindEntry [" + text +
                "] ==>> [" + match.key + "]");
  return match.key;
}

int32_t NumberOfLines(std::string databank) {
  std::optional<platform::FileInfo> file;
  return detail::NumberOfLines(databank, file);
}

int32_t detail::NumberOfLines(const std::string& databank, std::optional<platform::FileInfo>& info) {
  detail::State& s = state();
  std::string path = ResolveDatabankPath(databank);
  info = path.empty() ? std::nullopt : platform::RecentStatFile(path);
  if (!info || info->size == 0) return 0;
  if (!s.noCache) {
    platform::FileStamp stamp = platform::FileStamp::Of(*info);
    const detail::LineCountSlot* slot = s.caches.lineCount.Find(
        [&](const detail::LineCountSlot& slot) { return slot.databank == databank && slot.stamp == stamp; });
    if (slot != nullptr) return slot->count;
  }
  int32_t count = 0;
  int channel = 0;
  if (detail::FileMemo* memo = s.memos.Current(*info)) {
    // This process's copy of the unchanged file knows the count; the channel is the
    // one the read would have taken.
    count = memo->LineCount();
    channel = platform::Channel::Take().number();
    if (!s.noCache) FillLineCount(databank, platform::FileStamp::Of(*info), count);
  } else {
    platform::File file = platform::File::Open(path, platform::OpenMode::kRead);
    count = file.ok() ? CountLines(file) : 0;
    // A file that could not be read is not cached: the next call tries again.
    if (file.ok() && !s.noCache) FillLineCount(databank, StampOfOpen(file), count);
    channel = file.channel();
  }
  if (s.ioLogOn) {
    detail::IoLog("Database " + databank + " serial " + std::to_string(channel) + "(number of lines) ==>> [" +
                  std::to_string(count) + "]");
  }
  return count;
}

LineRecord QueryByLineNumber(std::string databank, int32_t lineNumber) {
  detail::State& s = state();
  std::string path = ResolveDatabankPath(databank);
  if (path.empty() || path.back() == '\\') return {};
  auto info = platform::StatFile(path);
  if (!info || info->size == 0) return {};
  if (!s.noCache) {
    platform::FileStamp stamp = platform::FileStamp::Of(*info);
    const detail::LineSlot* slot = s.caches.line.Find([&](const detail::LineSlot& slot) {
      return slot.databank == databank && slot.stamp == stamp && slot.lineNumber == lineNumber;
    });
    if (slot != nullptr) {
      detail::IoLog("Database " + databank + " Query by linenumber [" + std::to_string(lineNumber) +
                    "] ==>> DeCached [" + slot->entry.key + " = " + slot->entry.value + "]");
      return slot->entry;
    }
  }
  platform::File file = platform::File::Open(path, platform::OpenMode::kRead);
  LineSearch search = file.ok() ? ReadUpToLine(file, lineNumber) : LineSearch{};
  if (file.ok() && !s.noCache) {
    platform::FileStamp stamp = StampOfOpen(file);
    if (!search.found) FillLineCount(databank, stamp, search.lineCount);
    detail::LineSlot& slot = s.caches.line.Fill();
    slot.databank = databank;
    slot.stamp = stamp;
    slot.lineNumber = lineNumber;
    slot.entry = search.record;
  }
  int channel = file.channel();
  file.Close();
  detail::IoLog("Database " + databank + " serial " + std::to_string(channel) + " QueryByLineNumber [" +
                std::to_string(lineNumber) + "] ==>> [" + search.record.key + "=" + search.record.value +
                "]");
  return search.record;
}

}  // namespace Data
