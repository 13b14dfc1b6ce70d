/*
 * Remembers the path a project's databank name led to and gives it out again while the locators
 * behind it keep their stamps. Keep stores a path as checked, RecallUnchecked returns it while
 * that check may be reused, and Recall compares the stamps and renews the check. One mutex guards
 * the map in all three.
 */
#include "project/databank_paths.h"

#include "databank/data.h"
#include "platform/stat_reuse.h"
#include "project/lookup_reuse.h"

namespace Org::detail {

platform::FileStamp CurrentStamp(const std::string& databank) {
  const std::string path = Data::ResolveDatabankPath(databank);
  auto info = path.empty() ? std::nullopt : platform::RecentStatFile(path);
  return info ? platform::FileStamp::Of(*info) : platform::FileStamp{};
}

// Only the map moves; the mutex stays with its object. The lock covers this side alone, so no
// other thread may be using fresh.
DatabankPaths& DatabankPaths::operator=(DatabankPaths&& fresh) noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  kept_ = std::move(fresh.kept_);
  return *this;
}

std::optional<std::string> DatabankPaths::RecallUnchecked(const std::string& project,
                                                          const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = kept_.find({project, name});
  if (found == kept_.end() || !found->second.checked || !MayReuseCheck(found->second.checkedAt)) {
    return std::nullopt;
  }
  return found->second.path;
}

std::optional<std::string> DatabankPaths::Recall(const std::string& project, const std::string& name,
                                                 const platform::FileStamp& machineLocator,
                                                 double checkedAt) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = kept_.find({project, name});
  if (found == kept_.end()) return std::nullopt;
  const Source& source = found->second.source;
  if (!(source.machineLocator == machineLocator) ||
      !(source.projectLocatorStamp == CurrentStamp(source.projectLocator))) {
    kept_.erase(found);
    return std::nullopt;
  }
  // This is the time the machine locator's stamp was taken, not the time of this call, so the
  // check is not made to look newer than it is.
  found->second.checkedAt = checkedAt;
  found->second.checked = true;
  return found->second.path;
}

void DatabankPaths::Keep(const std::string& project, const std::string& name, Source source, std::string path,
                         double checkedAt) {
  std::lock_guard<std::mutex> lock(mutex_);
  kept_.insert_or_assign({project, name}, Kept{std::move(source), std::move(path), checkedAt, true});
}

void DatabankPaths::ForgetChecks() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The paths stay: a Recall that finds the stamps unchanged makes them reusable again.
  for (auto& [key, kept] : kept_) kept.checked = false;
}

}  // namespace Org::detail
