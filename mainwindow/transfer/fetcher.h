// Fetches http and https addresses into files, up to a set number at once, driven by
// the caller's thread: Poll does a slice of the work and returns, so a window can
// call it between events and keep all bookkeeping on its own thread. A fetch that
// fails for a reason that may pass is tried again after a wait; a host is asked no
// faster than the options allow, and more gently once it said it is overloaded.
// Waits are kept on the host's elapsed-time clock and never block a Poll longer than
// it was allowed to wait.
#pragma once

#include <curl/curl.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/transfer/body_transfer.h"
#include "mainwindow/transfer/easy_handles.h"
#include "mainwindow/transfer/fetch_options.h"
#include "mainwindow/transfer/fetch_result.h"
#include "mainwindow/transfer/server_names.h"

namespace transfer {

class Fetcher {
 public:
  explicit Fetcher(FetchOptions options = {});
  // Ends every fetch still queued or under way and removes its body file.
  ~Fetcher();
  Fetcher(const Fetcher&) = delete;
  Fetcher& operator=(const Fetcher&) = delete;

  // Queues a fetch of url whose body is staged for the host path destination. Every
  // fetch started is reported once by Poll under its id.
  void Start(FetchId id, const std::string& url, const std::string& destinationHostPath,
             const Validators& conditions = {});
  // Moves the fetches on, waiting up to waitMillis for network activity when none
  // has ended yet, and returns those that ended.
  std::vector<FetchResult> Poll(int waitMillis);
  // Ends a fetch still queued or under way and removes its body file; Poll reports it
  // as failed with the reason "cancelled". A fetch already reported is left alone.
  void Cancel(FetchId id);
  // Ends every fetch; Poll reports each as failed with the reason "cancelled".
  void CancelAll();
  // Ends a wait of Poll under way, or else the next one, at once: the one call that
  // may come from another thread.
  void Wake();
  // Nothing queued, under way or waiting to be reported.
  bool Idle() const;
  // Transfers under way now, and body bytes received since the fetcher was made.
  int RunningCount() const { return static_cast<int>(running_.size()); }
  int64_t BytesReceived() const;

 private:
  struct Queued {
    FetchId id;
    std::string url;
    std::string destination;
    std::string host;
    Validators conditions;
    int retriesDone = 0;
    int restarts = 0;      // of a connection attempt that a full listen queue dropped
    double notBefore = 0;  // elapsed seconds
  };
  // How one host (and port) is being asked.
  struct HostPace {
    int running = 0;
    int limit = 1;
    double gapSeconds = 0;
    double nextStart = 0;  // elapsed seconds
  };

  void Admit();
  HostPace& PaceOf(const std::string& host);
  bool IsDue(const Queued& queued, double now);
  void Launch(Queued queued, double now);
  void Perform();
  void CollectEnded();
  void RestartWaitingBehind(const std::string& host, uint64_t endedLaunch);
  // A failed fetch that may pass is queued again; false when it is over.
  bool Retried(const BodyTransfer& transfer, const Queued& request);
  // Milliseconds until the next queued fetch may start, at most waitMillis.
  int MillisUntilDue(int waitMillis);
  void Remove(CURL* handle);

  FetchOptions options_;
  // Before the running fetches, whose handles come back to it when they are destroyed.
  EasyHandles handles_;
  CURLM* multi_ = nullptr;
  ServerNames servers_;
  std::deque<Queued> queue_;
  struct Running {
    std::unique_ptr<BodyTransfer> transfer;
    Queued request;
    uint64_t launch = 0;  // the order of launches
  };
  std::map<CURL*, Running> running_;
  std::map<std::string, HostPace> hosts_;
  std::vector<FetchResult> ended_;
  int64_t endedBytes_ = 0;  // of the transfers no longer under way
  uint64_t launches_ = 0;
};

}  // namespace transfer
