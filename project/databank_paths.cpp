#include "project/databank_paths.h"

#include "databank/data.h"
#include "platform/stat_reuse.h"

namespace Org::detail {

platform::FileStamp CurrentStamp(const std::string& databank) {
  const std::string path = Data::ResolveDatabankPath(databank);
  auto info = path.empty() ? std::nullopt : platform::RecentStatFile(path);
  return info ? platform::FileStamp::Of(*info) : platform::FileStamp{};
}

DatabankPaths& DatabankPaths::operator=(DatabankPaths&& fresh) noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  kept_ = std::move(fresh.kept_);
  return *this;
}

std::optional<std::string> DatabankPaths::Recall(const std::string& project, const std::string& name,
                                                 const platform::FileStamp& machineLocator) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = kept_.find({project, name});
  if (found == kept_.end()) return std::nullopt;
  const Source& source = found->second.source;
  if (!(source.machineLocator == machineLocator) ||
      !(source.projectLocatorStamp == CurrentStamp(source.projectLocator))) {
    kept_.erase(found);
    return std::nullopt;
  }
  return found->second.path;
}

void DatabankPaths::Keep(const std::string& project, const std::string& name, Source source,
                         std::string path) {
  std::lock_guard<std::mutex> lock(mutex_);
  kept_.insert_or_assign({project, name}, Kept{std::move(source), std::move(path)});
}

}  // namespace Org::detail
