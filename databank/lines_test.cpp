/*
 * Pins the line grammar from three sides: how a line splits into key and value, which lines a key
 * matches, and where lines begin and end. The in-memory splitter is checked against offsets worked
 * out by hand, then serves as the reference for the block-wise file reader.
 */
#include "databank/lines.h"

#include <gtest/gtest.h>

#include "databank/data.h"
#include "tests/support/temp_tree.h"

namespace {

TEST(LineGrammar, KeyAndValueOfALine) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
  };
  // Only the first "=" splits, so " a = b = c " gives "a" and "b = c". Without "=" the key is
  // empty and the whole line is the value. Tabs are not blanks, so they stay.
  const Case cases[] = {
      {" a = b = c ", "a", "b = c"},
      {"abc", "", "abc"},
      {"=x", "", "x"},
      {"Window state=2", "Window state", "2"},
      {"Window state = 2", "Window state", "2"},
      {"k=", "k", ""},
      {"\tk\t=\tv\t", "\tk\t", "\tv\t"},
      {"", "", ""},
      {"   ", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Data::KeyOfLine(c.line), c.key) << "line: [" << c.line << "]";
    EXPECT_EQ(Data::ValueOfLine(c.line), c.value) << "line: [" << c.line << "]";
  }
}

TEST(LineGrammar, KeysMatchTrimmedAndWithoutRegardToCase) {
  Data::detail::KeyMatcher matcher("temporary PATH ");
  EXPECT_TRUE(matcher.Matches("Temporary path=C:\\Temp"));
  EXPECT_TRUE(matcher.Matches("  TEMPORARY PATH  =  x"));
  // The line ends after the key's 14 characters, with no "=" to follow them.
  EXPECT_FALSE(matcher.Matches("Temporary path"));
  // Blanks inside a key count: the second one shifts "path" by one, so the last-letter check
  // already compares "T" with "H".
  EXPECT_FALSE(matcher.Matches("Temporary  path=x"));
  EXPECT_FALSE(Data::detail::KeyMatcher("").Matches("=x"));
}

TEST(LineGrammar, LinesEndAtLineFeedWithOrWithoutCarriageReturn) {
  std::vector<std::pair<std::string, int64_t>> lines;
  Data::detail::ForEachLine("a=1\r\n\r\nb=2\nlast", [&](std::string_view line, int64_t position) {
    lines.emplace_back(std::string(line), position);
    return true;
  });
  // The empty line at 5 is a bare CR LF; "b=2" fills 7 to 9 and its LF 10, so "last" starts at 11.
  std::vector<std::pair<std::string, int64_t>> expected = {{"a=1", 0}, {"", 5}, {"b=2", 7}, {"last", 11}};
  EXPECT_EQ(lines, expected);
}

// Lines longer than the reader's block, in the file's first block and after it, with
// and without a line end: the reader gives what splitting the bytes in memory gives.
TEST(LineGrammar, FileReaderAgreesWithInMemoryLinesOnLongLines) {
  const std::string longLine(300'000, 'v');
  // In the last case no LF follows the CR, so the CR belongs to the line, which is 300,001 bytes
  // long.
  const std::string cases[] = {
      "k=" + longLine + "\r\n",
      "a=1\r\nk=" + longLine + "\r\nb=2\r\n",
      std::string(70'000, 'a') + "\r\n" + longLine + "\r\n" + longLine + "x",
      longLine + "\r",
  };
  testing_support::TempTree tree;
  for (const std::string& content : cases) {
    SCOPED_TRACE("content of " + std::to_string(content.size()) + " bytes");
    std::vector<std::pair<std::string, int64_t>> expected, read;
    Data::detail::ForEachLine(content, [&](std::string_view line, int64_t position) {
      expected.emplace_back(std::string(line), position);
      return true;
    });
    tree.Write("C:\\lines", content);
    platform::File file = platform::File::OpenHost(tree.Host("C:\\lines"), platform::OpenMode::kRead, false);
    Data::detail::LineReader reader(file);
    std::string_view line;
    int64_t position = 0;
    while (reader.Next(line, position)) read.emplace_back(std::string(line), position);
    // Next returns false at the end of the file and on a failed read alike; only failed() tells
    // them apart.
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(read, expected);
  }
}

}  // namespace
