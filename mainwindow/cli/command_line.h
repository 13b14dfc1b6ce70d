// The command line of `tarnwick`: which command, with which arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Window {

// Where `add` takes addresses from, in the order given on the command line.
struct AddSource {
  enum class Kind {
    kWords,          // an argument: addresses separated by commas or line ends
    kFile,           // a host file: one address a line
    kStandardInput,  // one address a line
    kLocal,          // the path of a local file, stored as its resource address
  };
  Kind kind = Kind::kWords;
  std::string text;  // the argument, or the path

  bool operator==(const AddSource&) const = default;
};

struct Command {
  enum class Kind { kWindow, kScan, kAdd, kList, kSearch, kIndexRebuild, kHelp, kVersion, kUsageError };
  Kind kind = Kind::kWindow;
  int jobs = 0;        // scan: transfers at once; 0 when not given
  bool quiet = false;  // scan: only failures and the summary
  // scan: how to fetch; unset when not given
  bool refresh = false;
  std::optional<int> retries;
  std::optional<int> perHost;
  std::optional<double> waitSeconds;
  std::optional<std::string> userAgent;
  std::vector<AddSource> sources;  // add
  bool json = false;               // list, search: output for scripts
  std::vector<std::string> query;  // search: the query's words
  int limit = 10;                  // search: results at most
  std::string topic;               // help: the command it is about; empty for all
  std::string error;               // usage error: what was wrong
};

// args without the program name. Options of the window system (-platform NAME and
// the like) are left to it: with them, or with nothing, the command is the window.
Command ParseCommandLine(const std::vector<std::string>& args);

extern const char kUsage[];

// The help of a command ("scan", "add", "list"), or of the program for any other topic.
std::string HelpText(const std::string& topic);

}  // namespace Window
