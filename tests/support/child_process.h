// Starting real programs from tests: a child with an environment of its own and its
// standard streams on files.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct ChildSpec {
  std::vector<std::string> argv;           // argv[0] is the program's path
  std::map<std::string, std::string> env;  // the child's whole environment
  std::string stdinPath = "/dev/null";
  std::string stdoutPath = "/dev/null";
  std::string stderrPath = "/dev/null";
};

// Starts the child without waiting; -1 when it could not be started.
pid_t StartChild(const ChildSpec& spec);
// Waits for the child; its exit status, or -1 when it did not exit normally.
int WaitChild(pid_t pid);

// The zeldb program built alongside the tests.
std::string ZeldbPath();

}  // namespace testing_support
