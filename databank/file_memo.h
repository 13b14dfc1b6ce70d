// Private copies of databank files this process has read, so that a file read again
// unchanged is not read again: a scan asks one list file for thousands of keys, and
// appends to another file thousands of times. A copy answers only for the very file it
// was taken from (same device, inode, length and modification time to the nanosecond)
// and follows this process's own appends. It is no cache of the module's: it changes no
// answer, file or log line, it only spares reads whose outcome it already holds.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/hash_index.h"

namespace Data::detail {

// A file as its copy knows it.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;
  int64_t mtimeSeconds = 0;
  int64_t mtimeNanos = 0;
  bool operator==(const FileIdentity&) const = default;
  static FileIdentity Of(const platform::FileInfo& info) {
    return {info.device, info.inode, info.size, info.mtimeSeconds, info.mtimeNanos};
  }
};

class FileMemo {
 public:
  FileMemo(const platform::FileInfo& info, std::string content);

  bool IsFor(const platform::FileInfo& info) const;
  const std::string& content() const { return content_; }
  // Changes whenever the copy is taken anew rather than extended, so that records built
  // on the content know when to start over.
  uint64_t generation() const { return generation_; }

  // The value of the first line of key as KeyView/ValueView read it; nullopt when no
  // line has the key.
  std::optional<std::string_view> FirstValue(std::string_view key);
  // As Data's line count: lines, but not an empty last one.
  int32_t LineCount() const;

  // Bytes this process appended, taking the file to `after`.
  void Extend(const platform::FileInfo& after, std::string_view bytes);

 private:
  void IndexKeysFrom(size_t offset);
  // The offset of the first line of key (trimmed, hash its CaseBlindHash), when one
  // was indexed.
  std::optional<size_t> FirstLineOf(std::string_view key, uint64_t hash) const;

  FileIdentity identity_;
  std::string content_;
  uint64_t generation_;
  int64_t lineFeeds_ = 0;
  bool keysIndexed_ = false;
  // The offset of each key's first line.
  platform::HashIndex<size_t> firstLine_;
};

class FileMemos {
 public:
  // The copy of the file, current for info; nullptr when there is none.
  FileMemo* Current(const platform::FileInfo& info);
  // The copy of the file as info shows it, read anew when needed; nullptr when the file
  // is unreadable, no longer as info shows it, or too large to keep.
  FileMemo* Refresh(const platform::FileInfo& info);
  // After this process appended to an open file under its lock, taking it from before
  // to after: a copy current before stays current.
  void NoteAppended(platform::File& file, const platform::FileInfo& before, const platform::FileInfo& after);
  // An in-place write keeps the length and may fall into the same tick of the
  // modification clock: the copy is dropped.
  void Forget(const std::string& hostPath);
  void Clear() {
    memos_.clear();
    lastReads_.clear();
  }
  // Whether the file was read, whole or in part, unchanged before: a reader that finds
  // a file unchanged since its last read takes a copy rather than read it again.
  // Records this read.
  bool ReadBefore(const platform::FileInfo& info);

 private:
  static constexpr size_t kKept = 8;
  static constexpr int64_t kLargestKept = 64 << 20;
  std::list<std::pair<std::string, FileMemo>> memos_;          // by host path, latest used first
  std::list<std::pair<std::string, FileIdentity>> lastReads_;  // by host path, latest first
};

}  // namespace Data::detail
