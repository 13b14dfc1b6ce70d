#include "databank/lines.h"

#include "databank/data.h"
#include "platform/winpath.h"

namespace Data {

std::string KeyOfLine(std::string line) { return std::string(detail::KeyView(line)); }
std::string ValueOfLine(std::string line) { return std::string(detail::ValueView(line)); }

namespace detail {

std::string_view TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string_view KeyView(std::string_view line) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  return TrimBlanks(line.substr(0, equals));
}

std::string_view ValueView(std::string_view line) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return TrimBlanks(line);
  return TrimBlanks(line.substr(equals + 1));
}

KeyMatcher::KeyMatcher(std::string_view key) : upperKey_(platform::AsciiUpper(TrimBlanks(key))) {}

bool KeyMatcher::Matches(std::string_view line) const {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos || upperKey_.empty()) return false;
  return platform::EqualsIgnoringCase(TrimBlanks(line.substr(0, equals)), upperKey_);
}

bool LineReader::Refill() {
  if (eof_ || failed_) return false;
  bufferOffset_ += static_cast<int64_t>(start_);
  buffer_.erase(0, start_);
  start_ = 0;
  std::string block;
  constexpr size_t kBlock = 1 << 16;
  if (!file_.ReadAt(bufferOffset_ + static_cast<int64_t>(buffer_.size()), kBlock, block)) {
    eof_ = true;  // a short read is the end of the file
  }
  buffer_ += block;
  return !block.empty();
}

bool LineReader::Next(std::string_view& line, int64_t& position) {
  for (;;) {
    size_t end = buffer_.find('\n', start_);
    if (end != std::string::npos) {
      size_t stop = (end > start_ && buffer_[end - 1] == '\r') ? end - 1 : end;
      line = std::string_view(buffer_).substr(start_, stop - start_);
      position = bufferOffset_ + static_cast<int64_t>(start_);
      start_ = end + 1;
      return true;
    }
    if (!Refill()) break;
  }
  if (start_ >= buffer_.size()) return false;
  line = std::string_view(buffer_).substr(start_);
  position = bufferOffset_ + static_cast<int64_t>(start_);
  start_ = buffer_.size();
  return true;
}

}  // namespace detail
}  // namespace Data
