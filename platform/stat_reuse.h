// A scan validates the same few databanks several times for each of thousands of
// entries a second, each time with a stat of the file. Inside a StatReuse scope,
// RecentStatFile answers from this thread's stat of the same path when that stat is
// younger than the scope's maximum age and this process has changed neither that file
// nor a folder above it since; another program's change is then seen at most that
// late, and so is one this process makes through another name of the file (a link).
// Outside a scope, for a missing file, and through every other call, the file is asked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace platform {

class StatReuse {
 public:
  explicit StatReuse(double maxAgeSeconds);
  ~StatReuse();
  StatReuse(const StatReuse&) = delete;
  StatReuse& operator=(const StatReuse&) = delete;

 private:
  friend std::optional<FileInfo> RecentStatFile(std::string_view winPath);

  struct Recent {
    std::string winPath;
    FileInfo info;
    double takenAt = 0;
    uint64_t ownChangesSeen = 0;
  };

  std::optional<FileInfo> Stat(std::string_view winPath);

  const double maxAgeSeconds_;
  StatReuse* const outer_;
  std::vector<Recent> recent_;
};

std::optional<FileInfo> RecentStatFile(std::string_view winPath);

namespace detail {
// Every change this process makes at a host path, on any thread, ends the reuse of what
// was stat'ed before it at that path or below it.
void NoteOwnChange(std::string_view hostPath);
}  // namespace detail

}  // namespace platform
