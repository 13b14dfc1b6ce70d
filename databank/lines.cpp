/*
 * Splits databank text into lines, and lines into keys and values, without copying. LineReader
 * keeps one buffer that slides over the file: lines are handed out from it, and when no finished
 * line is left, Refill moves the rest to the front and reads on behind it. The views handed out
 * point into that buffer, so they must be used or copied before the next call to the reader.
 */
#include "databank/lines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "databank/data.h"
#include "platform/winpath.h"

namespace Data {

std::string KeyOfLine(std::string line) { return std::string(detail::KeyView(line)); }
std::string ValueOfLine(std::string line) { return std::string(detail::ValueView(line)); }

namespace detail {

// Strips spaces only; tabs and carriage returns stay. The result points into text and lives no
// longer than it.
std::string_view TrimBlanks(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  return std::string_view(begin, static_cast<size_t>(end - begin));
}

// Empty both for a line without "=" and for one like "=v"; a caller that must tell them apart has
// to look for the "=" itself.
std::string_view KeyView(std::string_view line) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  return TrimBlanks(line.substr(0, equals));
}

// A line without "=" is all value: "note list" gives "note list".
std::string_view ValueView(std::string_view line) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return TrimBlanks(line);
  return TrimBlanks(line.substr(equals + 1));
}

// KeyView never returns a "=", so a key holding one can match no line and is marked unusable.
KeyMatcher::KeyMatcher(std::string_view key)
    : upperKey_(platform::AsciiUpper(TrimBlanks(key))),
      keyUsable_(upperKey_.find('=') == std::string::npos) {}

bool LineReader::Refill() {
  if (eof_ || failed_) return false;
  constexpr int64_t kWholeFileLimit = 1 << 20;
  size_t block = 1 << 16;
  // On the first read, a file of up to 1 MiB is taken in one block of its own size.
  if (capacity_ == 0 && size_ > 0 && size_ <= kWholeFileLimit) block = static_cast<size_t>(size_);
  size_t kept = end_ - start_;
  if (kept > 0) std::memmove(buffer_.get(), buffer_.get() + start_, kept);
  if (capacity_ - kept < block) {
    // Grow so that a whole block fits behind the unfinished line. realloc moves a
    // large buffer's pages rather than copying them, so a long line is not held twice.
    size_t capacity = std::max(capacity_ * 2, kept + block);
    char* grown = static_cast<char*>(std::realloc(buffer_.get(), capacity));
    if (grown == nullptr) throw std::bad_alloc();
    // realloc has already freed or reused the old memory, so the pointer is let go without freeing
    // it. Had realloc failed, buffer_ would still own the old block.
    buffer_.release();
    buffer_.reset(grown);
    capacity_ = capacity;
  }
  // Keeps file positions right after the move: with offset 0, start_ 60000 and end_ 65536, the
  // 5536 kept bytes now begin at file offset 60000, and the next read starts at 65536.
  bufferOffset_ += static_cast<int64_t>(start_);
  start_ = 0;
  end_ = kept;
  chunkScanned_ = false;  // the buffer moved: scan the kept bytes again
  newlines_ = 0;
  int64_t n =
      file_.ReadSome(bufferOffset_ + static_cast<int64_t>(end_), buffer_.get() + end_, capacity_ - end_);
  if (n < 0) failed_ = true;
  if (n <= 0) {
    eof_ = true;
    return false;
  }
  end_ += static_cast<size_t>(n);
  // Reaching the known size ends the file here and spares a read that would return nothing.
  if (size_ >= 0 && bufferOffset_ + static_cast<int64_t>(end_) >= size_) eof_ = true;
  return true;
}

bool LineReader::NextAfterRefill(std::string_view& line, int64_t& position) {
  while (Refill()) {
    if (NextInBuffer(line, position)) return true;
  }
  if (start_ >= end_) return false;
  // What remains is a last line without a line end.
  line = std::string_view(buffer_.get() + start_, end_ - start_);
  position = bufferOffset_ + static_cast<int64_t>(start_);
  start_ = end_;
  return true;
}

// Hands out everything up to the last line feed in the buffer as one block, so no line is cut in
// two; an unfinished line waits for the next refill.
bool LineReader::NextLines(std::string_view& block, int64_t& position) {
  for (;;) {
    const char* from = buffer_.get() + start_;
    const void* lastNewline = start_ < end_ ? ::memrchr(from, '\n', end_ - start_) : nullptr;
    size_t stop = lastNewline != nullptr
                      ? static_cast<size_t>(static_cast<const char*>(lastNewline) - buffer_.get()) + 1
                      : 0;
    if (lastNewline == nullptr && eof_) stop = end_;  // the last line, without its line end
    if (stop > start_) {
      block = std::string_view(from, stop - start_);
      position = bufferOffset_ + static_cast<int64_t>(start_);
      start_ = stop;
      return true;
    }
    if (!Refill()) {
      if (start_ >= end_ || failed_) return false;
      eof_ = true;
    }
  }
}

}  // namespace detail
}  // namespace Data
