// Which failed fetches are worth another try, and how long to wait before it.
#pragma once

#include <chrono>
#include <optional>

#include "mainwindow/transfer/failure_reason.h"
#include "mainwindow/transfer/fetch_options.h"

namespace transfer {

// A refused, reset or timed out connection, or a status that says "not now" (408,
// 429, 500, 502, 503, 504). Any other client error stays an error however often it
// is asked.
bool IsTransient(const FailureFacts& facts);

// 429 and 503: the server is overloaded, and its host is asked more gently from now on.
bool AsksToSlowDown(long httpStatus);

// The wait before retry number retry (1 for the first): the server's Retry-After up
// to options.maxRetryAfter when it sent one, else options.firstBackoff doubled with
// each retry, up to options.maxBackoff.
std::chrono::milliseconds RetryDelay(int retry, std::optional<std::chrono::seconds> retryAfter,
                                     const FetchOptions& options);

}  // namespace transfer
