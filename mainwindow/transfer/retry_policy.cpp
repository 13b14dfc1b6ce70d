/*
 * Judges failed fetches and works out the wait before the next try. IsTransient looks at the HTTP
 * status first, then at the failures that rule out a retry, and at libcurl's code last.
 */
#include "mainwindow/transfer/retry_policy.h"

#include <algorithm>
#include <cerrno>

namespace transfer {

namespace {

bool IsTransientStatus(long status) {
  return status == 408 || status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

}  // namespace

bool IsTransient(const FailureFacts& facts) {
  if (facts.httpError) return IsTransientStatus(facts.httpStatus);
  if (facts.headersTooLarge || facts.bodyTooLarge || facts.bodyWriteFailed || facts.redirectWithoutLocation ||
      facts.conflictingLength) {
    return false;
  }
  switch (facts.code) {
    case CURLE_HTTP_RETURNED_ERROR:
      return IsTransientStatus(facts.httpStatus);
    case CURLE_COULDNT_CONNECT:
      // libcurl reports this code for other connect failures too, such as an unreachable network,
      // so the system's error number decides.
      return facts.osErrno == ECONNREFUSED;
    case CURLE_OPERATION_TIMEDOUT:
      return true;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return facts.osErrno == ECONNRESET;
    default:
      return false;
  }
}

bool AsksToSlowDown(long httpStatus) { return httpStatus == 429 || httpStatus == 503; }

std::chrono::milliseconds RetryDelay(int retry, std::optional<std::chrono::seconds> retryAfter,
                                     const FetchOptions& options) {
  if (retryAfter) {
    return std::min<std::chrono::milliseconds>(*retryAfter, options.maxRetryAfter);
  }
  std::chrono::milliseconds delay = options.firstBackoff;
  // Doubling stops at the cap, so a large retry number cannot overflow: from 1000 ms, retry 3
  // doubles twice to 4000.
  for (int doubled = 1; doubled < retry && delay < options.maxBackoff; ++doubled) delay *= 2;
  return std::min(delay, options.maxBackoff);
}

}  // namespace transfer
