/*
 * Turns the argument words into one Command, either a finished request or a usage error that says
 * what was wrong. ParseCommandLine looks at the first word and hands the whole list to that
 * command's parser, which therefore reads from index 1; a first word it does not know goes to
 * WindowCommand, which accepts window system options and refuses the rest. Each parser returns at
 * the first mistake it meets, so no half-read command reaches the caller.
 */
#include "mainwindow/cli/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace Window {

// The extern declaration in the header gives this external linkage; a const at namespace scope
// would otherwise be local to its file.
const char kUsage[] =
    "usage: tarnwick [QT-OPTION...]          open the window\n"
    "       tarnwick scan [OPTION...]        fetch the listed pages without a window\n"
    "       tarnwick add [-i FILE] [-] [--local PATH] [--] ADDRESS...\n"
    "                                        append addresses to the address list\n"
    "       tarnwick list [--json]           show the list and what each entry's page is\n"
    "       tarnwick search [--json] [--limit N] QUERY...\n"
    "                                        find stored pages: word, word*, \"a phrase\",\n"
    "                                        x OR y, -excluded; words are ANDed\n"
    "       tarnwick index --rebuild         index every stored page again\n"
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
  // For dashes alone find_first_not_of gives npos, which min turns into the length: the name is
  // then empty and matches no option.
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

// Only checks the words and returns a plain window command; the options themselves are not kept in
// it.
Command WindowCommand(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string_view name = OptionName(arg);
    if (arg.size() < 2 || arg[0] != '-') return UsageError("unknown command: " + arg);
    if (Contains(kQtFlags, name)) continue;
    if (!Contains(kQtOptionsWithValue, name)) return UsageError("unknown option: " + arg);
    // A value written with "=" is part of this word; otherwise the next word is skipped as the
    // value. For "-platform" alone i reaches 1, the size, and the value is missing.
    if (arg.find('=') == std::string::npos && ++i == args.size())
      return UsageError("missing value for " + arg);
  }
  return Command{};
}

// Number follows the type of the bounds: 1 and 1000 read an int, 0.0 and 3600.0 a double that may
// have a fraction.
template <typename Number>
std::optional<Number> NumberFrom(std::string_view text, Number lowest, Number highest) {
  Number number{};
  // from_chars takes no leading blanks or "+", and end must reach the end of the text, so "2x" and
  // "" fail, as does a number too large for its type.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Written so that a "nan" falls outside too.
  if (error != std::errc() || end != text.data() + text.size() || !(number >= lowest && number <= highest))
    return std::nullopt;
  return number;
}

bool HoldsControlCharacter(std::string_view text) {
  // As unsigned char, the bytes of UTF-8 text above 0x7F do not turn negative, which would count
  // as below 0x20.
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// An option of scan that takes a value: its names, and what it does with the value
// (false when the value is wrong, which refusal then explains).
struct ScanOption {
  std::string_view name;
  // Empty when there is no short form.
  std::string_view shortName;
  bool (*take)(std::string_view value, Command& command);
  std::string_view refusal;
};

// The lambdas capture nothing, so they convert to the plain function pointers of take. An option
// given twice keeps the last value, since each take overwrites its field.
constexpr ScanOption kScanOptions[] = {
    {"--jobs", "-j",
     [](std::string_view v, Command& c) {
       // 0 marks a refused value here; it lies outside the accepted range, so it cannot be
       // mistaken for a valid one.
       c.jobs = NumberFrom(v, 1, 1000).value_or(0);
       return c.jobs > 0;
     },
     "--jobs wants a number from 1 to 1000"},
    {"--retries", "",
     [](std::string_view v, Command& c) {
       // Unset differs from 0, which is a valid number of retries.
       c.retries = NumberFrom(v, 0, 100);
       return c.retries.has_value();
     },
     "--retries wants a number from 0 to 100"},
    {"--per-host", "",
     [](std::string_view v, Command& c) {
       c.perHost = NumberFrom(v, 1, 1000);
       return c.perHost.has_value();
     },
     "--per-host wants a number from 1 to 1000"},
    {"--wait", "",
     [](std::string_view v, Command& c) {
       c.waitSeconds = NumberFrom(v, 0.0, 3600.0);
       return c.waitSeconds.has_value();
     },
     "--wait wants seconds from 0 to 3600"},
    {"--user-agent", "",
     [](std::string_view v, Command& c) {
       // Stored before the check; on false ScanCommand returns a usage error in place of this
       // command. An empty text passes.
       c.userAgent = std::string(v);
       return !HoldsControlCharacter(v);
     },
     "--user-agent wants a text without control characters"},
};

// number keeps its old value when text does not begin with a number, but "11x" writes 11 and still
// returns false, so a caller must not use it then.
bool ParseNumber(std::string_view text, int& number, int least, int most) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && number >= least && number <= most;
}

