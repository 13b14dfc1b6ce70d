#include "mainwindow/search/title_lookup.h"

#include "mainwindow/search/index_location.h"
#include "mainwindow/search/search_index.h"

namespace search {

namespace {

// A reader of the written-ahead index waits only while a writer checkpoints it.
constexpr int kTitlesBusyMillis = 250;

}  // namespace

std::unordered_map<int32_t, std::string> StoredTitles(const std::string& indexHostPath) {
  std::unordered_map<int32_t, std::string> titles;
  SearchIndex index(indexHostPath, SearchIndex::Mode::kRead, kTitlesBusyMillis);
  if (!index.ok() || !index.Titles(titles)) titles.clear();
  return titles;
}

std::unordered_map<int32_t, std::string> StoredTitles() {
  std::optional<std::string> path = IndexHostPath();
  return path ? StoredTitles(*path) : std::unordered_map<int32_t, std::string>();
}

}  // namespace search
