// The databank paths the project locators name, each kept with the stamps of the
// machine locator and the project locator it was read from. A scan asks for the same
// few paths several times per entry; while both locators stand as they were read, the
// path read then is the answer, and neither key is looked up again. A locator changed
// by any program retires the path: it is read again through the locators. Inside a
// LookupReuse scope a path checked against the locators just before is given unchecked.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/files.h"

namespace Org::detail {

// The stamp of a databank as a query sees it; invalid when it is missing.
platform::FileStamp CurrentStamp(const std::string& databank);

class DatabankPaths {
 public:
  DatabankPaths() = default;
  // Module state is reset by assigning a fresh one.
  DatabankPaths& operator=(DatabankPaths&& fresh) noexcept;

  struct Source {
    platform::FileStamp machineLocator;
    std::string projectLocator;
    platform::FileStamp projectLocatorStamp;
  };

  // The path kept for the project's databank name when it may be given again without
  // a check (MayReuseCheck).
  std::optional<std::string> RecallUnchecked(const std::string& project, const std::string& name);
  // The path kept for the project's databank name when the machine locator has the
  // stamp given and the project locator its stamp of then; checkedAt is when the
  // machine locator's stamp was taken.
  std::optional<std::string> Recall(const std::string& project, const std::string& name,
                                    const platform::FileStamp& machineLocator, double checkedAt);
  void Keep(const std::string& project, const std::string& name, Source source, std::string path,
            double checkedAt);
  // A locator changed through this module: every kept path is checked before it is
  // given again.
  void ForgetChecks();

 private:
  struct Kept {
    Source source;
    std::string path;
    double checkedAt = 0;
    bool checked = false;  // since the last ForgetChecks
  };
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Kept> kept_;
};

}  // namespace Org::detail
