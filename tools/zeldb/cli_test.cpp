/*
 * Runs the command line inside the test process against a small table of its own, with string
 * streams for input, output and errors. The two sample operations give their arguments back, so
 * the output shows how words were split and converted. Each test checks the exit status together
 * with the text on one or both output streams.
 */
#include "tools/zeldb/cli.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/temp_tree.h"
#include "tools/zeldb/dispatcher.h"

namespace zeldb {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Words = std::vector<std::string>;

class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest()
      : table_({{
            .operations =
                {
                    {"Echo", {{"TEXT", ArgKind::kText}}, [](const Args& a) -> Result { return a.Text(0); }},
                    {"Repeat",
                     {{"TEXT", ArgKind::kText}, {"TIMES", ArgKind::kNumber}},
                     [](const Args& a) -> Result {
                       std::string text;
                       // A count of 0 or less leaves the text empty.
                       for (int32_t i = 0; i < a.Number(1); ++i) text += a.Text(0);
                       return text;
                     }},
                },
            .switches = {{"fastMode", [](bool) {}}},
        }}) {}

  // Clears both output streams first, so a test can call it several times and see only the text of
  // the last run.
  int Run(const Words& args, const std::string& input = "") {
    std::istringstream in(input);
    out_.str("");
    err_.str("");
    return RunCommandLine(table_, args, in, out_, err_);
  }

  OperationTable table_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(CommandLineTest, RunsOneOperationFromItsWords) {
  // The lower-case name must still find Repeat. The text is already one word here, so its quotes
  // and its last blank are plain characters and come out twice.
  EXPECT_EQ(Run({"repeat", "a \"b\" ", "2"}), 0);
  EXPECT_EQ(out_.str(), "a \"b\" a \"b\" \n");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(CommandLineTest, RunsStandardInputAsAScript) {
  EXPECT_EQ(Run({"-"}, "Echo \"x y\"\nRepeat z 3\n"), 0);
  EXPECT_EQ(out_.str(), "x y\nzzz\n");
}

TEST_F(CommandLineTest, RunsAScriptFile) {
  testing_support::TempTree tree;
  // The lines end in CRLF, and no carriage return may show up in the output. The "-" is an
  // ordinary text here, so two of it give "--".
  tree.Write("C:\\script.zdb", "# greeting\r\nEcho hello\r\nRepeat - 2\r\n");
  EXPECT_EQ(Run({"-f", tree.Host("C:\\script.zdb")}), 0);
  EXPECT_EQ(out_.str(), "hello\n--\n");

  // The first line has run and printed before the second is refused, so its output stays.
  tree.Write("C:\\bad.zdb", "Echo one\nEcho\n");
  EXPECT_EQ(Run({"-f", tree.Host("C:\\bad.zdb")}), kUsageError);
  EXPECT_EQ(out_.str(), "one\n");
  EXPECT_THAT(err_.str(), HasSubstr(tree.Host("C:\\bad.zdb") + " line 2: Echo takes 1"));
}

TEST_F(CommandLineTest, HelpListsEveryOperationAndSwitch) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_THAT(out_.str(), StartsWith("usage: zeldb OPERATION [ARG...]"));
  // Switch is not among the operations handed to the table above, yet the help must list it.
  for (const std::string line :
       {"  Switch NAME STATE:flag\n", "  Echo TEXT\n", "  Repeat TEXT TIMES:number\n", " fastMode\n"}) {
    EXPECT_THAT(out_.str(), HasSubstr(line));
  }
  EXPECT_EQ(err_.str(), "");
}

TEST_F(CommandLineTest, RefusesCommandLinesItCannotRun) {
  // These stop at different stages: some at the options, some in the lookup or conversion of an
  // operation's words, the last one at opening the file.
  const std::pair<Words, std::string> cases[] = {
      {{}, "no operation given"},
      {{"Ech", "x"}, "unknown operation \"Ech\""},
      {{"Echo"}, "Echo takes 1 argument, 0 given"},
      {{"Repeat", "a", "two"}, "Repeat: TIMES must be a decimal number, not \"two\""},
      {{"--version"}, "unknown option --version"},
      {{"--help", "Echo"}, "--help takes no arguments"},
      {{"-", "Echo"}, "- takes no arguments"},
      {{"-f"}, "-f takes exactly one FILE"},
      {{"-f", "a", "b"}, "-f takes exactly one FILE"},
      {{"-f", "/nonexistent/zeldb-script"}, "cannot read /nonexistent/zeldb-script"},
  };
  for (const auto& [args, problem] : cases) {
    SCOPED_TRACE("args: " + ::testing::PrintToString(args));
    // Standard input holds a valid operation each time, so the empty output below shows that a
    // refused command line does not fall back to running it.
    EXPECT_EQ(Run(args, "Echo from-stdin\n"), kUsageError);
    EXPECT_THAT(err_.str(), StartsWith("zeldb: " + problem));
    EXPECT_EQ(out_.str(), "");
  }
}

}  // namespace
}  // namespace zeldb
