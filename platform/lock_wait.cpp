/*
 * Repeats an attempt until it succeeds or its time is up, taking both clock and sleep from host(),
 * so an installed host controls the waiting. TryUntil only reports the outcome: a caller that
 * wants a timed-out wait counted calls NoteLockWaitTimedOut itself. The count is kept per thread.
 */
#include "platform/lock_wait.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/host.h"

namespace platform {

namespace {

// More than the swap file's 7 seconds of grace, as "little over 7 seconds" has it.
constexpr double kDefaultBoundSeconds = 7.1;
constexpr int kFirstPauseMilliseconds = 1;
constexpr int kLongestPauseMilliseconds = 20;

thread_local int64_t timedOut = 0;

}  // namespace

double LockWaitSeconds() {
  std::string text = host().Var("ZEL_LOCK_TIMEOUT").value_or("");
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // The whole text must be the number: "5s" falls back to the default, and so does "1e3", since
  // the fixed format reads no exponent.
  bool usable = !text.empty() && error == std::errc() && stop == end && std::isfinite(value) && value > 0;
  return usable ? value : kDefaultBoundSeconds;
}

std::string LockWaitText() {
  char text[32];
  std::snprintf(text, sizeof text, "%g", LockWaitSeconds());
  return text;
}

bool TryUntil(const std::function<bool()>& attempt, double bound) {
  const Host& clock = host();
  const double started = clock.ElapsedSeconds();
  int pause = kFirstPauseMilliseconds;
  for (;;) {
    // Tried before the clock is checked, so even a bound of 0 gets one attempt.
    if (attempt()) return true;
    if (clock.ElapsedSeconds() - started > bound) return false;
    clock.SleepMilliseconds(pause);
    // The pauses run 1, 2, 4, 8, 16, then 20 ms each.
    pause = std::min(pause * 2, kLongestPauseMilliseconds);
  }
}

int64_t LockWaitsTimedOut() { return timedOut; }

void NoteLockWaitTimedOut() { ++timedOut; }

}  // namespace platform
