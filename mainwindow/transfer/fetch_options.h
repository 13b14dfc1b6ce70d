// The bounds every fetch runs under. Defaults suit a scan of real web servers; tests
// shorten the time-outs.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace transfer {

struct FetchOptions {
  // Fetches under way at once; 1 runs them strictly one after another.
  int jobs = 8;
  // Fetches under way at once to one host (and port).
  int perHost = 8;
  // Time to set up the connection, TLS handshake included.
  std::chrono::milliseconds connectTimeout{15000};
  // A fetch whose body arrives slower than lowSpeedBytes a second for this long ends
  // as timed out. The wait for the response headers counts as no speed at all, so
  // this also ends servers that never answer or never finish their headers.
  std::chrono::seconds stallTimeout{30};
  int64_t lowSpeedBytes = 100;
  // The whole fetch, redirects included, ends as timed out after this long, so a
  // server that drips its body or headers just fast enough to pass the stall bound
  // cannot hold a scan for ever.
  std::chrono::seconds transferTimeout{600};
  int maxRedirects = 10;
  // A longer body ends the fetch as a failure, so an endless body cannot fill the disk.
  int64_t maxBodyBytes = int64_t{1} << 30;
  // Flush the body to the disk before it is reported, so a rename into place after a
  // crash of the machine still names a whole page. Off by default: a flush per page
  // cost a scan several times its transfers, and a page that a crash of the machine
  // leaves empty is fetched again by the next scan.
  bool syncBody = false;
  std::string userAgent = "Tarnwick page indexer";
  // Further tries of a fetch that failed for a reason that may pass (see
  // retry_policy.h); 0 gives up at the first failure.
  int retries = 0;
  // The wait before the first retry, doubled for each further one up to maxBackoff.
  std::chrono::milliseconds firstBackoff{1000};
  std::chrono::milliseconds maxBackoff{30000};
  // A server's Retry-After is honoured up to this long: a scan must not stall for
  // hours on one page.
  std::chrono::seconds maxRetryAfter{120};
  // The least time between the starts of two requests to one host.
  std::chrono::milliseconds wait{0};
  // A host that answered 429 or 503 gets one request at a time, at least this far
  // apart (or wait, when longer), for the rest of the fetcher's life.
  std::chrono::milliseconds slowedWait{1000};
  // The transfers, and the writing of their bodies, run on a thread of their own,
  // beside the caller's bookkeeping: worth it where another processor is free.
  bool ownThread = false;
};

}  // namespace transfer
