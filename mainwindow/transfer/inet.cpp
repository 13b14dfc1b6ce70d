/*
 * Turns a fetcher that is polled into a blocking call during which the caller's events still run.
 * A request gets an id in StartFetch, Keep parks finished results in ended_ under that id, and
 * WaitFor takes out the one it waits for. Prefetch notes the ids of requests started ahead in
 * prefetched_, where OpenURL looks before starting its own; Cancel and the destructor remove the
 * bodies left in ended_.
 */
#include "mainwindow/transfer/inet.h"

namespace transfer {

namespace {

// Short enough that the window answers without a noticeable lag, long enough not to
// spin a core while a page downloads.
constexpr int kPollMillis = 10;

}  // namespace

Inet::Inet(FetchOptions options, LetEventsRun letEventsRun)
    : fetcher_(std::move(options)), letEventsRun_(std::move(letEventsRun)) {}

void Inet::Cancel() {
  fetcher_.CancelAll();
  prefetched_.clear();
  DiscardUnclaimed();
}

FetchResult Inet::OpenURL(const std::string& destinationHostPath) {
  if (executing_) {
    FetchResult busy;
    busy.reason = "still executing";
    return busy;
  }
  executing_ = true;
  Request request{url_, destinationHostPath};
  auto prefetched = prefetched_.find(request);
  FetchId id = 0;
  if (prefetched != prefetched_.end()) {
    id = prefetched->second;
    // Taken out of the map because WaitFor hands a result over once; a later OpenURL of the same
    // request must start a new fetch, or it would wait for an id that does not end again.
    prefetched_.erase(prefetched);
  } else {
    id = StartFetch(request);
  }
  FetchResult result = WaitFor(id);
  executing_ = false;
  return result;
}

void Inet::Prefetch(const std::string& url, const std::string& destinationHostPath) {
  Request request{url, destinationHostPath};
  if (prefetched_.count(request) == 0) prefetched_[request] = StartFetch(request);
}

FetchId Inet::StartFetch(const Request& request) {
  FetchId id = nextId_++;
  fetcher_.Start(id, request.first, request.second);
  return id;
}

FetchResult Inet::WaitFor(FetchId id) {
  for (;;) {
    Keep(fetcher_.Poll(kPollMillis));
    auto found = ended_.find(id);
    if (found != ended_.end()) {
      FetchResult result = std::move(found->second);
      ended_.erase(found);
      return result;
    }
    if (letEventsRun_) letEventsRun_();
  }
}

// Removes the body files of prefetched pages that no OpenURL took over.
void Inet::DiscardUnclaimed() {
  for (const auto& [id, result] : ended_) {
    if (result.ok) platform::RemoveHost(result.bodyPath);
  }
  ended_.clear();
}

void Inet::Keep(std::vector<FetchResult> results) {
  for (FetchResult& result : results) ended_[result.id] = std::move(result);
}

}  // namespace transfer
