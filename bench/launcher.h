// Runs the measured programs from a small process of its own.
#pragma once

#include <sys/types.h>

#include "bench/timed_child.h"

namespace bench_support {

// Starts and waits for measured children from a process of its own, forked while this
// program is still small. A child's ru_maxrss includes the peak of the memory it was
// started from (Linux keeps the old image's high-water mark across exec, and
// posix_spawn starts from the parent's memory): spawned from a grown benchmark
// process, every child would seem to need at least as much as the benchmark did.
class Launcher {
 public:
  Launcher() = default;
  ~Launcher();
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // Forks the launcher; to be called before threads start or memory grows.
  bool Start();
  // RunTimed in the launcher; started is false when the launcher cannot be reached.
  ChildFigures Run(const ChildRun& run);

 private:
  pid_t pid_ = -1;
  int requests_ = -1;  // our end of the pipe to the launcher
  int replies_ = -1;   // and of the pipe from it
};

}  // namespace bench_support
