#include "mainwindow/transfer/fetcher.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "mainwindow/transfer/curl_start.h"
#include "mainwindow/transfer/retry_policy.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/staged_file.h"

namespace transfer {

namespace {

// Fresh starts of one fetch whose connection attempt was dropped; a server that keeps
// dropping them is left to the connect time-out.
constexpr int kMostRestarts = 3;
// Files the process holds open beside the transfers: databanks, the index, libraries.
constexpr int64_t kOtherOpenFiles = 64;

double Seconds(std::chrono::milliseconds duration) { return duration.count() / 1000.0; }

FetchResult FailedFetch(FetchId id, std::string reason) {
  FetchResult result;
  result.id = id;
  result.reason = std::move(reason);
  return result;
}

}  // namespace

Fetcher::Fetcher(FetchOptions options) : options_(std::move(options)), handles_(options_) {
  options_.jobs = std::max(options_.jobs, 1);
  options_.perHost = std::max(options_.perHost, 1);
  // Each transfer under way holds a connection and its body's file, and bodies that
  // wait for their turn hold some more. Where the host allows fewer files, fewer
  // transfers run at once: one short of a file would fail.
  const int64_t others = platform::StagedFile::kMostOpenUnnamed + kOtherOpenFiles;
  const int64_t limit = platform::EnsureOpenFiles(2 * int64_t{options_.jobs} + others);
  options_.jobs = static_cast<int>(std::clamp<int64_t>((limit - others) / 2, 1, options_.jobs));
  options_.perHost = std::min(options_.perHost, options_.jobs);
  StartCurl();
  multi_ = curl_multi_init();
  if (multi_) {
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(options_.jobs));
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(options_.perHost));
  }
}

Fetcher::~Fetcher() {
  CancelAll();
  if (multi_) curl_multi_cleanup(multi_);
}

void Fetcher::Start(FetchId id, const std::string& url, const std::string& destinationHostPath,
                    const Validators& conditions) {
  queue_.push_back({id, url, destinationHostPath, servers_.Of(url), conditions});
}

std::vector<FetchResult> Fetcher::Poll(int waitMillis) {
  Perform();
  if (ended_.empty() && !(running_.empty() && queue_.empty()) && waitMillis > 0) {
    curl_multi_poll(multi_, nullptr, 0, MillisUntilDue(waitMillis), nullptr);
    Perform();
  }
  return std::exchange(ended_, {});
}

void Fetcher::Cancel(FetchId id) {
  auto queued = std::find_if(queue_.begin(), queue_.end(), [id](const Queued& q) { return q.id == id; });
  if (queued != queue_.end()) {
    queue_.erase(queued);
    ended_.push_back(FailedFetch(id, "cancelled"));
    return;
  }
  auto running = std::find_if(running_.begin(), running_.end(),
                              [id](const auto& entry) { return entry.second.transfer->id() == id; });
  if (running != running_.end()) {
    Remove(running->first);
    ended_.push_back(FailedFetch(id, "cancelled"));
  }
}

void Fetcher::CancelAll() {
  for (auto& [handle, running] : running_) {
    curl_multi_remove_handle(multi_, handle);
    ended_.push_back(FailedFetch(running.transfer->id(), "cancelled"));
  }
  running_.clear();
  for (auto& [host, pace] : hosts_) pace.running = 0;
  for (const Queued& queued : queue_) ended_.push_back(FailedFetch(queued.id, "cancelled"));
  queue_.clear();
}

int64_t Fetcher::BytesReceived() const {
  int64_t bytes = endedBytes_;
  for (const auto& [handle, running] : running_) bytes += running.transfer->bytes();
  return bytes;
}

void Fetcher::Wake() {
  if (multi_) curl_multi_wakeup(multi_);
}

bool Fetcher::Idle() const { return queue_.empty() && running_.empty() && ended_.empty(); }

// Runs libcurl until no slot that an ended fetch freed can be filled from the queue.
void Fetcher::Perform() {
  bool slotFreed = true;
  while (slotFreed) {
    Admit();
    int stillRunning = 0;
    if (multi_) curl_multi_perform(multi_, &stillRunning);
    size_t before = running_.size();
    CollectEnded();
    slotFreed = running_.size() < before && !queue_.empty();
  }
}

// Starts queued fetches in list order, passing over those that must wait: for their
// retry, or for their host's bound or pause.
void Fetcher::Admit() {
  const double now = platform::host().ElapsedSeconds();
  for (auto it = queue_.begin(); it != queue_.end() && static_cast<int>(running_.size()) < options_.jobs;) {
    if (!IsDue(*it, now)) {
      ++it;
      continue;
    }
    Queued queued = std::move(*it);
    it = queue_.erase(it);
    Launch(std::move(queued), now);
  }
}

