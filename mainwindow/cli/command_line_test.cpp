#include "mainwindow/cli/command_line.h"

#include <gtest/gtest.h>

namespace {

using Window::Command;
using Window::ParseCommandLine;
using Args = std::vector<std::string>;
using Kind = Command::Kind;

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
    Args addresses;
  };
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
      {{"add", "http://h/a"}, Kind::kAdd, 0, {"http://h/a"}},
      {{"add", "a", "--jobs", "b,c"}, Kind::kAdd, 0, {"a", "--jobs", "b,c"}},
      {{"add", "http://h/a\r\nhttp://h/b\n"}, Kind::kAdd, 0, {"http://h/a\r\nhttp://h/b\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    Command command = ParseCommandLine(c.args);
    EXPECT_EQ(command.kind, c.kind) << command.error;
    EXPECT_EQ(command.jobs, c.jobs);
    EXPECT_EQ(command.addresses, c.addresses);
  }
}

TEST(CommandLineTest, RefusesWrongCommandsAndOptions) {
  const std::vector<Args> refused = {
      {"sacn"},
      {"--bogus"},
      {"-platform"},
      {"add"},
      {"scan", "extra"},
      {"scan", "--jobs"},
      {"scan", "--jobs", "0"},
      {"scan", "--jobs", "x"},
      {"scan", "--jobs=2x"},
      {"scan", "--jobs", "-1"},
      {"-platform", "offscreen", "scan"},
      {"add", "http://h/\x1b[2J"},
      {"add", "http://h/a", "http://h/\tb"},
      {"add", "http://h/\x7f"},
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
  EXPECT_EQ(ParseCommandLine({"index", "--rebuild"}).kind, Kind::kIndexRebuild);
}

}  // namespace
