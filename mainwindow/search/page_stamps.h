// The stamps of the indexed pages, read once per scan, as the index writer keeps them to
// tell which page files changed: a 64-bit key per entry, sorted by entry, so that a list
// of 100,000 pages costs little more than a megabyte.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace search {

// What is kept of a stamp (see PageStamp): equal stamps give equal keys, and two
// different ones the same key as good as never.
uint64_t StampKey(std::string_view stamp);

class PageStamps {
 public:
  // Entries may come in any order; a later one replaces an earlier one of its entry.
  void Add(int32_t entry, std::string_view stamp);
  // The key of the entry's stamp; that of the empty stamp when the entry has none.
  uint64_t Key(int32_t entry) const;
  void Set(int32_t entry, uint64_t key);
  void Erase(int32_t entry);

 private:
  std::vector<std::pair<int32_t, uint64_t>>::iterator Find(int32_t entry);

  std::vector<std::pair<int32_t, uint64_t>> keys_;
};

}  // namespace search
