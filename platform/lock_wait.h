// Bounded waits for other processes. A process that stops or hangs while it holds a
// lock or a swap name must not hold up every other writer for good: each wait ends
// at a bound modelled on the swap file's grace period, and the waiter gives up its
// step without writing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The bound of one wait, in seconds: ZEL_LOCK_TIMEOUT when it is a number above 0,
// otherwise a little over 7 seconds.
double LockWaitSeconds();
// The bound as a message shows it: "7.1".
std::string LockWaitText();

// Tries attempt() until it succeeds or bound seconds have passed, sleeping through the
// host between tries (briefly at first, so a lock that is let go soon is taken soon).
// Whether an attempt succeeded.
bool TryUntil(const std::function<bool()>& attempt, double bound);

// Waits of this thread that reached their bound; a caller compares the count before
// and after a step to learn whether the step gave up waiting.
int64_t LockWaitsTimedOut();
void NoteLockWaitTimedOut();

}  // namespace platform
