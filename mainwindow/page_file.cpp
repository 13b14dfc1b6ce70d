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

bool PlaceEmptyPage(const std::string& pageHostPath) {
  std::string temporary = platform::HiddenSiblingPath(pageHostPath, "page");
  platform::File empty = platform::File::OpenHost(temporary, platform::OpenMode::kCreateNew, false);
  if (!empty.ok()) return false;
  empty.Close();
  platform::CrashPoint("page.empty-created");
  return PlacePage(temporary, pageHostPath);
}

}  // namespace Window
