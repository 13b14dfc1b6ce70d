// The library's operations keep the suite's convention: they never throw and return
// what their callers expect even when a step fails. A write that did not happen is
// also recorded here, per thread, so that a caller able to report it (zeldb's exit
// status, `tarnwick add`) can say so.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Forgets what this thread recorded; a caller clears before the operation it checks.
void ClearWriteFailure();
// Records that a write did not happen and why, as a sentence for the user. The first
// record since the last clear is kept: later ones are usually its consequences.
void ReportWriteFailure(std::string why);
// The first failure recorded on this thread since the last clear.
std::optional<std::string> WriteFailure();

}  // namespace platform
