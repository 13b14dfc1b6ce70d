// The list buffer: a whole project list loaded, edited by the caller and stored back.
#include <algorithm>
#include <limits>

#include "databank/data.h"
#include "databank/lines.h"
#include "project/list_file.h"
#include "project/org.h"
#include "project/state.h"

namespace Org {

using detail::state;

namespace {

const char kListName[] = "File";

std::string ListKey(int32_t number) { return kListName + std::to_string(number); }

// Takes one entry into the buffer. A number beyond what listHighest can hold is passed
// over, so that the highest number that fits is kept.
void LoadEntry(int32_t number, std::string_view value) {
  detail::State& s = state();
  if (number > std::numeric_limits<int16_t>::max()) return;
  if (number >= 0 && number <= kListBufferLast) s.listBuffer[static_cast<size_t>(number)] = value;
  if (number > s.listHighest) s.listHighest = static_cast<int16_t>(number);
}

}  // namespace

void LoadProjectList(std::string project, std::string list) {
  std::string file = ProjectDatabankPath(project, list);
  state().listHighest = -1;
  detail::ListFileReader reader(file);
  std::string_view line;
  while (reader.Next(line)) {
    std::string_view key = Data::detail::KeyView(line);
    if (!detail::IsListKey(key)) continue;
    LoadEntry(Data::TrailingNumber(std::string(key)), Data::detail::ValueView(line));
  }
}

void StoreProjectList(std::string project, std::string list) {
  std::string file = ProjectDatabankPath(project, list);
  const detail::State& s = state();
  // Entries above the buffer's last element stay in the databank as they are.
  int32_t last = std::min<int32_t>(s.listHighest, kListBufferLast);
  for (int32_t i = 0; i <= last; ++i) Data::Set(file, ListKey(i), s.listBuffer[static_cast<size_t>(i)]);
  Data::RemoveEntry(file, ListKey(s.listHighest + 1));
}

void ClearProjectList() {
  detail::State& s = state();
  std::fill(s.listBuffer.begin(), s.listBuffer.end(), std::string());
  s.listHighest = -1;
}

}  // namespace Org
