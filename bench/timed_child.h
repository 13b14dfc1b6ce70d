// Runs another program to its end and measures it from outside: wall-clock time from
// start to exit and the peak resident memory the kernel recorded for it.
#pragma once

#include <string>
#include <vector>

namespace bench_support {

struct ChildRun {
  std::vector<std::string> argv;         // argv[0] is looked up in PATH when it has no "/"
  std::vector<std::string> env;          // "NAME=value", the child's whole environment
  std::string outputPath = "/dev/null";  // standard output and standard error
  double timeLimitSeconds = 600;         // the child is killed past this
};

struct ChildFigures {
  bool started = false;
  bool timedOut = false;
  int exitStatus = -1;  // -1 unless the child exited by itself
  double seconds = 0;
  long peakKilobytes = 0;
};

ChildFigures RunTimed(const ChildRun& run);

}  // namespace bench_support