Command ScanCommand(const std::vector<std::string>& args) {
  Command command;
  command.kind = Command::Kind::kScan;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Help wins over options read before it, as in "scan --jobs 2 -h", but not where the word is
    // the value of an option.
    if (IsHelp(arg)) return HelpAbout("scan");
    if (arg == "--quiet" || arg == "-q") {
      command.quiet = true;
      continue;
    }
    if (arg == "--refresh") {
      command.refresh = true;
      continue;
    }
    // Only long options split at "=", and at the first one: "--jobs=3" gives "--jobs" and "3",
    // while "-j=3" stays one unknown name.
    size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    std::string_view name = arg.substr(0, equals);
    auto option = std::find_if(std::begin(kScanOptions), std::end(kScanOptions),
                               [name](const ScanOption& o) { return name == o.name || name == o.shortName; });
    // An empty argument would match the empty shortName of "--retries", hence the test for an
    // empty name.
    if (name.empty() || option == std::end(kScanOptions))
      return UsageError("unknown argument to scan: " + std::string(arg));
    std::string_view value = equals == std::string_view::npos ? std::string_view() : arg.substr(equals + 1);
    if (equals == std::string_view::npos) {
      // The next word is taken even when it starts with a dash: "--user-agent --refresh" sets the
      // agent to "--refresh", and "--jobs -1" fails on its range.
      if (++i == args.size()) return UsageError("missing value for " + std::string(arg));
      value = args[i];
    }
    if (!option->take(value, command)) return UsageError(std::string(option->refusal));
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
      // A filled error tells this nullopt apart from the one for a different option.
      if (i + 1 == args.size()) {
        error = "missing value for " + std::string(arg);
        return std::nullopt;
      }
      return args[++i];
    }
    // The "=" must follow the name directly, so "--inputs=x" is not taken for "--input".
    // "--input=" gives an empty value, not nullopt.
    if (name.starts_with("--") && arg.starts_with(name) && arg.substr(name.size()).starts_with("="))
      return std::string(arg.substr(name.size() + 1));
  }
  return std::nullopt;
}

// Words starting with "-" are options, never addresses: a mistyped option would
// otherwise wait in the list and fail at the next scan.
Command AddCommand(const std::vector<std::string>& args) {
  Command command = OfKind(Command::Kind::kAdd);
  // Cleared by the first "--"; a second one is then a word like any other.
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
      // The file name "-" means standard input here as well, and stays as the source's text.
      command.sources.push_back({*file == "-" ? Source::kStandardInput : Source::kFile, *file});
    } else if (auto path = OptionValue(args, i, {"--local"}, error)) {
      command.sources.push_back({Source::kLocal, *path});
    } else {
      // error is filled when -i, --input or --local had no value: the branches after it do not
      // match that word and leave error alone.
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
      // arg still views "--limit" after i has moved on, so the next line can tell the two forms
      // apart; 8 is the length of "--limit=".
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
  if (IsHelp(first)) return args.size() == 1 ? HelpAbout("") : UsageError("--help takes no argument");
  if (first == "--version")
    return args.size() == 1 ? OfKind(Command::Kind::kVersion) : UsageError("--version takes no argument");
  if (first == "scan") return ScanCommand(args);
  if (first == "add") return AddCommand(args);
  if (first == "list") return ListCommand(args);
  if (first == "search") return SearchCommand(args);
  if (first == "index") return IndexCommand(args);
  // A mistyped command such as "sacn" ends up here and is refused for its missing dash.
  return WindowCommand(args);
}

}  // namespace Window
