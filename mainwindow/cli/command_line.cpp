#include "mainwindow/cli/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace Window {

const char kUsage[] =
    "usage: tarnwick [QT-OPTION...]          open the window\n"
    "       tarnwick scan [--jobs N]         fetch the listed pages without a window\n"
    "       tarnwick add ADDRESS...          append addresses to the address list\n"
    "       tarnwick search [--json] [--limit N] QUERY...\n"
    "                                        find stored pages: word, word*, \"a phrase\",\n"
    "                                        x OR y, -excluded; words are ANDed\n"
    "       tarnwick index --rebuild         index every stored page again\n"
    "       tarnwick --help | --version\n";

namespace {

// Options of the window system that take a value, and those that take none.
constexpr std::array<std::string_view, 12> kQtOptionsWithValue = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The option's name without its leading dashes ("-platform" and "--platform" alike).
std::string_view OptionName(std::string_view arg) {
  arg.remove_prefix(std::min(arg.find_first_not_of('-'), arg.size()));
  return arg.substr(0, arg.find('='));
}

bool Contains(auto& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

Command OfKind(Command::Kind kind) {
  Command command;
  command.kind = kind;
  return command;
}

Command UsageError(std::string error) {
  Command command = OfKind(Command::Kind::kUsageError);
  command.error = std::move(error);
  return command;
}

Command WindowCommand(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string_view name = OptionName(arg);
    if (arg.size() < 2 || arg[0] != '-') return UsageError("unknown command: " + arg);
    if (Contains(kQtFlags, name)) continue;
    if (!Contains(kQtOptionsWithValue, name)) return UsageError("unknown option: " + arg);
    if (arg.find('=') == std::string::npos && ++i == args.size())
      return UsageError("missing value for " + arg);
  }
  return Command{};
}

bool ParseNumber(std::string_view text, int& number, int least, int most) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && number >= least && number <= most;
}

bool ParseJobs(std::string_view text, int& jobs) { return ParseNumber(text, jobs, 1, 1000); }

Command ScanCommand(const std::vector<std::string>& args) {
  Command command;
  command.kind = Command::Kind::kScan;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view value;
    if (arg == "--jobs" || arg == "-j") {
      if (++i == args.size()) return UsageError("missing value for " + std::string(arg));
      value = args[i];
    } else if (arg.starts_with("--jobs=")) {
      value = arg.substr(7);
    } else {
      return UsageError("unknown argument to scan: " + std::string(arg));
    }
    if (!ParseJobs(value, command.jobs)) return UsageError("--jobs wants a number from 1 to 1000");
  }
  return command;
}

// A control character other than the line ends that separate addresses: no web
// address holds one, and stored in the list it would reach a terminal with the scan's
// progress lines. Its code in hex, or empty text when there is none.
std::string ControlCharacterIn(std::string_view address) {
  for (unsigned char c : address) {
    if ((c < 0x20 && c != '\r' && c != '\n') || c == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      return std::string("0x") + kHex[c >> 4] + kHex[c & 15];
    }
  }
  return {};
}

Command AddCommand(const std::vector<std::string>& args) {
  if (args.size() < 2) return UsageError("add wants at least one address");
  for (size_t i = 1; i < args.size(); ++i) {
    std::string code = ControlCharacterIn(args[i]);
    if (!code.empty())
      return UsageError("address " + std::to_string(i) + " holds the control character " + code);
  }
  Command command;
  command.kind = Command::Kind::kAdd;
  command.addresses.assign(args.begin() + 1, args.end());
  return command;
}

// Only --json, --limit and -- are options: any other word, "-excluded" among them,
// belongs to the query.
Command SearchCommand(const std::vector<std::string>& args) {
  Command command = OfKind(Command::Kind::kSearch);
  bool options = true;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--json") {
      command.json = true;
    } else if (options && (arg == "--limit" || arg.starts_with("--limit="))) {
      if (arg == "--limit" && ++i == args.size()) return UsageError("missing value for --limit");
      std::string_view value = arg == "--limit" ? std::string_view(args[i]) : arg.substr(8);
      if (!ParseNumber(value, command.limit, 1, 10000))
        return UsageError("--limit wants a number from 1 to 10000");
    } else {
      command.query.emplace_back(arg);
    }
  }
  if (command.query.empty()) return UsageError("search wants a query");
  return command;
}

Command IndexCommand(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[1] != "--rebuild") return UsageError("index wants --rebuild");
  return OfKind(Command::Kind::kIndexRebuild);
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return Command{};
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") return OfKind(Command::Kind::kHelp);
  if (first == "--version") return OfKind(Command::Kind::kVersion);
  if (first == "scan") return ScanCommand(args);
  if (first == "add") return AddCommand(args);
  if (first == "search") return SearchCommand(args);
  if (first == "index") return IndexCommand(args);
  return WindowCommand(args);
}

}  // namespace Window
