// A Fetcher that runs on a thread of its own: its transfers, the writing of their bodies
// among them, go on while the caller's thread keeps its bookkeeping. The calls come from
// one caller's thread; what ended waits for the caller's Poll.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mainwindow/transfer/fetcher.h"

namespace transfer {

class FetcherThread {
 public:
  explicit FetcherThread(FetchOptions options = {});
  // Ends every fetch still queued or under way, and the thread.
  ~FetcherThread();
  FetcherThread(const FetcherThread&) = delete;
  FetcherThread& operator=(const FetcherThread&) = delete;

  // As Fetcher's: every fetch started is reported once by Poll under its id.
  void Start(FetchId id, const std::string& url, const std::string& destinationHostPath,
             const Validators& conditions = {});
  // The fetches that ended, waiting up to waitMillis for one when none has.
  std::vector<FetchResult> Poll(int waitMillis);
  void Cancel(FetchId id);
  // Ends every fetch before it returns; Poll reports each as cancelled.
  void CancelAll();
  // As the thread last saw them.
  int RunningCount() const { return running_.load(std::memory_order_relaxed); }
  int64_t BytesReceived() const { return bytes_.load(std::memory_order_relaxed); }

 private:
  struct Command {
    enum class Kind { kStart, kCancel, kCancelAll } kind;
    FetchId id = 0;
    std::string url;
    std::string destination;
    Validators conditions;
  };

  // Hands the thread a command; the CancelAlls asked so far, this one among them.
  uint64_t Ask(Command command);
  void Run();
  // Hands the commands to the fetcher; how many fetches they started.
  int Apply(std::vector<Command>& commands);

  Fetcher fetcher_;  // used by the thread alone, but for Wake
  std::mutex mutex_;
  std::condition_variable work_;   // for the thread: commands, or the end
  std::condition_variable ended_;  // for the caller: results, or a CancelAll done
  std::vector<Command> commands_;
  std::vector<FetchResult> results_;
  uint64_t cancelAllsAsked_ = 0;
  uint64_t cancelAllsDone_ = 0;
  bool stopping_ = false;
  // The thread is in or about to enter the fetcher's wait, which a command must break.
  bool polling_ = false;
  std::atomic<int> running_{0};
  std::atomic<int64_t> bytes_{0};
  std::thread thread_;
};

}  // namespace transfer
