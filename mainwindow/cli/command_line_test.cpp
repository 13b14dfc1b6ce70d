/*
 * Feeds argument lists to ParseCommandLine and compares fields of the Command it returns. The
 * tables pair a command line with the fields a test is about and leave the others unchecked, and
 * the joined arguments in the output name the failing line. The help test reads HelpText instead,
 * and the table of wrong lines expects a usage error with some text, whatever its wording.
 */
#include "mainwindow/cli/command_line.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Window::Command;
using Window::ParseCommandLine;
using Args = std::vector<std::string>;
using Kind = Command::Kind;
using Window::AddSource;
using Source = AddSource::Kind;
using Sources = std::vector<AddSource>;

// Brackets keep the borders of arguments visible: {"add", "h a"} becomes "[add][h a]", and an
// empty list an empty text.
std::string Joined(const Args& args) {
  std::string text;
  for (const std::string& arg : args) text += "[" + arg + "]";
  return text;
}

TEST(CommandLineTest, RecognisesEachCommand) {
  struct Case {
    Args args;
    Kind kind;
    int jobs;
    Sources sources;
  };
  // A lone "-" and "-i -" are both standard input but differ in text, "" and "-". An argument with
  // line ends stays one source, as splitting is left to GatherAddresses. After "--" even "--help"
  // is an address word.
  const std::vector<Case> cases = {
      {{}, Kind::kWindow, 0, {}},
      {{"-platform", "offscreen"}, Kind::kWindow, 0, {}},
      {{"--platform=offscreen", "-reverse"}, Kind::kWindow, 0, {}},
      {{"--help"}, Kind::kHelp, 0, {}},
      {{"-h"}, Kind::kHelp, 0, {}},
      {{"--version"}, Kind::kVersion, 0, {}},
      {{"scan"}, Kind::kScan, 0, {}},
      {{"scan", "--jobs", "8"}, Kind::kScan, 8, {}},
      {{"scan", "--jobs=1"}, Kind::kScan, 1, {}},
      {{"scan", "-j", "3"}, Kind::kScan, 3, {}},
      {{"add", "http://h/a"}, Kind::kAdd, 0, {{Source::kWords, "http://h/a"}}},
      {{"add", "http://h/a\r\nhttp://h/b\n"},
       Kind::kAdd,
       0,
       {{Source::kWords, "http://h/a\r\nhttp://h/b\n"}}},
      {{"add", "-i", "list.txt", "h/a", "-", "--local", "p.html"},
       Kind::kAdd,
       0,
       {{Source::kFile, "list.txt"},
        {Source::kWords, "h/a"},
        {Source::kStandardInput, ""},
        {Source::kLocal, "p.html"}}},
      {{"add", "--input=x", "--local=/a b", "-i", "-"},
       Kind::kAdd,
       0,
       {{Source::kFile, "x"}, {Source::kLocal, "/a b"}, {Source::kStandardInput, "-"}}},
      {{"add", "--", "-h/a", "--help", "-"},
       Kind::kAdd,
       0,
       {{Source::kWords, "-h/a"}, {Source::kWords, "--help"}, {Source::kWords, "-"}}},
      {{"add", "h/a", "--", "--"}, Kind::kAdd, 0, {{Source::kWords, "h/a"}, {Source::kWords, "--"}}},
      {{"add", "--help"}, Kind::kHelp, 0, {}},
      {{"add", "h/a", "-h"}, Kind::kHelp, 0, {}},
      {{"scan", "--help"}, Kind::kHelp, 0, {}},
      {{"scan", "--jobs", "2", "-h"}, Kind::kHelp, 0, {}},
      {{"list"}, Kind::kList, 0, {}},
      {{"list", "--help"}, Kind::kHelp, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    Command command = ParseCommandLine(c.args);
    EXPECT_EQ(command.kind, c.kind) << command.error;
    EXPECT_EQ(command.jobs, c.jobs);
    EXPECT_EQ(command.sources, c.sources);
  }
}

TEST(CommandLineTest, ReadsTheScanOptions) {
  struct Case {
    Args args;
    bool refresh;
    // An empty optional here means the option must stay unset, which is not the same as 0.
    std::optional<int> retries;
    std::optional<int> perHost;
    std::optional<double> waitSeconds;
    std::optional<std::string> userAgent;
  };
  // Both ends of the ranges are tried, as with 0 and 100 retries. A value in a word of its own may
  // hold "=", and "--user-agent=" sets an empty text rather than none.
  const std::vector<Case> cases = {
      {{"scan"}, false, {}, {}, {}, {}},
      {{"scan", "--refresh"}, true, {}, {}, {}, {}},
      {{"scan", "--retries", "0"}, false, 0, {}, {}, {}},
      {{"scan", "--retries=100", "--refresh"}, true, 100, {}, {}, {}},
      {{"scan", "--per-host", "1"}, false, {}, 1, {}, {}},
      {{"scan", "--per-host=1000"}, false, {}, 1000, {}, {}},
      {{"scan", "--wait", "0.5"}, false, {}, {}, 0.5, {}},
      {{"scan", "--wait=3600"}, false, {}, {}, 3600.0, {}},
      {{"scan", "--wait", "0"}, false, {}, {}, 0.0, {}},
      {{"scan", "--user-agent", "Mozilla/5.0 (X11; a=b)"}, false, {}, {}, {}, "Mozilla/5.0 (X11; a=b)"},
      {{"scan", "--user-agent="}, false, {}, {}, {}, ""},
      {{"scan", "--user-agent", "--refresh"}, false, {}, {}, {}, "--refresh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    Command command = ParseCommandLine(c.args);
    // ASSERT ends the whole test at a refused line, so the cases after it do not run.
    ASSERT_EQ(command.kind, Kind::kScan) << command.error;
    EXPECT_EQ(command.refresh, c.refresh);
    EXPECT_EQ(command.retries, c.retries);
    EXPECT_EQ(command.perHost, c.perHost);
    EXPECT_EQ(command.waitSeconds, c.waitSeconds);
    EXPECT_EQ(command.userAgent, c.userAgent);
  }
}

TEST(CommandLineTest, ReadsTheOptionsOfScanAndList) {
  struct Case {
    Args args;
    int jobs;
    bool quiet;
    bool json;
    std::string topic;
  };
  // Both spellings of quiet and of help are tried, and "--help" with no command must leave topic
  // empty, which stands for the whole program.
  const std::vector<Case> cases = {
      {{"scan", "--quiet"}, 0, true, false, ""},     {{"scan", "-q", "-j", "2"}, 2, true, false, ""},
      {{"scan", "--jobs=3"}, 3, false, false, ""},   {{"list", "--json"}, 0, false, true, ""},
      {{"scan", "--help"}, 0, false, false, "scan"}, {{"add", "-h"}, 0, false, false, "add"},
      {{"list", "--help"}, 0, false, false, "list"}, {{"--help"}, 0, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    Command command = ParseCommandLine(c.args);
    // The kind differs between rows, so only a usage error is ruled out.
    EXPECT_NE(command.kind, Kind::kUsageError) << command.error;
    EXPECT_EQ(command.jobs, c.jobs);
    EXPECT_EQ(command.quiet, c.quiet);
    EXPECT_EQ(command.json, c.json);
    EXPECT_EQ(command.topic, c.topic);
  }
}

TEST(CommandLineTest, EachCommandsHelpSaysWhatUsersAskFirst) {
  // std::string rather than auto: the list holds plain C strings, and the trace below joins them
  // with +.
  for (const std::string topic : {"", "scan", "add", "list"}) {
    SCOPED_TRACE("help about [" + topic + "]");
    std::string help = Window::HelpText(topic);
    // These must be in the help of each topic tried, the program's own (the empty topic) included,
    // since a user may read just one of them.
    for (const char* needed : {"usage: tarnwick", "Web1.html", "ZEL_PROGRAM_DIR", "ZEL_DRIVE_C",
                               "Exit status", "130", "143", "C:\\Tarnwick"}) {
      EXPECT_NE(help.find(needed), std::string::npos) << needed;
    }
  }
  // From here on a text is required only of the topics it concerns: the address rule for scan and
  // add, then one option each for add, scan and list.
  for (const std::string topic : {"scan", "add"})
    EXPECT_NE(Window::HelpText(topic).find("http:// or https://"), std::string::npos) << topic;
  EXPECT_NE(Window::HelpText("add").find("--local"), std::string::npos);
  EXPECT_NE(Window::HelpText("scan").find("--quiet"), std::string::npos);
  EXPECT_NE(Window::HelpText("list").find("--json"), std::string::npos);
}

TEST(CommandLineTest, RefusesWrongCommandsAndOptions) {
  // Near misses of valid lines: a value just outside its range (101 retries, 1001 per host), a
  // number with letters after it, an option of another command ("add" with "--jobs"), a flag given
  // a value, and a command after window options. An option that ends the line lacks its value even
  // if the words before it are right.
  const std::vector<Args> refused = {
      {"sacn"},
      {"--bogus"},
      {"-platform"},
      {"add"},
      {"add", "--"},
      {"add", "a", "--jobs", "b,c"},
      {"add", "-x"},
      {"add", "--bogus", "http://h/a"},
      {"add", "-i"},
      {"add", "--local"},
      {"add", "http://h/a", "--input"},
      {"list", "--jsn"},
      {"list", "extra"},
      {"--version", "extra"},
      {"--help", "extra"},
      {"scan", "--quiet=1"},
      {"scan", "extra"},
      {"scan", "--jobs"},
      {"scan", "--jobs", "0"},
      {"scan", "--jobs", "x"},
      {"scan", "--jobs=2x"},
      {"scan", "--jobs", "-1"},
      {"scan", "--retries"},
      {"scan", "--retries", "-1"},
      {"scan", "--retries", "101"},
      {"scan", "--retries", "two"},
      {"scan", "--per-host", "0"},
      {"scan", "--per-host", "1001"},
      {"scan", "--wait", "-0.5"},
      {"scan", "--wait", "3601"},
      {"scan", "--wait", "1s"},
      {"scan", "--wait", "nan"},
      {"scan", "--user-agent"},
      {"scan", "--user-agent", "bad\r\nX-Injected: 1"},
      {"scan", "--refresh=yes"},
      {"scan", "--"},
      {"scan", "-"},
      {"-platform", "offscreen", "scan"},
      {"search"},
      {"search", "--json"},
      {"search", "--limit", "0", "fox"},
      {"search", "fox", "--limit"},
      {"search", "--limit=11x", "fox"},
      {"index"},
      {"index", "--rebuild", "now"},
      {"index", "--rebiuld"},
  };
  for (const Args& args : refused) {
    Command command = ParseCommandLine(args);
    EXPECT_EQ(command.kind, Kind::kUsageError) << Joined(args);
    // A usage error without a reason would leave the user with nothing to go by.
    EXPECT_FALSE(command.error.empty()) << Joined(args);
  }
}

TEST(CommandLineTest, SearchTakesItsOptionsAnywhereAndTheRestAsTheQuery) {
  struct Case {
    Args args;
    Args query;
    bool json;
    int limit;
  };
  // An option of another command is no option here: "--jobs" goes into the query, and so does
  // "--json" after "--". The limit is 10 where none is given, and 10000 is the highest accepted.
  const std::vector<Case> cases = {
      {{"search", "fox"}, {"fox"}, false, 10},
      {{"search", "fox", "-dog", "--json"}, {"fox", "-dog"}, true, 10},
      {{"search", "--limit", "3", "a OR b"}, {"a OR b"}, false, 3},
      {{"search", "--limit=10000", "\"a b\""}, {"\"a b\""}, false, 10000},
      {{"search", "--", "--json", "-x"}, {"--json", "-x"}, false, 10},
      {{"search", "--jobs", "x*"}, {"--jobs", "x*"}, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    Command command = ParseCommandLine(c.args);
    ASSERT_EQ(command.kind, Kind::kSearch) << command.error;
    EXPECT_EQ(command.query, c.query);
    EXPECT_EQ(command.json, c.json);
    EXPECT_EQ(command.limit, c.limit);
  }
  // index has just this one valid form, so it needs no table.
  EXPECT_EQ(ParseCommandLine({"index", "--rebuild"}).kind, Kind::kIndexRebuild);
}

}  // namespace
