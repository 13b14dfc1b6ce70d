// The command line of `tarnwick`: which command, with which arguments.
#pragma once

#include <string>
#include <vector>

namespace Window {

struct Command {
  enum class Kind { kWindow, kScan, kAdd, kSearch, kIndexRebuild, kHelp, kVersion, kUsageError };
  Kind kind = Kind::kWindow;
  int jobs = 0;                        // scan: transfers at once; 0 when not given
  std::vector<std::string> addresses;  // add
  std::vector<std::string> query;      // search: the query's words
  bool json = false;                   // search: results for scripts
  int limit = 10;                      // search: results at most
  std::string error;                   // usage error: what was wrong
};

// args without the program name. Options of the window system (-platform NAME and
// the like) are left to it: with them, or with nothing, the command is the window.
Command ParseCommandLine(const std::vector<std::string>& args);

extern const char kUsage[];

}  // namespace Window
