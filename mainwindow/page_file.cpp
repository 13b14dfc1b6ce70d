/*
 * Moves staged page content over page files, compares a staged page with the stored one, and
 * clears staged files left by processes that are gone. PlaceEmptyPage stages a file without
 * content and hands it to PlacePage, so full and empty pages take the same last step. The cleanup
 * relies on the process id in a staged file's name: LeftoverOwner extracts it and DeadScanLeftover
 * decides on it. Nothing is kept in memory between calls.
 */
#include "mainwindow/page_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/fault_injection.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/resolve.h"
#include "platform/winpath.h"

namespace Window {

namespace {

bool AllDigits(std::string_view text) {
  // At most 18 digits always fit an int64_t, so the std::stoll in LeftoverOwner cannot overflow
  // and throw.
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id in ".Web<i>.html.part.<pid>.<n>" or ".Web<i>.html.page.<pid>.<n>".
std::optional<int64_t> LeftoverOwner(std::string_view name) {
  if (name.size() < 4 || !platform::EqualsIgnoringCase(name.substr(0, 4), ".Web")) return std::nullopt;
  name.remove_prefix(4);
  size_t html = name.find('.');
  if (html == std::string_view::npos || !AllDigits(name.substr(0, html))) return std::nullopt;
  name.remove_prefix(html);
  // 11 is ".html." plus "part." or "page.", so the cuts below stay inside the name.
  // ".Web12.html.part.4711.3" is down to ".html.part.4711.3" here, then "4711.3", and yields 4711.
  if (name.size() < 11 || !platform::EqualsIgnoringCase(name.substr(0, 6), ".html.")) return std::nullopt;
  name.remove_prefix(6);
  if (name.substr(0, 5) != "part." && name.substr(0, 5) != "page.") return std::nullopt;
  name.remove_prefix(5);
  size_t dot = name.find('.');
  if (dot == std::string_view::npos || !AllDigits(name.substr(0, dot)) || !AllDigits(name.substr(dot + 1))) {
    return std::nullopt;
  }
  return std::stoll(std::string(name.substr(0, dot)));
}

// The path of folder's entry `name` when it is a file a dead scan left there.
std::optional<std::string> DeadScanLeftover(std::string_view name, const std::string& folder) {
  std::optional<int64_t> owner = LeftoverOwner(name);
  // This process's own files are spared too. A process id that has been reused by a live process
  // keeps the leftover for a later scan.
  if (!owner || *owner == ::getpid() || platform::ProcessAlive(*owner)) return std::nullopt;
  std::string path = folder + "/" + std::string(name);
  // Links are not followed, so a symbolic link with a matching name fails the regular-file test
  // whatever it points to.
  auto seen = platform::StatHost(path, /*followLinks=*/false);
  if (!seen || !S_ISREG(seen->mode) || seen->owner != ::geteuid()) return std::nullopt;
  return path;
}

}  // namespace

int64_t PageLength(const std::string& winPath) {
  std::optional<platform::FileInfo> info = platform::StatFile(winPath);
  return info ? info->size : -1;
}

bool PlacePage(platform::StagedFile& page) {
  platform::CrashPoint("page.before-rename");
  if (!page.Place()) return false;
  platform::CrashPoint("page.after-rename");
  return true;
}

bool SameContent(platform::StagedFile& page, int64_t bytes, const std::string& hostPath) {
  std::optional<platform::FileInfo> info = platform::StatHost(hostPath);
  // Different lengths settle the answer without reading either file.
  if (!info || info->size != bytes) return false;
  platform::File stored = platform::File::OpenHost(hostPath, platform::OpenMode::kRead, false);
  constexpr size_t kBlock = 64 * 1024;
  std::string blockA(kBlock, '\0');
  std::string blockB(kBlock, '\0');
  for (int64_t position = 0;; position += kBlock) {
    int64_t readA = page.ReadSome(position, blockA.data(), kBlock);
    int64_t readB = stored.ok() ? stored.ReadSome(position, blockB.data(), kBlock) : -1;
    // A stored file that did not open gives -1 here and so counts as different.
    if (readA < 0 || readA != readB) return false;
    // Both ended together with every block equal. For 70000 bytes the blocks at 0 and 65536 are
    // compared, and the read at 131072 gives 0.
    if (readA == 0) return true;
    if (blockA.compare(0, readA, blockB, 0, readB) != 0) return false;
  }
}

bool PlaceEmptyPage(const std::string& pageHostPath) {
  platform::StagedFile empty = platform::StagedFile::For(pageHostPath, "page");
  if (!empty.ok()) return false;
  empty.Rest();
  platform::CrashPoint("page.empty-created");
  return PlacePage(empty);
}

void RemoveDeadPageLeftovers(const std::string& folderWinPath) {
  auto folder = platform::HostPath(folderWinPath);
  if (!folder) return;
  // Read by name alone: the folder holds every page, and only hidden names can be leftovers.
  DIR* dir = ::opendir(folder->c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (auto leftover = DeadScanLeftover(entry->d_name, *folder)) platform::RemoveHost(*leftover);
  }
  ::closedir(dir);
}

}  // namespace Window