Fetcher::HostPace& Fetcher::PaceOf(const std::string& host) {
  auto [found, added] = hosts_.try_emplace(host);
  if (added) {
    found->second.limit = options_.perHost;
    found->second.gapSeconds = Seconds(options_.wait);
  }
  return found->second;
}

bool Fetcher::IsDue(const Queued& queued, double now) {
  const HostPace& pace = PaceOf(queued.host);
  return queued.notBefore <= now && pace.running < pace.limit && pace.nextStart <= now;
}

int Fetcher::MillisUntilDue(int waitMillis) {
  const double now = platform::host().ElapsedSeconds();
  double soonest = now + waitMillis / 1000.0;
  for (const Queued& queued : queue_) {
    double due = std::max(queued.notBefore, PaceOf(queued.host).nextStart);
    // One that is due already waits for a transfer to end, which wakes the poll.
    if (due > now) soonest = std::min(soonest, due);
  }
  return std::clamp(static_cast<int>(std::ceil((soonest - now) * 1000)), 1, waitMillis);
}

void Fetcher::Launch(Queued queued, double now) {
  auto transfer = std::make_unique<BodyTransfer>(queued.id, queued.url, queued.destination, options_,
                                                 handles_, queued.conditions);
  if (!transfer->setupFailure().empty()) {
    ended_.push_back(FailedFetch(queued.id, transfer->setupFailure()));
    return;
  }
  CURL* handle = transfer->handle();
  if (!multi_ || curl_multi_add_handle(multi_, handle) != CURLM_OK) {
    ended_.push_back(FailedFetch(queued.id, "cannot set up the transfer"));
    return;
  }
  HostPace& pace = PaceOf(queued.host);
  ++pace.running;
  pace.nextStart = now + pace.gapSeconds;
  running_[handle] = Running{std::move(transfer), std::move(queued), ++launches_};
}

void Fetcher::CollectEnded() {
  int left = 0;
  while (CURLMsg* message = multi_ ? curl_multi_info_read(multi_, &left) : nullptr) {
    if (message->msg != CURLMSG_DONE) continue;
    auto found = running_.find(message->easy_handle);
    if (found == running_.end()) continue;
    FetchResult result = found->second.transfer->Finish(message->data.result);
    if (result.ok || !Retried(*found->second.transfer, found->second.request))
      ended_.push_back(std::move(result));
    const std::string host = found->second.request.host;
    const uint64_t launch = found->second.launch;
    Remove(message->easy_handle);
    RestartWaitingBehind(host, launch);
  }
}

// A fetch that has sent nothing while one to the same host launched after it has ended
// waits for a connection attempt that the server's full listen queue dropped, which
// the system tries again only after a second or more. Started again, it takes a
// connection that is open, or a new attempt; the server has seen no request of it.
void Fetcher::RestartWaitingBehind(const std::string& host, uint64_t endedLaunch) {
  std::vector<std::pair<uint64_t, CURL*>> waiting;
  for (const auto& [handle, running] : running_) {
    if (running.request.host == host && running.launch < endedLaunch &&
        running.request.restarts < kMostRestarts && !running.transfer->RequestSent()) {
      waiting.emplace_back(running.launch, handle);
    }
  }
  std::sort(waiting.rbegin(), waiting.rend());
  for (const auto& [launch, handle] : waiting) {
    Queued again = running_[handle].request;
    ++again.restarts;
    Remove(handle);
    queue_.push_front(std::move(again));
  }
}

// A host that asked to slow down gets one request at a time, spaced out, whether or
// not this fetch is tried again; the retry itself waits as the server asked.
bool Fetcher::Retried(const BodyTransfer& transfer, const Queued& request) {
  const FailureFacts& facts = transfer.failure();
  const double now = platform::host().ElapsedSeconds();
  std::optional<std::chrono::seconds> retryAfter = transfer.retryAfter();
  if (facts.httpError && AsksToSlowDown(facts.httpStatus)) {
    HostPace& pace = PaceOf(request.host);
    pace.limit = 1;
    pace.gapSeconds = std::max(pace.gapSeconds, Seconds(options_.slowedWait));
    std::chrono::milliseconds pause =
        retryAfter ? std::min<std::chrono::milliseconds>(*retryAfter, options_.maxRetryAfter)
                   : options_.slowedWait;
    pace.nextStart = std::max(pace.nextStart, now + Seconds(pause));
  }
  if (request.retriesDone >= options_.retries || !IsTransient(facts)) return false;
  Queued again = request;
  ++again.retriesDone;
  again.notBefore = now + Seconds(RetryDelay(again.retriesDone, retryAfter, options_));
  queue_.push_front(std::move(again));
  return true;
}

void Fetcher::Remove(CURL* handle) {
  auto found = running_.find(handle);
  curl_multi_remove_handle(multi_, handle);
  endedBytes_ += found->second.transfer->bytes();
  --PaceOf(found->second.request.host).running;
  running_.erase(found);
}

}  // namespace transfer
