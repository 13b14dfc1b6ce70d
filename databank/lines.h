// The databank line grammar: keys, values and how lines are read from a file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/winpath.h"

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
  // Called for every line a search reads, so kept inline.
  bool Matches(std::string_view line) const {
    // The line's trimmed key equals the key exactly when, after leading blanks, the
    // line spells the key (case aside), then blanks, then "=". A key holding "=" or
    // empty matches no line.
    const size_t keyLength = upperKey_.size();
    if (keyLength == 0 || !keyUsable_) return false;
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    if (line.size() - i <= keyLength) return false;
    // Lines of one databank often share a prefix ("File1", "File2", ...): the last
    // letter of the key settles most of them before the letters between are compared.
    if (platform::AsciiUpper(line[i]) != upperKey_[0] ||
        platform::AsciiUpper(line[i + keyLength - 1]) != upperKey_[keyLength - 1]) {
      return false;
    }
    for (size_t k = 1; k + 1 < keyLength; ++k) {
      if (platform::AsciiUpper(line[i + k]) != upperKey_[k]) return false;
    }
    i += keyLength;
    while (i < line.size() && line[i] == ' ') ++i;
    return i < line.size() && line[i] == '=';
  }

 private:
  std::string upperKey_;
  bool keyUsable_;
};

// Reads a file line by line in large blocks. A line ends at LF, a CR before the LF
// is part of the line end; a last line without a line end is a line as well.
class LineReader {
 public:
  // size, when known, is the file's length: reading stops there without asking for
  // more, and a small file is read in one go.
  explicit LineReader(platform::File& file, int64_t size = -1) : file_(file), size_(size) {}
  // The next line without its line end; false at the end of the file or on a failed
  // read. position is the byte offset of the line's first character. The line stays
  // valid until the next call.
  bool Next(std::string_view& line, int64_t& position) {
    return NextInBuffer(line, position) || NextAfterRefill(line, position);
  }
  // The next block of whole lines, line ends included (the last line of the file may
  // lack its line end); false at the end of the file or on a failed read. position is
  // the byte offset of the block's first character. Valid until the next call; not
  // to be mixed with Next.
  bool NextLines(std::string_view& block, int64_t& position);
  bool failed() const { return failed_; }

 private:
  bool NextInBuffer(std::string_view& line, int64_t& position) {
    size_t end = FindNewline();
    if (end == kNone) return false;
    size_t stop = (end > start_ && buffer_.get()[end - 1] == '\r') ? end - 1 : end;
    line = std::string_view(buffer_.get() + start_, stop - start_);
    position = bufferOffset_ + static_cast<int64_t>(start_);
    start_ = end + 1;
    return true;
  }
  // The position of the next LF at or after start_, kNone when the buffer holds none.
  // Lines are short, so newlines are found sixteen bytes at a time rather than by a
  // library call per line.
  size_t FindNewline() {
#ifdef __SSE2__
    for (;;) {
      while (newlines_ != 0) {
        size_t found = chunk_ + static_cast<size_t>(__builtin_ctz(newlines_));
        newlines_ &= newlines_ - 1;
        if (found >= start_) return found;
      }
      size_t next = chunkScanned_ ? chunk_ + 16 : start_;
      if (next + 16 > end_) break;
      chunk_ = next;
      chunkScanned_ = true;
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer_.get() + chunk_));
      newlines_ = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
    }
    size_t from = chunkScanned_ ? std::max(start_, chunk_ + 16) : start_;
#else
    size_t from = start_;
#endif
    if (from >= end_) return kNone;
    const void* newline = std::memchr(buffer_.get() + from, '\n', end_ - from);
    if (newline == nullptr) return kNone;
    return static_cast<size_t>(static_cast<const char*>(newline) - buffer_.get());
  }
  static constexpr size_t kNone = static_cast<size_t>(-1);
  bool NextAfterRefill(std::string_view& line, int64_t& position);
  bool Refill();

  struct Free {
    void operator()(char* bytes) const { std::free(bytes); }
  };

  platform::File& file_;
  std::unique_ptr<char, Free> buffer_;
  size_t capacity_ = 0;
  size_t start_ = 0;          // first unread byte in the buffer
  size_t end_ = 0;            // one past the last byte in the buffer
  int64_t bufferOffset_ = 0;  // file position of buffer_[0]
  size_t chunk_ = 0;          // start of the last sixteen bytes scanned for LF
  bool chunkScanned_ = false;
  unsigned newlines_ = 0;  // LFs of that chunk not yet handed out, one bit each
  int64_t size_;
  bool eof_ = false;
  bool failed_ = false;
};

// The line that starts at offset start of text, without its line end.
inline std::string_view LineAt(std::string_view text, size_t start) {
  size_t end = text.find('\n', start);
  if (end == std::string_view::npos) return text.substr(start);
  if (end > start && text[end - 1] == '\r') --end;
  return text.substr(start, end - start);
}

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
