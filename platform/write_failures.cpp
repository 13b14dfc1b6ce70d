/*
 * Holds one optional message per thread, so no lock is needed; reading it leaves it in place.
 */
#include "platform/write_failures.h"

#include <utility>

namespace platform {

namespace {
thread_local std::optional<std::string> firstFailure;
}  // namespace

void ClearWriteFailure() { firstFailure.reset(); }

void ReportWriteFailure(std::string why) {
  if (!firstFailure) firstFailure = std::move(why);
}

std::optional<std::string> WriteFailure() { return firstFailure; }

}  // namespace platform
