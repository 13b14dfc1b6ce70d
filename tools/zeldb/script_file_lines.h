// The lines of a script file, read as they are run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace zeldb {

// Reads a file (or a pipe) front to back and hands out one line at a time, each in a
// string of its own length: a long line costs its length, not the whole file again
// and not a doubled buffer.
class ScriptFileLines {
 public:
  explicit ScriptFileLines(platform::File& file);

  // The next line without its LF; a last line without one counts when it is not
  // empty. False at the end of the file or when a read failed (failed() tells).
  bool Next(std::string& line);
  bool failed() const { return failed_; }

 private:
  bool Refill();
  std::string Joined(std::string_view last);

  static constexpr size_t kBlock = 1 << 16;
  platform::File& file_;
  std::unique_ptr<char[]> buffer_;
  size_t start_ = 0;  // first byte not handed out
  size_t end_ = 0;    // one past the last byte read
  // The parts of a line longer than the buffer, read before its end was found.
  std::vector<std::string> pieces_;
  bool failed_ = false;
};

}  // namespace zeldb
