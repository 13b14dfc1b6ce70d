// The Content-Type headers of the pages that wait in the index for the next search, as
// the index writer keeps them while a scan passes those pages: read once, an entry and
// the number of its header each, since a scan on a fast server can leave every page of
// a long list waiting and pages mostly share a few headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace search {

class WaitingTypes {
 public:
  // Entries may come in any order; a later one replaces an earlier one of its entry.
  void Add(int32_t entry, std::string_view type);
  // The header of the entry's page; null when the page does not wait.
  const std::string* Find(int32_t entry) const;
  // The entry's page waits no more; its header stays valid.
  void Erase(int32_t entry);

 private:
  static constexpr uint32_t kGone = UINT32_MAX;
  static constexpr size_t kHeadersLookedAt = 4;

  // The number of the header in types_, kept anew when not among the last ones.
  uint32_t Number(std::string_view type);

  std::vector<std::pair<int32_t, uint32_t>>::const_iterator Found(int32_t entry) const;

  std::vector<std::pair<int32_t, uint32_t>> entries_;  // sorted by entry, with a number in types_
  std::vector<std::string> types_;
};

}  // namespace search
