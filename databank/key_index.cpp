/*
 * Remembers, under upper-cased keys, whether the first line of each key holds a value, and ties
 * that to the identity of the file it read. Refresh has to succeed first: without a current record
 * KnownAbsent answers false and FirstFreeSerial answers nullopt. NoteAppended then adds a new key
 * and moves the identity forward, which saves another read.
 */
#include "databank/key_index.h"

#include <cstdint>

#include "databank/lines.h"
#include "platform/winpath.h"

namespace Data::detail {

KeyIndex::Identity KeyIndex::IdentityOf(const platform::FileInfo& info) {
  return {info.device, info.inode, info.size, info.mtimeSeconds, info.mtimeNanos};
}

bool KeyIndex::IsFor(const platform::FileInfo& file) const {
  // A dropped record has size -1, so it matches no file.
  return identity_.size >= 0 && identity_ == IdentityOf(file);
}

std::optional<platform::FileInfo> KeyIndex::Refresh(const std::string& path) {
  auto info = path.empty() ? std::nullopt : platform::StatFile(path);
  if (!info) return std::nullopt;
  if (IsFor(*info)) return info;
  // Dropped before the read, so that each early return below leaves a record that fits no file.
  identity_ = {};
  holdsValue_.clear();
  platform::File file = platform::File::OpenHost(info->hostPath, platform::OpenMode::kRead, false);
  auto before = file.Info();
  std::string content;
  if (!before || !file.ReadAll(content)) return std::nullopt;
  auto after = file.Info();
  // A file that changed while it was read is recorded by a later call.
  if (!after || IdentityOf(*after) != IdentityOf(*before)) return std::nullopt;
  ForEachLine(content, [&](std::string_view line, int64_t) {
    std::string_view key = KeyView(line);
    // emplace keeps an entry that is already there, so the first line of a key decides: "a="
    // followed by "a=1" stays false.
    if (!key.empty()) holdsValue_.emplace(platform::AsciiUpper(key), !ValueView(line).empty());
    return true;
  });
  identity_ = IdentityOf(*before);
  return before;
}

bool KeyIndex::KnownAbsent(const platform::FileInfo& file, std::string_view key) const {
  return IsFor(file) && !holdsValue_.contains(platform::AsciiUpper(TrimBlanks(key)));
}

void KeyIndex::NoteAppended(const platform::FileInfo& before, const platform::FileInfo& after,
                            std::string_view key, std::string_view value) {
  if (!IsFor(before)) return;
  holdsValue_.emplace(platform::AsciiUpper(TrimBlanks(key)), !TrimBlanks(value).empty());
  identity_ = IdentityOf(after);
}

std::optional<int32_t> KeyIndex::FirstFreeSerial(const platform::FileInfo& file,
                                                 const std::string& name, int32_t from) const {
  if (!IsFor(file)) return std::nullopt;
  // n has 64 bits so that it can step past INT32_MAX and end the loop.
  for (int64_t n = from; n <= INT32_MAX; ++n) {
    auto entry = holdsValue_.find(platform::AsciiUpper(TrimBlanks(name + std::to_string(n))));
    if (entry == holdsValue_.end() || !entry->second) return static_cast<int32_t>(n);
  }
  return std::nullopt;
}

}  // namespace Data::detail
