// The databank line grammar: keys, values and how lines are read from a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace Data::detail {

// Without leading and trailing blanks (the space character only).
std::string_view TrimBlanks(std::string_view text);

// The trimmed text before the first "=" (empty without "="), and after it.
std::string_view KeyView(std::string_view line);
std::string_view ValueView(std::string_view line);

// Matches lines whose key equals a given key, trimmed and without regard to case.
class KeyMatcher {
 public:
  explicit KeyMatcher(std::string_view key);
  bool Matches(std::string_view line) const;

 private:
  std::string upperKey_;
};

// Reads a file line by line in large blocks. A line ends at LF, a CR before the LF
// is part of the line end; a last line without a line end is a line as well.
class LineReader {
 public:
  explicit LineReader(platform::File& file) : file_(file) {}
  // The next line without its line end; false at the end of the file or on a failed
  // read. position is the byte offset of the line's first character.
  bool Next(std::string_view& line, int64_t& position);
  bool failed() const { return failed_; }

 private:
  bool Refill();

  platform::File& file_;
  std::string buffer_;
  size_t start_ = 0;
  int64_t bufferOffset_ = 0;
  bool eof_ = false;
  bool failed_ = false;
};

// Calls visit(line, position) for each line of bytes held in memory.
template <typename Visit>
void ForEachLine(std::string_view content, Visit&& visit) {
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    size_t next = end == std::string_view::npos ? content.size() : end + 1;
    size_t stop = end == std::string_view::npos ? content.size() : end;
    if (end != std::string_view::npos && stop > start && content[stop - 1] == '\r') --stop;
    if (!visit(content.substr(start, stop - start), static_cast<int64_t>(start))) return;
    start = next;
  }
}

}  // namespace Data::detail
