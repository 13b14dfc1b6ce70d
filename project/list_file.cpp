#include "project/list_file.h"

#include "databank/data.h"
#include "platform/winpath.h"

namespace Org::detail {

bool IsListKey(std::string_view key) {
  return key.size() >= 4 && platform::EqualsIgnoringCase(key.substr(0, 4), "file");
}

// The count comes from the store's line count cache when the file is unchanged.
ListFileReader::ListFileReader(const std::string& file) : ListFileReader(file, Data::NumberOfLines(file)) {}

ListFileReader::ListFileReader(const std::string& file, int32_t lineCount) : remaining_(lineCount) {
  if (remaining_ <= 0) return;
  auto info = platform::StatFile(Data::ResolveDatabankPath(file));
  if (!info) return;
  file_ = platform::File::OpenHost(info->hostPath, platform::OpenMode::kRead);
  if (file_.ok()) reader_.emplace(file_);
}

}  // namespace Org::detail
