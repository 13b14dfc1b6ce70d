#include "mainwindow/cli/command_line.h"

#include <gtest/gtest.h>

#include <optional>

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

TEST(CommandLineTest, ReadsTheScanOptions) {
  struct Case {
    Args args;
    bool refresh;
    std::optional<int> retries;
    std::optional<int> perHost;
    std::optional<double> waitSeconds;
    std::optional<std::string> userAgent;
  };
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
    ASSERT_EQ(command.kind, Kind::kScan) << command.error;
    EXPECT_EQ(command.refresh, c.refresh);
    EXPECT_EQ(command.retries, c.retries);
    EXPECT_EQ(command.perHost, c.perHost);
    EXPECT_EQ(command.waitSeconds, c.waitSeconds);
    EXPECT_EQ(command.userAgent, c.userAgent);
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
      {"add", "http://h/\x1b[2J"},
      {"add", "http://h/a", "http://h/\tb"},
      {"add", "http://h/\x7f"},
  };
  for (const Args& args : refused) {
    Command command = ParseCommandLine(args);
    EXPECT_EQ(command.kind, Kind::kUsageError) << Joined(args);
    EXPECT_FALSE(command.error.empty()) << Joined(args);
  }
}

}  // namespace
