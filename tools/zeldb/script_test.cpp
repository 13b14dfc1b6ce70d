/*
 * Runs short scripts from a string against a small table of two operations and compares output,
 * messages and exit status. Count shows by its rising number that lines share one state, and Echo
 * shows how a line was split into words. No real module is called, so only the running and parsing
 * of scripts and the dispatch are tested.
 */
#include "tools/zeldb/script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "tools/zeldb/dispatcher.h"

namespace zeldb {
namespace {

using ::testing::HasSubstr;

// A counter that lives as long as the table: its value shows whether the lines of a
// script share one state.
class ScriptTest : public ::testing::Test {
 protected:
  // The Count row captures this and touches count_ only when it runs. That is why table_ may be
  // built before count_, which is declared after it.
  ScriptTest()
      : table_({{
            .operations =
                {
                    {"Count", {}, [this](const Args&) -> Result { return ++count_; }},
                    {"Echo", {{"TEXT", ArgKind::kText}}, [](const Args& a) -> Result { return a.Text(0); }},
                },
            .switches = {},
        }}) {}

  // Needed where one test runs several scripts on the same fixture; otherwise counts and output
  // would carry over from case to case.
  void Reset() {
    count_ = 0;
    out_.str("");
    err_.str("");
  }

  int Run(const std::string& script) {
    std::istringstream in(script);
    return RunScript(table_, in, "test.zdb", out_, err_);
  }

  OperationTable table_;
  std::ostringstream out_;
  std::ostringstream err_;
  int32_t count_ = 0;
};

TEST_F(ScriptTest, RunsEveryLineInOneState) {
  // The comment, the empty line and the line of spaces print nothing. In the quoted word each
  // doubled quote stands for one, and the CR is gone from the output. The lower-case count still
  // finds Count and prints 2, and the last line runs although it has no line end.
  EXPECT_EQ(Run("Count\n"
                "# a comment\n"
                "\n"
                "   \n"
                "Echo \"a \"\"b\"\" c\"\r\n"
                "count\n"
                "Echo last"),
            0);
  EXPECT_EQ(out_.str(), "1\na \"b\" c\n2\nlast\n");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(ScriptTest, EmptyScriptRunsNothing) {
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(out_.str(), "");
}

struct RefusedScript {
  std::string script;
  std::string outputBefore;  // what the lines before the refused one printed
  std::string report;
};

TEST_F(ScriptTest, StopsAtTheFirstRefusedLineAndNamesIt) {
  const RefusedScript cases[] = {
      {"Count\nBogus\nCount\n", "1\n", "zeldb: test.zdb line 2: unknown operation \"Bogus\""},
      {"Count\n\n# x\nEcho\nCount\n", "1\n", "test.zdb line 4: Echo takes 1 argument, 0 given"},
      {"Echo \"open\nCount\n", "", "test.zdb line 1: a double quote that is never closed"},
      {"Count\r\nCount \r\nEcho a b\r\nCount\r\n", "1\n2\n", "test.zdb line 3: Echo takes 1 argument"},
  };
  for (const RefusedScript& c : cases) {
    SCOPED_TRACE("script: [" + c.script + "]");
    Reset();
    EXPECT_EQ(Run(c.script), kUsageError);
    // Output from before the refused line stays, and the Count after it must not have run.
    EXPECT_EQ(out_.str(), c.outputBefore);
    // Only a part of the message is compared, so the wording around it may change.
    EXPECT_THAT(err_.str(), HasSubstr(c.report));
  }
}

}  // namespace
}  // namespace zeldb
