// A scan validates the same few databanks several times for each of thousands of
// entries a second, each time with a stat of the file. Inside a StatReuse scope,
// RecentStatFile answers from this thread's stat of the same path when that stat is
// younger than the scope's maximum age and this process has changed neither that file
// nor a folder above it since; another program's change is then seen at most that late.
// Outside a scope, for a missing file, and through every other call, the file is asked.
// A folder's stat, for the names it lists, answers again alike while this process has
// made, renamed or removed nothing in it since.
#pragma once

#include <sys/stat.h>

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
  friend void RenewRecentStat(std::string_view winPath, const FileInfo& seen);
  friend bool RecentFolderStat(const std::string& hostFolder, struct stat& found);
  friend bool NewFolderStat(const std::string& hostFolder, struct stat& found);

  struct Recent {
    std::string winPath;
    FileInfo info;
    double takenAt = 0;
    uint64_t ownChangesSeen = 0;
  };

  struct RecentFolder {
    std::string hostFolder;
    struct stat found {};
    double takenAt = 0;
    uint64_t ownChangesSeen = 0;
  };

  std::optional<FileInfo> Stat(std::string_view winPath);
  void Renew(std::string_view winPath, const FileInfo& seen);
  bool StatFolder(const std::string& hostFolder, struct stat& found, bool anew);

  const double maxAgeSeconds_;
  StatReuse* const outer_;
  std::vector<Recent> recent_;
  std::vector<RecentFolder> recentFolders_;
};

std::optional<FileInfo> RecentStatFile(std::string_view winPath);
// A look this thread took at the open file it has just changed, under its lock: when
// the recent stat of winPath is of the same file, it answers again as the look shows
// the file, as if stat'ed now.
void RenewRecentStat(std::string_view winPath, const FileInfo& seen);
// A stat of a host folder (links followed): false when there is nothing there.
bool RecentFolderStat(const std::string& hostFolder, struct stat& found);
// As RecentFolderStat, always asking the folder; later calls may reuse the answer.
bool NewFolderStat(const std::string& hostFolder, struct stat& found);

namespace detail {
// Every change this process makes at a host path, on any thread, ends the reuse of what
// was stat'ed before it at that path or below it, under the same file name in any
// folder, or, when the file is known, of that file under any name.
void NoteOwnChange(std::string_view hostPath, std::optional<ChangedFile> file = std::nullopt);
// As NoteOwnChange, for an entry made, renamed or removed: also of its folder's stat.
void NoteOwnEntryChange(std::string_view hostPath);
}  // namespace detail

}  // namespace platform
