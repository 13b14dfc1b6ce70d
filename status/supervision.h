// Supervision internals shared with the size check of the STATUS databank.
#pragma once

#include <cstdint>
#include <string>

namespace STATUS::detail {

// EnsureRunning, telling whether the application came up: false when it is not
// installed or did not register as running within the start bound.
bool EnsureRunningWithinBound(const std::string& app, int32_t windowMode);

// The running entry of app as the STATUS databank holds it now: the cached answer
// is dropped first, since another program may have changed it in place within the
// second of the cached stamp.
bool IsRunningAfresh(const std::string& app);

// False only when the host shows that no process runs the program registered for
// app, so that a running entry left behind by a program that died is not trusted;
// true when that cannot be known.
bool RegisteredProgramMayRun(const std::string& app);

}  // namespace STATUS::detail
