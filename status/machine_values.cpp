// The two machine-wide values of the STATUS databank that belong to no application:
// the local ID and the pulse.
#include "status/machine_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "databank/data.h"
#include "platform/leading_number.h"
#include "status/state.h"
#include "status/status.h"

namespace STATUS {

using detail::LocatedStatusPath;
using detail::state;
using detail::StatusLog;

namespace detail {

std::string PulseText(double pulse) {
  char digits[40];
  std::snprintf(digits, sizeof digits, "%.15g", pulse);
  std::string text = digits;
  // Numbers in log lines carry no leading zero: ".5", as the fraction of a second.
  size_t zero = text[0] == '-' ? 1 : 0;
  if (text.compare(zero, 2, "0.") == 0) text.erase(zero, 1);
  return (pulse >= 0 ? " " : "") + text;
}

int32_t NearestWhole(double value) {
  constexpr double kLowest = std::numeric_limits<int32_t>::min();
  constexpr double kHighest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(std::nearbyint(value), kLowest, kHighest));
}

}  // namespace detail

std::string RetrieveLocalId() {
  detail::State& s = state();
  if (s.localIdCacheOn && !s.localId.empty()) return s.localId;
  s.localId = Data::Query(LocatedStatusPath(), "Local ID");
  StatusLog("Retrieved local ID as [" + s.localId + "]");
  return s.localId;
}

int32_t RetrievePulse() {
  const std::string& databank = LocatedStatusPath();
  double pulse = platform::ReadLeadingNumber(Data::Query(databank, "Pulse")).value;
  // The default replaces every pulse that comes out as 0, a fraction such as 0.4 too.
  if (detail::NearestWhole(pulse) == 0) {
    Data::Set(databank, "Pulse", "1000");
    pulse = 1000;
  }
  StatusLog("Retrieved ZEL Pulse as [" + detail::PulseText(pulse) + "]");
  return detail::NearestWhole(pulse);
}

}  // namespace STATUS
