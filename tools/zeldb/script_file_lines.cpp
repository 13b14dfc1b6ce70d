#include "tools/zeldb/script_file_lines.h"

#include <cstring>

namespace zeldb {

ScriptFileLines::ScriptFileLines(platform::File& file)
    : file_(file), buffer_(new char[kBlock]), seekable_(file.ReadSome(0, buffer_.get(), 0) == 0) {}

bool ScriptFileLines::Next(std::string& line) {
  const int64_t lineStart = bufferOffset_ + static_cast<int64_t>(start_);
  for (;;) {
    const char* from = buffer_.get() + start_;
    const void* newline = std::memchr(from, '\n', end_ - start_);
    if (newline != nullptr) {
      const size_t length = static_cast<size_t>(static_cast<const char*>(newline) - from);
      line = Finished(lineStart, {from, length});
      start_ += length + 1;
      return !failed_;
    }
    // A file is read again from the line's start once its end is known; a pipe's bytes
    // are kept as they come.
    if (start_ < end_ && !seekable_) pieces_.emplace_back(from, end_ - start_);
    if (!Refill()) {
      if (failed_ || bufferOffset_ == lineStart) return false;
      line = Finished(lineStart, {});
      return !failed_;
    }
  }
}

bool ScriptFileLines::Refill() {
  bufferOffset_ += static_cast<int64_t>(end_);
  start_ = end_ = 0;
  const int64_t n = file_.ReadNext(buffer_.get(), kBlock);
  if (n < 0) failed_ = true;
  if (n <= 0) return false;
  end_ = static_cast<size_t>(n);
  return true;
}

// The line from lineStart, of which last is the part in the buffer: a string reserved
// to the line's exact length.
std::string ScriptFileLines::Finished(int64_t lineStart, std::string_view last) {
  const int64_t lastStart = bufferOffset_ + static_cast<int64_t>(start_);
  std::string line;
  if (lastStart == lineStart) {
    line = last;
    return line;
  }
  if (seekable_) {
    line.resize(static_cast<size_t>(lastStart - lineStart) + last.size());
    const size_t before = static_cast<size_t>(lastStart - lineStart);
    for (size_t done = 0; done < before;) {
      const int64_t n =
          file_.ReadSome(lineStart + static_cast<int64_t>(done), line.data() + done, before - done);
      if (n <= 0) {
        failed_ = true;
        return {};
      }
      done += static_cast<size_t>(n);
    }
    if (!last.empty()) std::memcpy(line.data() + before, last.data(), last.size());
    return line;
  }
  size_t length = last.size();
  for (const std::string& piece : pieces_) length += piece.size();
  line.reserve(length);
  for (const std::string& piece : pieces_) line += piece;
  line += last;
  pieces_.clear();
  return line;
}

}  // namespace zeldb
