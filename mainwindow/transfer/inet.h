// The stand-in for the internet transfer control the window logic is written
// against: the address of the next request (URL), a fetch of it that hands back the
// body (OpenURL), and whether a request is in progress (StillExecuting). While a
// fetch runs, the caller's "let events run" hook is called between polls, so the
// window keeps handling events.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "mainwindow/transfer/fetcher.h"

namespace transfer {

class Inet {
 public:
  using LetEventsRun = std::function<void()>;

  explicit Inet(FetchOptions options = {}, LetEventsRun letEventsRun = {});
  ~Inet() { DiscardUnclaimed(); }
  Inet(const Inet&) = delete;
  Inet& operator=(const Inet&) = delete;

  const std::string& URL() const { return url_; }
  void SetURL(std::string url) { url_ = std::move(url); }

  // Fetches URL; the body lands in a hidden file beside destinationHostPath, which the
  // result names (the body is never held in memory). Returns once the fetch has
  // ended. A fetch of the same address and destination started earlier by Prefetch
  // is taken over instead of asking the server again.
  FetchResult OpenURL(const std::string& destinationHostPath);
  bool StillExecuting() const { return executing_; }

  // Starts fetching an address that a later OpenURL will ask for, so several pages
  // download at once (up to the jobs of the options).
  void Prefetch(const std::string& url, const std::string& destinationHostPath);
  // Ends every fetch and drops prefetched bodies; a running OpenURL returns failed
  // with the reason "cancelled".
  void Cancel();

 private:
  using Request = std::pair<std::string, std::string>;  // address, destination

  FetchId StartFetch(const Request& request);
  FetchResult WaitFor(FetchId id);
  void Keep(std::vector<FetchResult> results);
  void DiscardUnclaimed();

  Fetcher fetcher_;
  LetEventsRun letEventsRun_;
  std::string url_;
  bool executing_ = false;
  FetchId nextId_ = 1;
  std::map<Request, FetchId> prefetched_;
  std::map<FetchId, FetchResult> ended_;
};

}  // namespace transfer
