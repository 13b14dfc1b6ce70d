/*
 * Checks which failures count as transient and how long the waits before retries are. Status and
 * Code build the two kinds of failure, one with an HTTP status and one with a libcurl code plus
 * system error number, leaving the other facts at their defaults. The delay test runs on default
 * FetchOptions, so changing those defaults can change the expected numbers.
 */
#include "mainwindow/transfer/retry_policy.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace transfer {
namespace {

FailureFacts Status(long status) {
  FailureFacts facts;
  facts.httpError = true;
  facts.httpStatus = status;
  return facts;
}

FailureFacts Code(CURLcode code, long osErrno = 0) {
  FailureFacts facts;
  facts.code = code;
  facts.osErrno = osErrno;
  return facts;
}

TEST(RetryPolicyTest, OnlyFailuresThatMayPassAreTransient) {
  // A 503 alone would be transient. With httpError off, the size flag is what decides, and it must
  // win over the status.
  FailureFacts tooLarge = Status(503);
  tooLarge.httpError = false;
  tooLarge.headersTooLarge = true;
  const std::pair<const char*, FailureFacts> transient[] = {
      {"408", Status(408)},
      {"429", Status(429)},
      {"500", Status(500)},
      {"502", Status(502)},
      {"503", Status(503)},
      {"504", Status(504)},
      {"refused", Code(CURLE_COULDNT_CONNECT, ECONNREFUSED)},
      {"timed out", Code(CURLE_OPERATION_TIMEDOUT)},
      {"reset while receiving", Code(CURLE_RECV_ERROR, ECONNRESET)},
      {"reset while sending", Code(CURLE_SEND_ERROR, ECONNRESET)},
  };
  // The same libcurl code can land in either table: a connect failure is transient with
  // ECONNREFUSED and lasting with ENETUNREACH.
  const std::pair<const char*, FailureFacts> lasting[] = {
      {"400", Status(400)},
      {"401", Status(401)},
      {"403", Status(403)},
      {"404", Status(404)},
      {"410", Status(410)},
      {"501", Status(501)},
      {"505", Status(505)},
      {"unknown host", Code(CURLE_COULDNT_RESOLVE_HOST)},
      {"unreachable network", Code(CURLE_COULDNT_CONNECT, ENETUNREACH)},
      {"too many redirects", Code(CURLE_TOO_MANY_REDIRECTS)},
      {"not HTTP", Code(CURLE_WEIRD_SERVER_REPLY)},
      {"certificate", Code(CURLE_PEER_FAILED_VERIFICATION)},
      {"headers too large", tooLarge},
  };
  for (const auto& [what, facts] : transient) EXPECT_TRUE(IsTransient(facts)) << what;
  for (const auto& [what, facts] : lasting) EXPECT_FALSE(IsTransient(facts)) << what;
}

struct DelayCase {
  int retry;
  std::optional<int> retryAfter;
  int millis;
};

TEST(RetryPolicyTest, BackoffGrowsAndRetryAfterIsBounded) {
  FetchOptions options;
  // From 1000 ms, retry 5 has doubled four times to 16000; retry 6 would reach 32000 and is cut to
  // 30000. A Retry-After of 0 is a real answer and gives no wait, while 121 is cut to 120 seconds.
  const DelayCase cases[] = {
      {1, {}, 1000}, {2, {}, 2000},  {3, {}, 4000},    {5, {}, 16000},   {6, {}, 30000},     {60, {}, 30000},
      {1, 0, 0},     {3, 10, 10000}, {1, 120, 120000}, {1, 121, 120000}, {1, 86400, 120000},
  };
  for (const DelayCase& c : cases) {
    SCOPED_TRACE("retry " + std::to_string(c.retry) + ", Retry-After " +
                 (c.retryAfter ? std::to_string(*c.retryAfter) : "none"));
    std::optional<std::chrono::seconds> retryAfter;
    if (c.retryAfter) retryAfter = std::chrono::seconds(*c.retryAfter);
    EXPECT_EQ(RetryDelay(c.retry, retryAfter, options).count(), c.millis);
  }
}

}  // namespace
}  // namespace transfer
