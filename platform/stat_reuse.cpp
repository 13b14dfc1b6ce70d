#include "platform/stat_reuse.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

#include "platform/host.h"
#include "platform/winpath.h"

namespace platform {

namespace {

// The latest changes this process made, numbered, so that a stat is retired only by a
// change that may have reached its file: a scan writes a page file and "Local copies"
// for every entry, and the locators and the address list it stat'ed stay as they were.
class OwnChanges {
 public:
  uint64_t Count() const { return count_.load(std::memory_order_acquire); }

  void Note(std::string_view hostPath, bool entryChanged, std::optional<detail::ChangedFile> file) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.size() == kKept) kept_.pop_front();
    kept_.push_back({std::string(hostPath), entryChanged, file});
    count_.fetch_add(1, std::memory_order_acq_rel);
  }

  // Whether a change after the first `seen` ones may have changed the file stat'ed as
  // info: one at its path or a folder above it, at its file name in another folder
  // (which a linked folder may make the same), or at the very file; true when those
  // changes are no longer all kept. When none did, `seen` moves past them, so that each
  // change is looked at once for a stat however often the stat is reused.
  bool TouchedFile(const FileInfo& info, uint64_t& seen) const {
    const std::string name = HostBaseName(info.hostPath);
    return Touched(seen, [&](const Change& c) {
      return Covers(c.hostPath, info.hostPath) || EqualsIgnoringCase(HostBaseName(c.hostPath), name) ||
             (c.file && c.file->device == info.device && c.file->inode == info.inode);
    });
  }

  // As TouchedFile, for a folder's stat: a change at it or above it, or one that made,
  // renamed or removed an entry in it.
  bool TouchedFolder(const std::string& hostFolder, uint64_t& seen) const {
    return Touched(seen, [&](const Change& c) {
      return Covers(c.hostPath, hostFolder) || (c.entryChanged && HostDirectoryOf(c.hostPath) == hostFolder);
    });
  }

 private:
  struct Change {
    std::string hostPath;
    bool entryChanged = false;
    std::optional<detail::ChangedFile> file;
  };

  template <typename Touches>
  bool Touched(uint64_t& seen, const Touches& touches) const {
    if (Count() == seen) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t count = count_.load(std::memory_order_acquire);
    const uint64_t since = count - seen;
    if (since > kept_.size()) return true;
    if (std::any_of(kept_.end() - static_cast<std::ptrdiff_t>(since), kept_.end(), touches)) return true;
    seen = count;
    return false;
  }

  static bool Covers(const std::string& changed, const std::string& hostPath) {
    if (!hostPath.starts_with(changed)) return false;
    return hostPath.size() == changed.size() || hostPath[changed.size()] == '/' ||
           (!changed.empty() && changed.back() == '/');
  }

  // A scan makes a handful of changes per entry; a stat is at most a millisecond old.
  static constexpr size_t kKept = 256;
  mutable std::mutex mutex_;
  std::deque<Change> kept_;
  std::atomic<uint64_t> count_{0};
};

OwnChanges& ownChanges() {
  static OwnChanges* changes = new OwnChanges;
  return *changes;
}

thread_local StatReuse* innermost = nullptr;

// A scan asks a handful of databanks; more paths than this are not worth a search.
constexpr size_t kMaxRecentPaths = 16;

}  // namespace

StatReuse::StatReuse(double maxAgeSeconds) : maxAgeSeconds_(maxAgeSeconds), outer_(innermost) {
  innermost = this;
}

StatReuse::~StatReuse() { innermost = outer_; }

std::optional<FileInfo> StatReuse::Stat(std::string_view winPath) {
  // Both taken before the stat, so that a change during it ends the reuse.
  const double now = host().ElapsedSeconds();
  const uint64_t changes = ownChanges().Count();
  auto recent =
      std::find_if(recent_.begin(), recent_.end(), [&](const Recent& r) { return r.winPath == winPath; });
  if (recent != recent_.end() && now - recent->takenAt < maxAgeSeconds_ &&
      !ownChanges().TouchedFile(recent->info, recent->ownChangesSeen)) {
    return recent->info;
  }
  std::optional<FileInfo> info = StatFile(winPath);
  if (!info) {
    if (recent != recent_.end()) recent_.erase(recent);
    return info;
  }
  if (recent == recent_.end()) {
    if (recent_.size() == kMaxRecentPaths) recent_.clear();
    recent = recent_.insert(recent_.end(), Recent{std::string(winPath), {}, 0, 0});
  }
  recent->info = *info;
  recent->takenAt = now;
  recent->ownChangesSeen = changes;
  return info;
}

bool StatReuse::StatFolder(const std::string& hostFolder, struct stat& found, bool anew) {
  const double now = host().ElapsedSeconds();
  const uint64_t changes = ownChanges().Count();
  auto recent = std::find_if(recentFolders_.begin(), recentFolders_.end(),
                             [&](const RecentFolder& r) { return r.hostFolder == hostFolder; });
  if (!anew && recent != recentFolders_.end() && now - recent->takenAt < maxAgeSeconds_ &&
      !ownChanges().TouchedFolder(hostFolder, recent->ownChangesSeen)) {
    found = recent->found;
    return true;
  }
  if (::stat(hostFolder.c_str(), &found) != 0) {
    if (recent != recentFolders_.end()) recentFolders_.erase(recent);
    return false;
  }
  if (recent == recentFolders_.end()) {
    if (recentFolders_.size() == kMaxRecentPaths) recentFolders_.clear();
    recent = recentFolders_.insert(recentFolders_.end(), RecentFolder{hostFolder});
  }
  recent->found = found;
  recent->takenAt = now;
  recent->ownChangesSeen = changes;
  return true;
}

bool RecentFolderStat(const std::string& hostFolder, struct stat& found) {
  if (innermost != nullptr) return innermost->StatFolder(hostFolder, found, /*anew=*/false);
  return ::stat(hostFolder.c_str(), &found) == 0;
}

bool NewFolderStat(const std::string& hostFolder, struct stat& found) {
  if (innermost != nullptr) return innermost->StatFolder(hostFolder, found, /*anew=*/true);
  return ::stat(hostFolder.c_str(), &found) == 0;
}

void StatReuse::Renew(std::string_view winPath, const FileInfo& seen) {
  auto recent =
      std::find_if(recent_.begin(), recent_.end(), [&](const Recent& r) { return r.winPath == winPath; });
  if (recent == recent_.end() || recent->info.device != seen.device || recent->info.inode != seen.inode) {
    return;
  }
  // The stat's host path stays: the look went through the path the write took, which a
  // link may make another.
  std::string hostPath = std::move(recent->info.hostPath);
  recent->info = seen;
  recent->info.hostPath = std::move(hostPath);
  recent->takenAt = host().ElapsedSeconds();
  recent->ownChangesSeen = ownChanges().Count();
}

void RenewRecentStat(std::string_view winPath, const FileInfo& seen) {
  if (innermost != nullptr) innermost->Renew(winPath, seen);
}

std::optional<FileInfo> RecentStatFile(std::string_view winPath) {
  return innermost != nullptr ? innermost->Stat(winPath) : StatFile(winPath);
}

void detail::NoteOwnChange(std::string_view hostPath, std::optional<ChangedFile> file) {
  ownChanges().Note(hostPath, /*entryChanged=*/false, file);
}

void detail::NoteOwnEntryChange(std::string_view hostPath) {
  ownChanges().Note(hostPath, /*entryChanged=*/true, std::nullopt);
}

}  // namespace platform
