// A page file as the index takes it in: read once, with the stamp of what was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mainwindow/search/search_index.h"
#include "platform/files.h"

namespace search {

struct StoredPage {
  int32_t entry = 0;
  std::string address;
  std::string path;  // Windows form
  std::string hostPath;
  // The key of the page file's stamp (see StampKey) as the scan just saw it; unset when
  // the scan did not look at the file, and the index writer looks itself.
  std::optional<uint64_t> seenStampKey{};
};

// What the page file is now: length, modification time and identity; empty when it
// is missing or empty, which leaves nothing to index.
std::string PageStamp(const std::string& hostPath);
// The stamp of the file that info tells of.
std::string PageStamp(const platform::FileInfo& info);

// How much of a page is indexed: the parse of a page takes several times its size, and a
// scan's memory must not grow with the pages it fetches.
inline constexpr size_t kIndexedPageBytes = 1 << 20;

// The page's record for the index, from its first kIndexedPageBytes; nullopt when its file is missing, empty
// or cannot be read. contentType is the header it was fetched with, empty when unknown.
std::optional<IndexedPage> ReadStoredPage(const StoredPage& page, std::string_view contentType);

}  // namespace search
