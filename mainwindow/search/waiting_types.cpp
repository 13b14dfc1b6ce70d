#include "mainwindow/search/waiting_types.h"

#include <algorithm>

namespace search {

namespace {

bool EntryBefore(const std::pair<int32_t, uint32_t>& kept, int32_t entry) { return kept.first < entry; }

}  // namespace

void WaitingTypes::Add(int32_t entry, std::string_view type) {
  const uint32_t number = Number(type);
  if (entries_.empty() || entries_.back().first < entry) {
    entries_.emplace_back(entry, number);
    return;
  }
  auto at = std::lower_bound(entries_.begin(), entries_.end(), entry, EntryBefore);
  if (at != entries_.end() && at->first == entry) {
    at->second = number;
  } else {
    entries_.insert(at, {entry, number});
  }
}

uint32_t WaitingTypes::Number(std::string_view type) {
  // Pages mostly share a few headers: the last few are looked at, and a header not among
  // them is kept again, so that many different ones cost no more than one each.
  const size_t looked = std::min(types_.size(), kHeadersLookedAt);
  for (size_t back = 1; back <= looked; ++back) {
    if (types_[types_.size() - back] == type) return static_cast<uint32_t>(types_.size() - back);
  }
  types_.emplace_back(type);
  return static_cast<uint32_t>(types_.size() - 1);
}

std::vector<std::pair<int32_t, uint32_t>>::const_iterator WaitingTypes::Found(int32_t entry) const {
  auto at = std::lower_bound(entries_.begin(), entries_.end(), entry, EntryBefore);
  return at != entries_.end() && at->first == entry && at->second != kGone ? at : entries_.end();
}

const std::string* WaitingTypes::Find(int32_t entry) const {
  auto at = Found(entry);
  return at != entries_.end() ? &types_[at->second] : nullptr;
}

void WaitingTypes::Erase(int32_t entry) {
  auto at = Found(entry);
  if (at != entries_.end()) entries_[at - entries_.begin()].second = kGone;
}

}  // namespace search
