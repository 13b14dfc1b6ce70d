#include "platform/write_target.h"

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

// The real path of a file that may not exist yet: its nearest existing folder with
// every link followed, then the missing parts as written.
std::optional<std::string> RealPathOfNew(const std::string& hostPath) {
  std::string folder = HostDirectoryOf(hostPath);
  std::string rest = HostBaseName(hostPath);
  for (;;) {
    if (auto real = RealPath(folder)) return (*real == "/" ? "" : *real) + "/" + rest;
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

// A link, or a file of another user, in a folder that others may write: planted, maybe.
bool Planted(const std::string& hostPath) {
  struct stat st {};
  if (::lstat(hostPath.c_str(), &st) != 0) return false;
  bool foreign = S_ISLNK(st.st_mode) || st.st_uid != ::geteuid();
  return foreign && SharedFolder(HostDirectoryOf(hostPath));
}

}  // namespace

bool SharedFolder(const std::string& hostFolder) {
  struct stat st {};
  return ::stat(hostFolder.c_str(), &st) == 0 && (st.st_mode & (S_IWOTH | S_ISVTX)) != 0;
}

std::optional<std::string> WriteTarget(std::string_view winPath) {
  auto normal = Normalise(winPath);
  auto hostPath = HostPath(winPath);
  if (!normal || !hostPath || Planted(*hostPath)) return std::nullopt;
  struct stat st {};
  const bool present = ::lstat(hostPath->c_str(), &st) == 0;
  // A dangling link would create its target wherever it points.
  auto target = present ? RealPath(*hostPath) : RealPathOfNew(*hostPath);
  if (!target || (*target != *hostPath && Planted(*target))) return std::nullopt;
  if (normal->drive == 'Z') return target;
  auto root = DriveRoot(normal->drive);
  auto realRoot = root ? RealRoot(*root) : std::nullopt;
  if (!realRoot || !Inside(*target, *realRoot)) return std::nullopt;
  return target;
}

}  // namespace platform
