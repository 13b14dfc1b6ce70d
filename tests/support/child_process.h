// Starting real programs from tests: a child with an environment of its own and its
// standard streams on files.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ChildSpec {
  std::vector<std::string> argv;           // argv[0] is the program's path
  std::map<std::string, std::string> env;  // the child's whole environment
  std::string stdinPath = "/dev/null";
  std::string stdoutPath = "/dev/null";
  std::string stderrPath = "/dev/null";
  std::string workingDirectory;  // this process's when empty
};

// Starts the child without waiting; -1 when it could not be started.
pid_t StartChild(const ChildSpec& spec);
// Waits for the child; its exit status, or -1 when it did not exit normally.
int WaitChild(pid_t pid);

// The zeldb program built alongside the tests.
std::string ZeldbPath();
// The tarnwick program built alongside the tests.
std::string TarnwickPath();

// Waits at most limitSeconds for the child; its exit status, or nullopt when it did
// not end in time (it is then killed) or did not exit normally.
std::optional<int> WaitChildAtMost(pid_t pid, int limitSeconds);
// Runs fn in a forked copy of this process: fn's result as the exit status, or
// nullopt when it did not end within limitSeconds (a hang) or did not exit normally.
std::optional<int> RunForked(const std::function<int()>& fn, int limitSeconds);

// A forked child that takes the exclusive advisory lock of the file at hostPath
// (created when missing) and then stops itself with SIGSTOP, as a writer that hangs
// while it holds the lock. Returns once it is stopped; -1 when it could not lock.
pid_t StartStoppedLockHolder(const std::string& hostPath);
// Kills a stopped holder and reaps it.
void EndStoppedHolder(pid_t pid);

}  // namespace testing_support
