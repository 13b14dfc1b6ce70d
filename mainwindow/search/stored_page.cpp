/*
 * Turns a page file into the record the index stores: it opens the file, reads all or the first
 * part of it, extracts title and body, and adds a stamp by which a later change can be noticed.
 */
#include "mainwindow/search/stored_page.h"

#include "mainwindow/search/page_text.h"
#include "platform/files.h"

namespace search {

namespace {

// Where a prefix of the page may end without cutting a character in two: after its last
// ">", which no multi-byte sequence of an ASCII-compatible charset holds.
size_t WholeCharactersEnd(std::string_view prefix) {
  // For "<p>ab" followed by half a character, the last ">" is at 2, so 3 bytes are kept. Without
  // any ">" the whole prefix stays.
  size_t close = prefix.rfind('>');
  return close == std::string_view::npos ? prefix.size() : close + 1;
}

}  // namespace

std::string PageStamp(const platform::FileInfo& info) {
  // An empty file gets the same empty stamp as a missing one.
  if (info.size <= 0) return {};
  return std::to_string(info.size) + " " + std::to_string(info.mtimeSeconds) + "." +
         std::to_string(info.mtimeNanos) + " " + std::to_string(info.device) + ":" +
         std::to_string(info.inode);
}

std::string PageStamp(const std::string& hostPath) {
  std::optional<platform::FileInfo> info = platform::StatHost(hostPath);
  return info ? PageStamp(*info) : std::string();
}

std::optional<IndexedPage> ReadStoredPage(const StoredPage& page, std::string_view contentType) {
  platform::File file = platform::File::OpenHost(page.hostPath, platform::OpenMode::kRead, false);
  // Asked of the opened file, not of the path again, so that stamp and bytes belong to the same
  // file.
  std::optional<platform::FileInfo> info = file.ok() ? file.Info() : std::nullopt;
  std::string bytes;
  if (!info || info->size <= 0) return std::nullopt;
  // A file of exactly 1,048,576 bytes is still read whole.
  if (info->size <= static_cast<int64_t>(kIndexedPageBytes)) {
    if (!file.ReadAll(bytes)) return std::nullopt;
  } else {
    if (!file.ReadAt(0, kIndexedPageBytes, bytes)) return std::nullopt;
    bytes.resize(WholeCharactersEnd(bytes));
  }
  PageText text = ExtractPageText(bytes, contentType);
  IndexedPage record;
  record.entry = page.entry;
  record.address = page.address;
  record.path = page.path;
  record.title = std::move(text.title);
  record.body = std::move(text.body);
  // Built from the full file size, even when only the first part was indexed.
  record.stamp = PageStamp(*info);
  record.contentType = std::string(contentType);
  return record;
}

}  // namespace search
