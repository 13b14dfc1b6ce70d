#include "logfiles/source_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "status/test_fixture.h"

namespace {

using testing_support::StatusTest;

class SourceLinesTest : public StatusTest {
 protected:
  SourceLinesTest() { StartAccess("Local ID=10.1.2.3\r\n"); }
};

TEST_F(SourceLinesTest, AddSourceLineTakesTheLocalIdForNoSource) {
  struct Case {
    std::string source;
    std::string text;
    std::string result;
  };
  // The source is trimmed only to see whether it is blank or 0.0.0.0. " host " therefore goes into
  // the line with its own blanks, which gives two blanks after the "=".
  const Case cases[] = {
      {"0.0.0.0", "M", "SET SOURCE = 10.1.2.3\r\nM"},
      {" 0.0.0.0 ", "M", "SET SOURCE = 10.1.2.3\r\nM"},
      {"", "M", "SET SOURCE = 10.1.2.3\r\nM"},
      {"   ", "M", "SET SOURCE = 10.1.2.3\r\nM"},
      {" host ", "line 1\r\nline 2", "SET SOURCE =  host \r\nline 1\r\nline 2"},
      {"host", "   ", ""},
      {"host", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.source + "] [" + c.text + "]");
    EXPECT_EQ(File::AddSourceLine(c.source, c.text), c.result);
  }
}

TEST_F(SourceLinesTest, SplitSourceLineSeparatesAWrittenSourceLineOnly) {
  struct Case {
    std::string text;
    std::string key;
    std::string value;
  };
  // The first row is a round trip in which the key comes back as "S" without the blanks that were
  // written. In the "b" row one CR LF goes from each end of the rest, so "M" keeps its second one.
  const Case cases[] = {
      {File::AddSourceLine(" S ", "M") + "\r\n", "S", "M"},
      {"set source = a\r\nM\r\n", "a", "M"},
      {"Set Source=b\r\n\r\nM\r\n\r\n", "b", "M\r\n"},
      {"SET SOURCE = x\r\n", "x", ""},
      // Blanks are trimmed before the line end goes: those before it stay.
      {"SET SOURCE = x\r\n  two\r\nlines  \r\n", "x", "two\r\nlines  "},
      // Not a source line of the written form: the whole text is the entry's.
      {"plain\r\ntext\r\n", "10.1.2.3", "plain\r\ntext\r\n"},
      {"SET SOURCE", "10.1.2.3", "SET SOURCE"},
      {"SET SOURCE = x", "10.1.2.3", "SET SOURCE = x"},
      {"SET SOURCE x\r\ny=z", "10.1.2.3", "SET SOURCE x\r\ny=z"},
      {"SET SOURC", "10.1.2.3", "SET SOURC"},
      {"", "10.1.2.3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Data::LineRecord split = File::SplitSourceLine(c.text);
    EXPECT_EQ(split.key, c.key);
    EXPECT_EQ(split.value, c.value);
  }
}

TEST_F(SourceLinesTest, StripLineEndsRemovesOneAtEachEndThenBlanks) {
  struct Case {
    std::string text;
    std::string result;
  };
  // Line ends go before blanks, so the blank after "A\r\n " shields that CR LF, which stays. A
  // lone CR or LF is no line end here.
  const Case cases[] = {
      {"\r\n", ""},        {"\r\n\r\nA\r\n\r\n", "\r\nA\r\n"},
      {" A \r\n", "A"},    {"\tA\r\n", "\tA"},
      {"A\r\n ", "A\r\n"}, {"\n A\r", "\n A\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(File::StripLineEnds(c.text), c.result);
  }
}

}  // namespace
