// The test of IsInProjectList for one line: whether the line is a list entry whose
// value ends with a path, letter case ignored.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "databank/lines.h"

namespace Org::detail {

class EntrySuffix {
 public:
  explicit EntrySuffix(std::string_view path);

  // Called for every line of a long list, so the common answer, a line whose last
  // eight characters differ from the path's, comes from one word compare.
  bool EndsEntry(std::string_view line) const {
    std::string_view body = line;
    if (!body.empty() && body.back() == ' ') body = Data::detail::TrimBlanks(body);
    if (body.size() < upperPath_.size()) return false;
    if (upperPath_.size() >= kWord) {
      uint64_t tail = 0;
      std::memcpy(&tail, body.data() + body.size() - kWord, kWord);
      if ((tail | tailFold_) != tailWord_) return false;
    }
    return EndsEntrySlowly(line, body);
  }

 private:
  static constexpr size_t kWord = sizeof(uint64_t);
  bool EndsEntrySlowly(std::string_view line, std::string_view body) const;

  std::string upperPath_;
  uint64_t tailWord_ = 0;  // the path's last eight characters, letters in lower case
  uint64_t tailFold_ = 0;  // 0x20 in the bytes of tailWord_ that hold a letter
};

}  // namespace Org::detail
