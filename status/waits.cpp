/*
 * Turns environment text into the wait bounds, each setting falling back to its default on its
 * own, and words what a user sees when a bound is reached.
 */
#include "status/waits.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "logfiles/file.h"
#include "platform/host.h"

namespace STATUS::detail {

namespace {

double SecondsSetting(const char* name, double fallback, bool zeroAllowed) {
  std::string text = platform::host().Var(name).value_or("");
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // A successful from_chars may have read only a leading part, and it accepts "inf" and "nan",
  // hence the checks on stop and isfinite. "5s" stops at the s and "1e3" at the e, as the fixed
  // format takes no exponent.
  bool usable = !text.empty() && error == std::errc() && stop == end && std::isfinite(value) &&
                (value > 0 || (zeroAllowed && value == 0));
  return usable ? value : fallback;
}

}  // namespace

WaitSettings ReadWaitSettings() {
  WaitSettings defaults;
  return {
      SecondsSetting("ZEL_START_TIMEOUT", defaults.startTimeout, true),
      SecondsSetting("ZEL_REPAIR_TIMEOUT", defaults.repairTimeout, true),
      SecondsSetting("ZEL_POLL_INTERVAL", defaults.pollInterval, false),
  };
}

void ReportGivingUp(const std::string& message) {
  std::cerr << "ZEL STATUS subsystem: " << message << std::endl;
  File::WriteLog("STATUS.log", message);
}

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

}  // namespace STATUS::detail
