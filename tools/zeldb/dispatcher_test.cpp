/*
 * Calls RunOperation on a small table built in the fixture and checks both things a caller gets:
 * the returned problem text and what lands in the stream. A call that runs must return empty text;
 * a refused one must return its problem and print nothing. The lambdas in the table change a
 * counter and two flags of the fixture, which show whether an operation ran. Run empties the
 * stream before each call, while the counter and flags keep their values for a whole test.
 */
#include "tools/zeldb/dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace zeldb {
namespace {

using ::testing::HasSubstr;
using Words = std::vector<std::string>;

// The brackets keep empty words and blanks visible in a failure trace: {"Echo", ""} becomes
// [Echo][].
std::string Joined(const Words& words) {
  std::string text;
  for (const std::string& word : words) text += "[" + word + "]";
  return text;
}

// A table of stand-in operations, one for each kind of argument and result.
class DispatcherTest : public ::testing::Test {
 protected:
  // "Switch" is not listed because OperationTable adds that row itself. The lambdas may capture
  // this before the later members are initialised, as they run only once a test calls them.
  DispatcherTest()
      : table_({{
            .operations =
                {
                    {"Echo", {{"TEXT", ArgKind::kText}}, [](const Args& a) -> Result { return a.Text(0); }},
                    {"Subtract",
                     {{"A", ArgKind::kNumber}, {"B", ArgKind::kNumber}},
                     [](const Args& a) -> Result { return a.Number(0) - a.Number(1); }},
                    {"Not", {{"X", ArgKind::kFlag}}, [](const Args& a) -> Result { return !a.Flag(0); }},
                    {"Record",
                     {{"KEY", ArgKind::kText}, {"VALUE", ArgKind::kText}},
                     [](const Args& a) -> Result {
                       return Data::LineRecord{a.Text(0), a.Text(1)};
                     }},
                    {"Touch",
                     {},
                     [this](const Args&) -> Result {
                       // Touch has neither a result nor output, so this counter is the one trace
                       // of a run.
                       ++touched_;
                       return {};
                     }},
                },
            .switches =
                {
                    {"fastMode", [this](bool on) { fastMode_ = on; }},
                    {"quietMode", [this](bool on) { quietMode_ = on; }},
                },
        }}) {}

  // Runs words; returns the problem, leaves the output in out_.
  std::string Run(const Words& words) {
    // Without this, each case would also see the output of the cases before it.
    out_.str("");
    return RunOperation(table_, words, out_);
  }

  OperationTable table_;
  std::ostringstream out_;
  int touched_ = 0;
  bool fastMode_ = false;
  bool quietMode_ = false;
};

TEST_F(DispatcherTest, PrintsEachKindOfResult) {
  // A result ends with a line break even when its text is empty, which sets Echo of "" ("\n")
  // apart from Touch, which prints nothing.
  const std::pair<Words, std::string> cases[] = {
      {{"Echo", "a b"}, "a b\n"},
      {{"Echo", ""}, "\n"},
      {{"Echo", "two\nlines"}, "two\nlines\n"},
      {{"Subtract", "2", "5"}, "-3\n"},
      {{"Subtract", "-2147483648", "0"}, "-2147483648\n"},
      {{"Not", "off"}, "True\n"},
      {{"Not", "1"}, "False\n"},
      {{"Record", "Window state", "2"}, "Window state\n2\n"},
      {{"Record", "", ""}, "\n\n"},
      {{"Touch"}, ""},
      {{"echo", "x"}, "x\n"},
      {{"SUBTRACT", "1", "1"}, "0\n"},
      {{"nOT", "TRUE"}, "False\n"},
  };
  for (const auto& [words, expected] : cases) {
    SCOPED_TRACE("words: " + Joined(words));
    EXPECT_EQ(Run(words), "");
    EXPECT_EQ(out_.str(), expected);
  }
}

TEST_F(DispatcherTest, RefusesCallsThatDoNotFitTheTable) {
  // An empty word still counts as an argument, so Touch with "" is refused. 2147483648 is one
  // above the largest int32_t. A name typed as "echo" is reported in the table's spelling.
  const std::pair<Words, std::string> cases[] = {
      {{}, "no operation given"},
      {{"Ech", "x"}, R"(unknown operation "Ech")"},
      {{"Echo"}, "Echo takes 1 argument, 0 given; usage: Echo TEXT"},
      {{"echo", "a", "b"}, "Echo takes 1 argument, 2 given; usage: Echo TEXT"},
      {{"Touch", ""}, "Touch takes 0 arguments, 1 given; usage: Touch"},
      {{"Subtract", "1"}, "usage: Subtract A:number B:number"},
      {{"Subtract", "1", "x2"}, R"(Subtract: B must be a decimal number, not "x2")"},
      {{"Subtract", "2147483648", "1"}, R"(A must be a decimal number, not "2147483648")"},
      {{"Not", "maybe"}, R"(Not: X must be 1/0, True/False or on/off, not "maybe")"},
      {{"Switch", "slowMode", "on"}, R"(must name a switch (fastMode, quietMode), not "slowMode")"},
      {{"Switch", "fastMode", "yes"}, R"(STATE must be 1/0, True/False or on/off, not "yes")"},
      {{"Switch", "fastMode"}, "usage: Switch NAME STATE:flag"},
  };
  for (const auto& [words, problem] : cases) {
    SCOPED_TRACE("words: " + Joined(words));
    EXPECT_THAT(Run(words), HasSubstr(problem));
    EXPECT_EQ(out_.str(), "");
  }
  // The counter is not reset between cases, so one check after the loop covers them all.
  EXPECT_EQ(touched_, 0);
  EXPECT_FALSE(fastMode_);
}

TEST_F(DispatcherTest, SwitchSetsOnlyTheNamedSwitch) {
  EXPECT_EQ(Run({"Switch", "FASTMODE", "on"}), "");
  EXPECT_TRUE(fastMode_);
  EXPECT_FALSE(quietMode_);

  // Builds on the state left above: fastMode is still on here and must go off without disturbing
  // quietMode.
  EXPECT_EQ(Run({"switch", "quietMode", "True"}), "");
  EXPECT_EQ(Run({"Switch", "fastmode", "0"}), "");
  EXPECT_FALSE(fastMode_);
  EXPECT_TRUE(quietMode_);
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
}  // namespace zeldb
