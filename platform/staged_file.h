// A file written aside and then put in its place whole, in one step: a reader of the
// place finds what stood there before or the whole new content, never part of it. It
// is written as a file without a name in the place's folder where the host makes them,
// else as a hidden file beside the place. Dropped before it is placed, it leaves
// nothing behind; one without a name, not even when the process is killed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform {

class StagedFile {
 public:
  // Files without a name kept open at once, beyond which Rest names one beside its
  // place and closes it: a scan may keep thousands of finished pages waiting.
  static constexpr int kMostOpenUnnamed = 128;

  // For the place at hostPath; a hidden file beside it carries purpose in its name.
  // Not ok when no file can be made in the place's folder.
  static StagedFile For(const std::string& hostPath, std::string_view purpose);

  StagedFile() = default;
  ~StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  bool ok() const { return file_.ok() || !hiddenPath_.empty(); }
  const std::string& place() const { return place_; }
  // The hidden file beside the place, where the content has a name; empty otherwise.
  const std::string& hiddenPath() const { return hiddenPath_; }

  // At the end of what was written so far.
  bool Write(std::string_view bytes);
  bool Sync();
  // The content is whole and may wait long for its place: no more is written. A file
  // with a name is closed, and so is one without past kMostOpenUnnamed open ones, once
  // named beside the place.
  void Rest();
  // Reads up to count bytes at position: the number read, 0 at the end, -1 on failure.
  int64_t ReadSome(int64_t position, char* dest, size_t count);
  // Puts the content in its place, over whatever stands there: a link there is
  // replaced, not followed. On failure the place is as it was. Either way nothing of
  // the staged file stays.
  bool Place();
  // Drops the content.
  void Discard();

  // Files without a name open now in this process.
  static int OpenUnnamedCount();

 private:
  bool NameBeside();
  void CloseFile();

  File file_;
  bool counted_ = false;  // file_ is open without a name and counted so
  std::string place_;
  std::string purpose_;
  std::string hiddenPath_;
};

}  // namespace platform
