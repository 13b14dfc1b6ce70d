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
  };
  for (const Args& args : refused) {
    Command command = ParseCommandLine(args);
    EXPECT_EQ(command.kind, Kind::kUsageError) << Joined(args);
    EXPECT_FALSE(command.error.empty()) << Joined(args);
  }
}

}  // namespace
