// The lines of a script file, read as they are run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace zeldb {

// Reads a file (or a pipe) front to back and hands out one line at a time, each in a
// string of its own length: a long line of a file costs its length once, not the whole
// file and not a doubled buffer (a pipe's long line, read in parts, costs it twice
// while the parts are joined).
class ScriptFileLines {
 public:
  explicit ScriptFileLines(platform::File& file);

  // The next line without its LF; a last line without one counts when it is not
  // empty. False at the end of the file or when a read failed (failed() tells).
  bool Next(std::string& line);
  bool failed() const { return failed_; }

 private:
  bool Refill();
  std::string Finished(int64_t lineStart, std::string_view last);

  static constexpr size_t kBlock = 1 << 16;
  platform::File& file_;
  std::unique_ptr<char[]> buffer_;
  size_t start_ = 0;          // first byte not handed out
  size_t end_ = 0;            // one past the last byte read
  int64_t bufferOffset_ = 0;  // file position of the buffer's first byte
  // The parts of a line longer than the buffer, read before its end was found.
  std::vector<std::string> pieces_;
  bool seekable_;  // a file read at a position, not a pipe
  bool failed_ = false;
};

}  // namespace zeldb
