/*
 * Tells whether a list holds a path, using an index of values by a case-blind hash of their last
 * kSuffix characters. Holds first extends the index over lines added since the last call, then
 * compares in full only the lines filed under the path's hash. Paths shorter than kSuffix bypass
 * the index and are sought line by line.
 */
#include "project/list_index.h"

#include "databank/lines.h"
#include "project/entry_suffix.h"

namespace Org::detail {

namespace {

// The text must hold at least count characters: the unsigned subtraction would wrap otherwise.
std::string_view LastLetters(std::string_view text, size_t count) { return text.substr(text.size() - count); }

}  // namespace

void ListIndex::CatchUp(const Data::detail::FileMemo& copy) {
  const std::string& content = copy.content();
  // The kept offsets fit only the content they were taken from, so a new generation or a shorter
  // content starts the index over.
  if (copy.generation() != generation_ || content.size() < indexedTo_) {
    generation_ = copy.generation();
    indexedTo_ = 0;
    linesIndexed_ = 0;
    bySuffix_.Clear();
  }
  // Whole lines only: a last line without its line end is looked at by each test.
  size_t end = content.rfind('\n');
  if (end == std::string::npos || end + 1 <= indexedTo_) return;
  std::string_view fresh = std::string_view(content).substr(indexedTo_, end + 1 - indexedTo_);
  Data::detail::ForEachLine(fresh, [&](std::string_view line, int64_t position) {
    ++linesIndexed_;
    // The line is already counted, so the numbers agree with those of the full pass in Holds.
    if (line.find('=') == std::string_view::npos) return true;
    std::string_view value = Data::detail::ValueView(line);
    if (value.size() >= kSuffix) {
      // The position counts from the start of fresh: with 100 bytes indexed before, position 20 is
      // offset 120 of the content.
      bySuffix_.Add(platform::CaseBlindHash(LastLetters(value, kSuffix)),
                    Line{linesIndexed_, indexedTo_ + static_cast<size_t>(position)});
    }
    return true;
  });
  indexedTo_ = end + 1;
}

bool ListIndex::HoldsBySuffix(std::string_view content, int32_t lineCount, std::string_view path) const {
  EntrySuffix suffix(path);
  // An equal hash only makes a line a candidate; EndsEntry decides.
  const bool indexedHolds =
      bySuffix_.Any(platform::CaseBlindHash(LastLetters(path, kSuffix)), [&](const Line& line) {
        return line.number <= lineCount && suffix.EndsEntry(Data::detail::LineAt(content, line.offset));
      });
  if (indexedHolds) return true;
  // The unfinished last line has number linesIndexed_ + 1: after 5 indexed lines it counts when
  // lineCount is 6, not when it is 5.
  bool tailCounts = indexedTo_ < content.size() && linesIndexed_ < lineCount;
  return tailCounts && suffix.EndsEntry(Data::detail::LineAt(content, indexedTo_));
}

bool ListIndex::Holds(const Data::detail::FileMemo& copy, int32_t lineCount, std::string_view path) {
  const std::string& content = copy.content();
  if (path.size() >= kSuffix) {
    CatchUp(copy);
    return HoldsBySuffix(content, lineCount, path);
  }
  // A short path may end values of any length: every line is looked at.
  EntrySuffix suffix(path);
  int32_t number = 0;
  bool found = false;
  Data::detail::ForEachLine(content, [&](std::string_view line, int64_t) {
    found = ++number <= lineCount && suffix.EndsEntry(line);
    return !found && number < lineCount;
  });
  return found;
}

}  // namespace Org::detail
