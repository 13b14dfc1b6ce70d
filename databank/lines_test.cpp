#include "databank/lines.h"

#include <gtest/gtest.h>

#include "databank/data.h"

namespace {

TEST(LineGrammar, KeyAndValueOfALine) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
  };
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
  EXPECT_FALSE(matcher.Matches("Temporary path"));
  EXPECT_FALSE(matcher.Matches("Temporary  path=x"));
  EXPECT_FALSE(Data::detail::KeyMatcher("").Matches("=x"));
}

TEST(LineGrammar, LinesEndAtLineFeedWithOrWithoutCarriageReturn) {
  std::vector<std::pair<std::string, int64_t>> lines;
  Data::detail::ForEachLine("a=1\r\n\r\nb=2\nlast", [&](std::string_view line, int64_t position) {
    lines.emplace_back(std::string(line), position);
    return true;
  });
  std::vector<std::pair<std::string, int64_t>> expected = {{"a=1", 0}, {"", 5}, {"b=2", 7}, {"last", 11}};
  EXPECT_EQ(lines, expected);
}

}  // namespace
