#include "databank/file_memo.h"

#include <algorithm>

#include "databank/lines.h"
#include "platform/winpath.h"

namespace Data::detail {

namespace {

uint64_t nextGeneration = 1;

int64_t CountLineFeeds(std::string_view bytes) { return std::count(bytes.begin(), bytes.end(), '\n'); }

}  // namespace

FileMemo::FileMemo(const platform::FileInfo& info, std::string content)
    : identity_(FileIdentity::Of(info)),
      content_(std::move(content)),
      generation_(nextGeneration++),
      lineFeeds_(CountLineFeeds(content_)) {}

bool FileMemo::IsFor(const platform::FileInfo& info) const { return identity_ == FileIdentity::Of(info); }

void FileMemo::IndexKeysFrom(size_t offset) {
  ForEachLine(std::string_view(content_).substr(offset), [&](std::string_view line, int64_t position) {
    std::string_view key = KeyView(line);
    if (key.empty()) return true;
    const uint64_t hash = platform::CaseBlindHash(key);
    if (!FirstLineOf(key, hash)) firstLine_.Add(hash, offset + static_cast<size_t>(position));
    return true;
  });
}

std::optional<size_t> FileMemo::FirstLineOf(std::string_view key, uint64_t hash) const {
  std::optional<size_t> first;
  firstLine_.Any(hash, [&](size_t line) {
    if (platform::EqualsIgnoringCase(KeyView(LineAt(content_, line)), key)) first = line;
    return first.has_value();
  });
  return first;
}

std::optional<std::string_view> FileMemo::FirstValue(std::string_view key) {
  if (!keysIndexed_) {
    IndexKeysFrom(0);
    keysIndexed_ = true;
  }
  const std::string_view trimmed = TrimBlanks(key);
  std::optional<size_t> line = FirstLineOf(trimmed, platform::CaseBlindHash(trimmed));
  if (!line) return std::nullopt;
  return ValueView(LineAt(content_, *line));
}

int32_t FileMemo::LineCount() const {
  if (content_.empty()) return 0;
  if (content_.back() != '\n') return static_cast<int32_t>(lineFeeds_ + 1);
  // The last line is the text before the final line feed, without one carriage return.
  std::string_view last = std::string_view(content_).substr(0, content_.size() - 1);
  if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
  bool lastIsEmpty = last.empty() || last.back() == '\n';
  return static_cast<int32_t>(lineFeeds_ - (lastIsEmpty ? 1 : 0));
}

void FileMemo::Extend(const platform::FileInfo& after, std::string_view bytes) {
  // An append completes a last line left without its line end but never changes its
  // text, so the keys indexed so far keep their lines.
  size_t from = content_.size();
  content_.append(bytes);
  lineFeeds_ += CountLineFeeds(bytes);
  identity_ = FileIdentity::Of(after);
  if (keysIndexed_) IndexKeysFrom(from);
}

FileMemo* FileMemos::Current(const platform::FileInfo& info) {
  for (auto it = memos_.begin(); it != memos_.end(); ++it) {
    if (it->first != info.hostPath) continue;
    if (!it->second.IsFor(info)) return nullptr;
    memos_.splice(memos_.begin(), memos_, it);
    return &memos_.front().second;
  }
  return nullptr;
}

FileMemo* FileMemos::Refresh(const platform::FileInfo& info) {
  if (FileMemo* memo = Current(info)) return memo;
  Forget(info.hostPath);
  if (info.size > kLargestKept) return nullptr;
  platform::File file = platform::File::OpenHost(info.hostPath, platform::OpenMode::kRead, false);
  auto before = file.Info();
  std::string content;
  if (!before || !file.ReadAll(content)) return nullptr;
  auto after = file.Info();
  // A file that changed since info was taken, or while it was read, is taken later.
  if (!after || FileIdentity::Of(*after) != FileIdentity::Of(info) ||
      FileIdentity::Of(*before) != FileIdentity::Of(info)) {
    return nullptr;
  }
  if (memos_.size() >= kKept) memos_.pop_back();
  memos_.emplace_front(info.hostPath, FileMemo(info, std::move(content)));
  return &memos_.front().second;
}

void FileMemos::NoteAppended(platform::File& file, const platform::FileInfo& before,
                             const platform::FileInfo& after) {
  FileMemo* memo = Current(before);
  if (memo == nullptr) return;
  // Read back rather than taken from the write: a program of the suite that takes no
  // lock may have written over them, at the same place and length, and the copy must
  // hold what the file holds.
  std::string bytes;
  if (after.size < before.size ||
      !file.ReadAt(before.size, static_cast<size_t>(after.size - before.size), bytes) ||
      static_cast<int64_t>(bytes.size()) != after.size - before.size) {
    Forget(before.hostPath);
    return;
  }
  memo->Extend(after, bytes);
}

bool FileMemos::ReadBefore(const platform::FileInfo& info) {
  const FileIdentity identity = FileIdentity::Of(info);
  for (auto it = lastReads_.begin(); it != lastReads_.end(); ++it) {
    if (it->first != info.hostPath) continue;
    bool unchanged = it->second == identity;
    it->second = identity;
    lastReads_.splice(lastReads_.begin(), lastReads_, it);
    return unchanged;
  }
  if (lastReads_.size() >= kKept) lastReads_.pop_back();
  lastReads_.emplace_front(info.hostPath, identity);
  return false;
}

void FileMemos::Forget(const std::string& hostPath) {
  memos_.remove_if([&](const auto& entry) { return entry.first == hostPath; });
}

}  // namespace Data::detail
