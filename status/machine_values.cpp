// The two machine-wide values of the STATUS databank that belong to no application:
// the local ID and the pulse.
#include "status/machine_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "databank/data.h"
#include "status/state.h"
#include "status/status.h"

namespace STATUS {

using detail::LocatedStatusPath;
using detail::state;
using detail::StatusLog;

namespace detail {

double LeadingNumber(const std::string& text) {
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
  };
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool whole = digits();
  bool fraction = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    fraction = digits();
  }
  if (!whole && !fraction) return 0;
  size_t mantissaEnd = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) i = mantissaEnd;
  }
  double value = std::strtod(text.substr(start, i - start).c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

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
  double pulse = detail::LeadingNumber(Data::Query(databank, "Pulse"));
  if (pulse == 0) {
    Data::Set(databank, "Pulse", "1000");
    pulse = 1000;
  }
  StatusLog("Retrieved ZEL Pulse as [" + detail::PulseText(pulse) + "]");
  return detail::NearestWhole(pulse);
}

}  // namespace STATUS
