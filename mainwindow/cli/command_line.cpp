#include "mainwindow/cli/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace Window {

const char kUsage[] =
    "usage: tarnwick [QT-OPTION...]          open the window\n"
    "       tarnwick scan [--jobs N]         fetch the listed pages without a window\n"
    "       tarnwick add [-i FILE] [-] [--local PATH] [--] ADDRESS...\n"
    "                                        append addresses to the address list\n"
    "       tarnwick list [--json]           show the list and what each entry's page is\n"
    "       tarnwick [scan | add | list] --help\n"
    "       tarnwick --version\n";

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

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

Command HelpAbout(std::string topic) {
  Command command = OfKind(Command::Kind::kHelp);
  command.topic = std::move(topic);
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

bool ParseJobs(std::string_view text, int& jobs) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  return error == std::errc() && end == text.data() + text.size() && jobs >= 1 && jobs <= 1000;
}

Command ScanCommand(const std::vector<std::string>& args) {
  Command command;
  command.kind = Command::Kind::kScan;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view value;
    if (IsHelp(arg)) return HelpAbout("scan");
    if (arg == "--quiet" || arg == "-q") {
      command.quiet = true;
      continue;
    }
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

// The value of an option given as "--name VALUE" or "--name=VALUE" at args[i]; i moves
// past it. nullopt when args[i] is not the option.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t& i,
                                       std::initializer_list<std::string_view> names, std::string& error) {
  std::string_view arg = args[i];
  for (std::string_view name : names) {
    if (arg == name) {
      if (i + 1 == args.size()) {
        error = "missing value for " + std::string(arg);
        return std::nullopt;
      }
      return args[++i];
    }
    if (name.starts_with("--") && arg.starts_with(name) && arg.substr(name.size()).starts_with("="))
      return std::string(arg.substr(name.size() + 1));
  }
  return std::nullopt;
}

// Words starting with "-" are options, never addresses: a mistyped option would
// otherwise wait in the list and fail at the next scan.
Command AddCommand(const std::vector<std::string>& args) {
  Command command = OfKind(Command::Kind::kAdd);
  bool options = true;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    using Source = AddSource::Kind;
    if (!options || arg.empty() || arg[0] != '-') {
      command.sources.push_back({Source::kWords, arg});
      continue;
    }
    std::string error;
    if (arg == "--") {
      options = false;
    } else if (arg == "-") {
      command.sources.push_back({Source::kStandardInput, ""});
    } else if (IsHelp(arg)) {
      return HelpAbout("add");
    } else if (auto file = OptionValue(args, i, {"-i", "--input"}, error)) {
      command.sources.push_back({*file == "-" ? Source::kStandardInput : Source::kFile, *file});
    } else if (auto path = OptionValue(args, i, {"--local"}, error)) {
      command.sources.push_back({Source::kLocal, *path});
    } else {
      return UsageError(error.empty() ? "unknown option to add: " + arg : error);
    }
  }
  if (command.sources.empty()) return UsageError("add wants at least one address");
  return command;
}

Command ListCommand(const std::vector<std::string>& args) {
  Command command = OfKind(Command::Kind::kList);
  for (size_t i = 1; i < args.size(); ++i) {
    if (IsHelp(args[i])) return HelpAbout("list");
    if (args[i] != "--json") return UsageError("unknown argument to list: " + args[i]);
    command.json = true;
  }
  return command;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return Command{};
  const std::string& first = args[0];
  if (IsHelp(first)) return args.size() == 1 ? HelpAbout("") : UsageError("--help takes no argument");
  if (first == "--version")
    return args.size() == 1 ? OfKind(Command::Kind::kVersion) : UsageError("--version takes no argument");
  if (first == "scan") return ScanCommand(args);
  if (first == "add") return AddCommand(args);
  if (first == "list") return ListCommand(args);
  return WindowCommand(args);
}

}  // namespace Window
