#include "platform/write_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/drives.h"
#include "platform/files.h"
#include "platform/resolve.h"

namespace platform {

namespace {

std::optional<std::string> RealPath(const std::string& hostPath) {
  char resolved[PATH_MAX];
  if (::realpath(hostPath.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

std::string InFolder(const std::string& folder, const std::string& rest) {
  return (folder == "/" ? "" : folder) + "/" + rest;
}

// The real path of a file that may not exist yet: its nearest existing folder with
// every link followed, then the missing parts as written.
std::optional<std::string> RealPathOfNew(const std::string& hostPath) {
  std::string folder = HostDirectoryOf(hostPath);
  std::string rest = HostBaseName(hostPath);
  for (;;) {
    if (auto real = RealPath(folder)) return InFolder(*real, rest);
    if (folder == "/" || folder == ".") return std::nullopt;
    rest = HostBaseName(folder) + "/" + rest;
    folder = HostDirectoryOf(folder);
  }
}

// A drive's folder hardly ever moves: its real path is looked up once per folder.
std::optional<std::string> RealRoot(const std::string& root) {
  static std::mutex mutex;
  static std::map<std::string, std::string> known;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = known.find(root);
  if (found != known.end()) return found->second;
  auto real = RealPath(root);
  if (real) known.emplace(root, *real);
  return real;
}

bool Inside(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root ||
         (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

bool SharedMode(uint32_t mode) { return (mode & (S_IWOTH | S_ISVTX)) != 0; }

// A link, or a file of another user, in a folder that others may write: planted, maybe.
bool Planted(const std::string& hostPath) {
  struct stat st {};
  if (::lstat(hostPath.c_str(), &st) != 0) return false;
  bool foreign = S_ISLNK(st.st_mode) || st.st_uid != ::geteuid();
  return foreign && SharedFolder(HostDirectoryOf(hostPath));
}

// A folder as a statx of its path finds it. The birth time tells a folder from a later
// one that was given the inode number of a removed one.
struct FolderIdentity {
  uint32_t deviceMajor = 0;
  uint32_t deviceMinor = 0;
  uint64_t inode = 0;
  int64_t bornSeconds = 0;
  uint32_t bornNanos = 0;
  bool operator==(const FolderIdentity&) const = default;

  static FolderIdentity Of(const struct statx& sx) {
    return {sx.stx_dev_major, sx.stx_dev_minor, sx.stx_ino, sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
  }
};

struct FolderLook {
  FolderIdentity identity;
  bool shared = false;
  bool born = false;  // the file system keeps birth times
};

std::optional<FolderLook> LookAt(const std::string& folder) {
  struct statx sx {};
  const unsigned int wanted = STATX_TYPE | STATX_MODE | STATX_INO | STATX_BTIME;
  if (::statx(AT_FDCWD, folder.c_str(), 0, wanted, &sx) != 0 || !S_ISDIR(sx.stx_mode)) return std::nullopt;
  return FolderLook{FolderIdentity::Of(sx), SharedMode(sx.stx_mode), (sx.stx_mask & STATX_BTIME) != 0};
}

struct FolderPlace {
  std::string realPath;
  bool shared = false;
};

// Real paths of folders written to, each with the folder it was taken for.
class RealFolders {
 public:
  std::optional<std::string> Find(const std::string& folder, const FolderIdentity& identity) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = known_.find(folder);
    if (found == known_.end() || !(found->second.identity == identity)) return std::nullopt;
    return found->second.realPath;
  }
  void Keep(const std::string& folder, const FolderIdentity& identity, const std::string& realPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (known_.size() >= kKept) known_.clear();
    known_[folder] = {identity, realPath};
  }

 private:
  struct Known {
    FolderIdentity identity;
    std::string realPath;
  };
  static constexpr size_t kKept = 64;
  std::mutex mutex_;
  std::map<std::string, Known> known_;
};

// Following a folder's path to its real path reads every link on the way. The real
// path is kept while one statx of the folder's path still finds the very folder it was
// taken for: a link swapped in for the folder, or for a folder above it, leads that
// statx elsewhere. Where the file system keeps no birth times, every call looks again.
std::optional<FolderPlace> PlaceOf(const std::string& folder) {
  static RealFolders realFolders;
  auto look = LookAt(folder);
  if (!look) return std::nullopt;
  if (look->born) {
    if (auto real = realFolders.Find(folder, look->identity)) return FolderPlace{*real, look->shared};
  }
  auto real = RealPath(folder);
  if (!real) return std::nullopt;
  // Kept only when the real path still leads to the folder that was looked at.
  auto atReal = LookAt(*real);
  if (look->born && atReal && atReal->identity == look->identity) {
    realFolders.Keep(folder, look->identity, *real);
  }
  return FolderPlace{*real, look->shared};
}

// Refuses a target outside the host folder of its drive.
std::optional<CheckedTarget> WithinDrive(const WinPath& normal, std::string target, bool shared) {
  if (normal.drive != 'Z') {
    auto root = DriveRoot(normal.drive);
    auto realRoot = root ? RealRoot(*root) : std::nullopt;
    if (!realRoot || !Inside(target, *realRoot)) return std::nullopt;
  }
  return CheckedTarget{std::move(target), shared};
}

// A path that is a link, or whose folder is missing: each step looked up anew.
std::optional<CheckedTarget> ThroughLinks(const WinPath& normal, const std::string& hostPath) {
  if (Planted(hostPath)) return std::nullopt;
  struct stat st {};
  const bool present = ::lstat(hostPath.c_str(), &st) == 0;
  // A dangling link would create its target wherever it points.
  auto target = present ? RealPath(hostPath) : RealPathOfNew(hostPath);
  if (!target || (*target != hostPath && Planted(*target))) return std::nullopt;
  return WithinDrive(normal, *target, SharedFolder(HostDirectoryOf(*target)));
}

}  // namespace

bool SharedFolder(const std::string& hostFolder) {
  struct stat st {};
  return ::stat(hostFolder.c_str(), &st) == 0 && SharedMode(st.st_mode);
}

std::optional<CheckedTarget> CheckWriteTarget(std::string_view winPath) {
  auto normal = Normalise(winPath);
  struct stat entry {};
  bool present = false;
  auto hostPath = HostPathNoFollow(winPath, entry, present);
  if (!normal || !hostPath) return std::nullopt;
  if (present && S_ISLNK(entry.st_mode)) return ThroughLinks(*normal, *hostPath);
  // No link at the last part: the target is the same entry in the real folder.
  auto place = PlaceOf(HostDirectoryOf(*hostPath));
  if (!place) return ThroughLinks(*normal, *hostPath);
  if (present && place->shared && entry.st_uid != ::geteuid()) return std::nullopt;
  return WithinDrive(*normal, InFolder(place->realPath, HostBaseName(*hostPath)), place->shared);
}

std::optional<std::string> WriteTarget(std::string_view winPath) {
  auto checked = CheckWriteTarget(winPath);
  if (!checked) return std::nullopt;
  return std::move(checked->hostPath);
}

}  // namespace platform
