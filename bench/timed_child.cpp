/*
 * Starts a program with its output sent to a file, waits for it under a time limit and collects
 * its exit status, run time and peak memory. RunTimed spawns the child, and a watchdog thread
 * kills it if the limit passes first. The child is reaped last, after the watchdog has been
 * disarmed.
 */
#include "bench/timed_child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace bench_support {

namespace {

// The pointers lead into the caller's strings, which must outlive their use. The closing null
// marks the end of the array for the spawn call.
std::vector<char*> PointersTo(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

pid_t Spawn(const ChildRun& run) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, run.outputPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added, so standard error joins the output file opened just
  // before and shares its write position.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv = PointersTo(run.argv);
  std::vector<char*> env = PointersTo(run.env);
  pid_t pid = -1;
  // The error comes back as the return value, not through errno.
  int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// Kills the child when the time limit passes before Disarm.
class Watchdog {
 public:
  Watchdog(pid_t pid, double seconds)
      : thread_([this, pid, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          // False only when the limit passes without a Disarm. The predicate also catches a Disarm
          // that came before the wait began, and spurious wake-ups.
          if (!done_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return disarmed_; })) {
            fired_ = true;
            ::kill(pid, SIGKILL);
          }
        }) {}
  ~Watchdog() { Disarm(); }
  // True when the watchdog killed the child.
  bool Disarm() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      disarmed_ = true;
    }
    done_.notify_one();
    // After the join fired_ can be read without the lock. The destructor's second call finds
    // nothing to join.
    if (thread_.joinable()) thread_.join();
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool disarmed_ = false;
  bool fired_ = false;
  // Declared last, so the mutex, the condition and both flags exist before the thread starts using
  // them.
  std::thread thread_;
};

}  // namespace

ChildFigures RunTimed(const ChildRun& run) {
  ChildFigures figures;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = Spawn(run);
  if (pid < 0) return figures;
  figures.started = true;
  Watchdog watchdog(pid, run.timeLimitSeconds);
  // Waited for without reaping first: while the watchdog may still fire, the pid must
  // stay the child's and not pass to another process.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  // Taken before Disarm, so joining the watchdog thread adds nothing to the child's time.
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.timedOut = watchdog.Disarm();
  int status = 0;
  struct rusage usage {};
  pid_t waited;
  do {
    waited = ::wait4(pid, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  // A child ended by a signal, the watchdog's included, keeps the default of -1.
  if (waited == pid && WIFEXITED(status)) figures.exitStatus = WEXITSTATUS(status);
  figures.peakKilobytes = usage.ru_maxrss;
  return figures;
}

}  // namespace bench_support
