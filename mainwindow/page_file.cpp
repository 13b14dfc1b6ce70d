#include "mainwindow/page_file.h"

#include "platform/fault_injection.h"
#include "platform/files.h"

namespace Window {

int64_t PageLength(const std::string& winPath) {
  std::optional<platform::FileInfo> info = platform::StatFile(winPath);
  return info ? info->size : -1;
}

bool PlacePage(const std::string& temporaryHostPath, const std::string& pageHostPath) {
  platform::CrashPoint("page.before-rename");
  if (platform::RenameHost(temporaryHostPath, pageHostPath)) {
    platform::CrashPoint("page.after-rename");
    return true;
  }
  platform::RemoveHost(temporaryHostPath);
  return false;
}

bool SameContent(const std::string& hostPathA, const std::string& hostPathB) {
  std::optional<platform::FileInfo> a = platform::StatHost(hostPathA);
  std::optional<platform::FileInfo> b = platform::StatHost(hostPathB);
  if (!a || !b || a->size != b->size) return false;
  platform::File fileA = platform::File::OpenHost(hostPathA, platform::OpenMode::kRead, false);
  platform::File fileB = platform::File::OpenHost(hostPathB, platform::OpenMode::kRead, false);
  constexpr size_t kBlock = 64 * 1024;
  std::string blockA(kBlock, '\0');
  std::string blockB(kBlock, '\0');
  for (int64_t position = 0;; position += kBlock) {
    int64_t readA = fileA.ok() ? fileA.ReadSome(position, blockA.data(), kBlock) : -1;
    int64_t readB = fileB.ok() ? fileB.ReadSome(position, blockB.data(), kBlock) : -1;
    if (readA < 0 || readA != readB) return false;
    if (readA == 0) return true;
    if (blockA.compare(0, readA, blockB, 0, readB) != 0) return false;
  }
}

bool PlaceEmptyPage(const std::string& pageHostPath) {
  std::string temporary = platform::HiddenSiblingPath(pageHostPath, "page");
  platform::File empty = platform::File::OpenHost(temporary, platform::OpenMode::kCreateNew, false);
  if (!empty.ok()) return false;
  empty.Close();
  platform::CrashPoint("page.empty-created");
  return PlacePage(temporary, pageHostPath);
}

}  // namespace Window
