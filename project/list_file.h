// Reading a project list's databank file directly, in one pass, as the list tests
// and loads do: the first NumberOfLines lines, with no allocation per line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "databank/lines.h"
#include "platform/files.h"

namespace Org::detail {

// Whether a trimmed key names a list entry: it begins with "file" in any letter case.
bool IsListKey(std::string_view key);

class ListFileReader {
 public:
  // file is the list databank's name or path, as the project locator gives it.
  explicit ListFileReader(const std::string& file);
  // The same, with the file's line count already known.
  ListFileReader(const std::string& file, int32_t lineCount);
  ListFileReader(const ListFileReader&) = delete;
  ListFileReader& operator=(const ListFileReader&) = delete;

  // The next line without its line end; false after the last line counted up front,
  // at the end of the file or when it cannot be read. Valid until the next call.
  bool Next(std::string_view& line) {
    if (remaining_ <= 0 || !reader_) return false;
    --remaining_;
    int64_t position = 0;
    return reader_->Next(line, position);
  }

 private:
  int32_t remaining_ = 0;
  platform::File file_;
  std::optional<Data::detail::LineReader> reader_;
};

}  // namespace Org::detail
