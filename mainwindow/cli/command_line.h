// The command line of `tarnwick`: which command, with which arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Window {

struct Command {
  enum class Kind { kWindow, kScan, kAdd, kHelp, kVersion, kUsageError };
  Kind kind = Kind::kWindow;
  int jobs = 0;  // scan: transfers at once; 0 when not given
  // scan: how to fetch; unset when not given
  bool refresh = false;
  std::optional<int> retries;
  std::optional<int> perHost;
  std::optional<double> waitSeconds;
  std::optional<std::string> userAgent;
  std::vector<std::string> addresses;  // add
  std::string error;                   // usage error: what was wrong
};

// args without the program name. Options of the window system (-platform NAME and
// the like) are left to it: with them, or with nothing, the command is the window.
Command ParseCommandLine(const std::vector<std::string>& args);

extern const char kUsage[];

}  // namespace Window
