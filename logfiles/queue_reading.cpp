#include "logfiles/queue_reading.h"

#include <string_view>

#include "databank/lines.h"
#include "logfiles/entries.h"

namespace File::detail {

namespace {

// Hands visit the queue's blocks of whole lines from its start until it returns
// false: the number of bytes handed over, nullopt on a failed read. A last line
// without its line end is an entry still being written when someone else has the file
// open, and waits for a later read.
template <typename Visit>
std::optional<int64_t> ForEachWrittenBlock(platform::File& queue, Visit&& visit) {
  Data::detail::LineReader reader(queue);
  std::string_view block;
  int64_t position = 0;
  int64_t end = 0;
  while (reader.NextLines(block, position)) {
    if (block.back() != '\n' && queue.OpenElsewhere().value_or(false)) break;
    end = position + static_cast<int64_t>(block.size());
    if (!visit(block)) break;
  }
  if (reader.failed()) return std::nullopt;
  return end;
}

}  // namespace

std::optional<std::string> ReadTopEntryText(platform::File& queue) {
  TopEntrySplit split;
  std::string text;
  if (!ForEachWrittenBlock(queue, [&](std::string_view block) { return split.TopText(block, text); })) {
    return std::nullopt;
  }
  return text;
}

std::optional<int64_t> CopyEntriesAfterTop(platform::File& queue, platform::File& out) {
  TopEntrySplit split;
  std::string rest;
  bool written = true;
  std::optional<int64_t> read = ForEachWrittenBlock(queue, [&](std::string_view block) {
    rest.clear();
    split.EntriesAfterTop(block, rest);
    written = rest.empty() || out.Write(rest);
    return written;
  });
  if (!written) return std::nullopt;
  return read;
}

}  // namespace File::detail
