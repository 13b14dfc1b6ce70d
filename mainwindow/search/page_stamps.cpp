#include "mainwindow/search/page_stamps.h"

#include <algorithm>

namespace search {

namespace {

bool EntryBefore(const std::pair<int32_t, uint64_t>& kept, int32_t entry) { return kept.first < entry; }

}  // namespace

uint64_t StampKey(std::string_view stamp) {
  // FNV-1a: stable and cheap; a stamp is a few dozen bytes.
  uint64_t key = 0xCBF29CE484222325ull;
  for (unsigned char c : stamp) key = (key ^ c) * 0x100000001B3ull;
  return key;
}

std::vector<std::pair<int32_t, uint64_t>>::iterator PageStamps::Find(int32_t entry) {
  return std::lower_bound(keys_.begin(), keys_.end(), entry, EntryBefore);
}

void PageStamps::Add(int32_t entry, std::string_view stamp) { Set(entry, StampKey(stamp)); }

uint64_t PageStamps::Key(int32_t entry) const {
  auto found = std::lower_bound(keys_.begin(), keys_.end(), entry, EntryBefore);
  return found != keys_.end() && found->first == entry ? found->second : StampKey("");
}

void PageStamps::Set(int32_t entry, uint64_t key) {
  // A scan goes through its entries in order: a new one mostly goes at the end.
  if (keys_.empty() || keys_.back().first < entry) {
    keys_.emplace_back(entry, key);
    return;
  }
  auto found = Find(entry);
  if (found != keys_.end() && found->first == entry) {
    found->second = key;
  } else {
    keys_.insert(found, {entry, key});
  }
}

void PageStamps::Erase(int32_t entry) {
  auto found = Find(entry);
  if (found != keys_.end() && found->first == entry) keys_.erase(found);
}

}  // namespace search
