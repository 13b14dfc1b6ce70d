// How our processes write a databank: every writer holds the databank's exclusive
// advisory lock while it writes, and a rewrite replaces the file in one rename, so
// a databank is never missing or half-written and no acknowledged write is lost.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace Data::detail {

// The databank file at a resolved path, open and locked by this process.
class LockedDatabank {
 public:
  // Opens (creating when asked) and locks the file the path names; retries when the
  // path was replaced while waiting for the lock. nullopt when it cannot be opened.
  static std::optional<LockedDatabank> Open(const std::string& path, bool create);

  platform::File& file() { return file_; }
  std::optional<platform::FileInfo> Info() const { return file_.Info(); }
  // The file as it was when the lock was taken.
  const platform::FileInfo& LockedInfo() const { return lockedInfo_; }
  // Appends one line behind the last line end; a last line without one gets it first.
  // An append cut short is taken back and logged: the file keeps its old bytes.
  bool AppendLine(std::string_view line) { return AppendLine({line}); }
  // As above, with the line given in parts ("key", "=", "value"), so that a long value
  // is copied once, into the bytes written.
  bool AppendLine(std::initializer_list<std::string_view> parts);
  // As above, with `end` as the caller's last look at the file; lastByte, when the
  // caller knows the file's last byte, spares reading it. The line goes to the end as
  // it stands at the write: a program that takes no lock may have appended since.
  bool AppendLine(std::initializer_list<std::string_view> parts, const platform::FileInfo& end,
                  std::optional<char> lastByte);
  // As above, for whole lines, each with its line end, written at once.
  bool AppendLines(std::string_view lines, const platform::FileInfo& end, std::optional<char> lastByte);

 private:
  std::string_view LineStartAt(const platform::FileInfo& end, std::optional<char> lastByte);
  bool AppendBytes(std::string_view bytes);

  std::string path_;
  platform::File file_;
  platform::FileInfo lockedInfo_;
};

struct RewriteResult {
  bool done = false;
  bool failed = false;  // a change was due and did not happen
  int newFileChannel = 0;
  int swapChannel = 0;
};

// Rewrites the databank: keeps the lines for which keep() holds, in order, each with
// its line end, and adds lineToAdd (when not empty) at the end. Claims the swap name
// for the whole rewrite. On any failure the databank keeps its old content.
// prepare, when given, sees the old content under the databank's lock before any line
// is kept, so that keep() and lineToAdd may depend on it.
RewriteResult RewriteDatabank(const std::string& databank, const std::string& path,
                              const std::function<bool(std::string_view)>& keep, const std::string& lineToAdd,
                              const std::function<void(std::string_view)>& prepare = {});

}  // namespace Data::detail
