// Which entries of a project list end with a path, from this process's copy of the list
// file: a scan tests one page per entry against a list that grows by one entry per page,
// and reading the whole list for each test would make the scan quadratic. The record
// follows the copy as this process appends to the list, and starts over when the copy
// is taken anew.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "databank/file_memo.h"
#include "platform/hash_index.h"

namespace Org::detail {

class ListIndex {
 public:
  // Whether one of the first lineCount lines of the copied file is a list entry whose
  // value ends with path, letter case ignored.
  bool Holds(const Data::detail::FileMemo& copy, int32_t lineCount, std::string_view path);

 private:
  // Entries are found by the last kSuffix letters of their values.
  static constexpr size_t kSuffix = 16;
  struct Line {
    int32_t number = 0;
    size_t offset = 0;
  };
  void CatchUp(const Data::detail::FileMemo& copy);
  bool HoldsBySuffix(std::string_view content, int32_t lineCount, std::string_view path) const;

  uint64_t generation_ = 0;
  size_t indexedTo_ = 0;  // end of the last whole line indexed
  int32_t linesIndexed_ = 0;
  platform::HashIndex<Line> bySuffix_;
};

}  // namespace Org::detail
