// A scan asks for the same few databank paths, and for the machine's local ID, for each
// of thousands of entries. Each answer rests on files that only a rare change by
// another program alters (the locators, STATUS), yet checking it costs a stat of each.
// Inside a LookupReuse scope, on its thread, an answer checked less than the scope's
// maximum age ago is given again unchecked: another program's change is seen at most
// that late. A locator change made through this module ends the reuse at once. With
// the IO log or the STATUS log on, or the cache off, every lookup is made, and logged,
// as before.
#pragma once

#include <optional>
#include <string>

namespace Org {

class LookupReuse {
 public:
  explicit LookupReuse(double maxAgeSeconds);
  ~LookupReuse();
  LookupReuse(const LookupReuse&) = delete;
  LookupReuse& operator=(const LookupReuse&) = delete;

 private:
  friend std::string LocalIdForAddresses();
  friend bool MayReuseCheck(double checkedAt);

  const double maxAgeSeconds_;
  LookupReuse* const outer_;
  std::optional<std::string> localId_;
  double localIdReadAt_ = 0;
};

// The machine's local ID, as STATUS::RetrieveLocalId gives it.
std::string LocalIdForAddresses();

// Whether an answer last checked at checkedAt (on the elapsed clock) may be given
// again without a check on this thread now.
bool MayReuseCheck(double checkedAt);

}  // namespace Org
