#include "mainwindow/transfer/fetcher_thread.h"

#include <pthread.h>

#include <chrono>
#include <utility>

namespace transfer {

namespace {

// The fetcher's longest wait for network activity: a command breaks it at once.
constexpr int kSliceMillis = 100;
// An idle thread looks for its end at least this often.
constexpr auto kIdleWait = std::chrono::seconds(1);
// A CancelAll waits at most this long for the thread, which may be in the middle of a
// body's write to a slow disk.
constexpr auto kCancelWait = std::chrono::seconds(10);

}  // namespace

FetcherThread::FetcherThread(FetchOptions options)
    : fetcher_(std::move(options)), thread_([this] { Run(); }) {}

FetcherThread::~FetcherThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_one();
  fetcher_.Wake();
  thread_.join();
}

void FetcherThread::Start(FetchId id, const std::string& url, const std::string& destinationHostPath,
                          const Validators& conditions) {
  Ask({Command::Kind::kStart, id, url, destinationHostPath, conditions});
}

std::vector<FetchResult> FetcherThread::Poll(int waitMillis) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (results_.empty() && waitMillis > 0) {
    ended_.wait_for(lock, std::chrono::milliseconds(waitMillis), [this] { return !results_.empty(); });
  }
  return std::exchange(results_, {});
}

void FetcherThread::Cancel(FetchId id) { Ask({Command::Kind::kCancel, id, {}, {}, {}}); }

void FetcherThread::CancelAll() {
  const uint64_t asked = Ask({Command::Kind::kCancelAll, 0, {}, {}, {}});
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait_for(lock, kCancelWait, [&] { return cancelAllsDone_ >= asked; });
}

uint64_t FetcherThread::Ask(Command command) {
  bool wake = false;
  uint64_t cancelAlls = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (command.kind == Command::Kind::kCancelAll) ++cancelAllsAsked_;
    cancelAlls = cancelAllsAsked_;
    commands_.push_back(std::move(command));
    wake = polling_;
  }
  work_.notify_one();
  if (wake) fetcher_.Wake();
  return cancelAlls;
}

void FetcherThread::Run() {
  pthread_setname_np(pthread_self(), "transfers");
  int unreported = 0;  // fetches started and not reported yet
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (commands_.empty() && unreported == 0) {
      work_.wait_for(lock, kIdleWait, [this] { return stopping_ || !commands_.empty(); });
      continue;
    }
    std::vector<Command> commands = std::exchange(commands_, {});
    const uint64_t cancelAlls = cancelAllsAsked_;
    polling_ = true;
    lock.unlock();
    unreported += Apply(commands);
    std::vector<FetchResult> ended = fetcher_.Poll(unreported > 0 ? kSliceMillis : 0);
    unreported -= static_cast<int>(ended.size());
    running_.store(fetcher_.RunningCount(), std::memory_order_relaxed);
    bytes_.store(fetcher_.BytesReceived(), std::memory_order_relaxed);
    lock.lock();
    polling_ = false;
    // Every CancelAll asked before these commands were taken is among them, and done.
    const bool cancelled = cancelAllsDone_ < cancelAlls;
    cancelAllsDone_ = cancelAlls;
    for (FetchResult& result : ended) results_.push_back(std::move(result));
    if (!ended.empty() || cancelled) ended_.notify_all();
  }
}

int FetcherThread::Apply(std::vector<Command>& commands) {
  int started = 0;
  for (Command& command : commands) {
    switch (command.kind) {
      case Command::Kind::kStart:
        fetcher_.Start(command.id, command.url, command.destination, command.conditions);
        ++started;
        break;
      case Command::Kind::kCancel:
        fetcher_.Cancel(command.id);
        break;
      case Command::Kind::kCancelAll:
        fetcher_.CancelAll();
        break;
    }
  }
  return started;
}

}  // namespace transfer
