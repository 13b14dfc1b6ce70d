// A private record of the keys one databank file holds, so that a run of appends by
// this process need not search the whole file for each new key. It answers only for
// the very file it was taken from: same device, inode, length and modification time
// to the nanosecond. It is no cache of the module's: it changes no answer, file or
// log line, it only spares reads whose outcome it already knows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/files.h"

namespace Data::detail {

class KeyIndex {
 public:
  // Makes the record current for the file at a resolved path, reading the file only
  // when it changed. The file's state the record is for; nullopt when unreadable.
  std::optional<platform::FileInfo> Refresh(const std::string& path);

  // True when the record is for this file and holds no line of the key.
  bool KnownAbsent(const platform::FileInfo& file, std::string_view key) const;

  // A line of key and value that this process appended under the databank's lock,
  // taking the file from before to after: a record current before stays current.
  void NoteAppended(const platform::FileInfo& before, const platform::FileInfo& after,
                    std::string_view key, std::string_view value);

  // An in-place write by this process keeps the file's length and may fall into the
  // same tick of the modification clock: the record is dropped.
  void Forget() { identity_ = {}; }

  // The first number from `from` on whose list entry (name + number) has no line or
  // a blank value in its first line; nullopt when the record is not for this file.
  std::optional<int32_t> FirstFreeSerial(const platform::FileInfo& file, const std::string& name,
                                         int32_t from) const;

 private:
  struct Identity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;  // -1: no record
    int64_t mtimeSeconds = 0;
    int64_t mtimeNanos = 0;
    bool operator==(const Identity&) const = default;
  };
  static Identity IdentityOf(const platform::FileInfo& info);
  bool IsFor(const platform::FileInfo& file) const;

  Identity identity_;
  // Upper-cased key -> whether the key's first line holds a value.
  std::unordered_map<std::string, bool> holdsValue_;
};

}  // namespace Data::detail
