#include "tools/zeldb/script_file_lines.h"

#include <cstring>

namespace zeldb {

ScriptFileLines::ScriptFileLines(platform::File& file) : file_(file), buffer_(new char[kBlock]) {}

bool ScriptFileLines::Next(std::string& line) {
  for (;;) {
    const char* from = buffer_.get() + start_;
    const void* newline = std::memchr(from, '\n', end_ - start_);
    if (newline != nullptr) {
      const size_t length = static_cast<size_t>(static_cast<const char*>(newline) - from);
      line = Joined({from, length});
      start_ += length + 1;
      return true;
    }
    if (start_ < end_) pieces_.emplace_back(from, end_ - start_);
    if (!Refill()) {
      if (failed_ || pieces_.empty()) return false;
      line = Joined({});
      return true;
    }
  }
}

bool ScriptFileLines::Refill() {
  start_ = end_ = 0;
  const int64_t n = file_.ReadNext(buffer_.get(), kBlock);
  if (n < 0) failed_ = true;
  if (n <= 0) return false;
  end_ = static_cast<size_t>(n);
  return true;
}

// The pieces read so far and last as one string, reserved to its exact length.
std::string ScriptFileLines::Joined(std::string_view last) {
  size_t length = last.size();
  for (const std::string& piece : pieces_) length += piece.size();
  std::string line;
  line.reserve(length);
  for (const std::string& piece : pieces_) line += piece;
  line += last;
  pieces_.clear();
  return line;
}

}  // namespace zeldb
