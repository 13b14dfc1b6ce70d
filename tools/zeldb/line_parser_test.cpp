/*
 * Passes single lines to both forms of ParseLine, the one that views a line and the one that takes
 * it over, and expects the same words or the same refusal from each. A refusal must give the
 * reason and its column and leave no words. The last test looks at string capacities instead, to
 * see that the viewing form gives each word no more memory than it needs.
 */
#include "tools/zeldb/line_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zeldb {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Words = std::vector<std::string>;

struct AcceptedCase {
  std::string line;
  Words words;
};

TEST(LineParserTest, SplitsLinesIntoWords) {
  const AcceptedCase cases[] = {
      {"Query STATUS Pulse", {"Query", "STATUS", "Pulse"}},
      {"  Query \t STATUS   Pulse  ", {"Query", "STATUS", "Pulse"}},
      {R"(Set "URL list" "Number of entries" 3)", {"Set", "URL list", "Number of entries", "3"}},
      {R"(Set db "" x)", {"Set", "db", "", "x"}},
      {R"(WriteIoLog "say ""hi"" now")", {"WriteIoLog", R"(say "hi" now)"}},
      {R"(WriteIoLog """")", {"WriteIoLog", "\""}},
      {R"(WriteIoLog """""")", {"WriteIoLog", "\"\""}},
      {R"(Query C:\Prog\STATUS "C:\dir with blank\")",
       {"Query", R"(C:\Prog\STATUS)", R"(C:\dir with blank\)"}},
      {R"(Query \x\ \\)", {"Query", R"(\x\)", R"(\\)"}},
      {R"(KeyOfLine " a = b = c ")", {"KeyOfLine", " a = b = c "}},
      {"KeyOfLine \"tab\tinside\"", {"KeyOfLine", "tab\tinside"}},
      {"Query db a#b", {"Query", "db", "a#b"}},
      {"Query db #", {"Query", "db", "#"}},
      {"Query db =x", {"Query", "db", "=x"}},
      {"ClearAllCaches", {"ClearAllCaches"}},
      {"\"Query\"", {"Query"}},
      {"", {}},
      {"   \t ", {}},
      {"# a comment with \"unbalanced quote", {}},
      {"   # an indented comment", {}},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE("line: [" + c.line + "]");
    // c.line is a const lvalue, which cannot bind to std::string&&, so this picks the string_view
    // form.
    const ParsedLine parsed = ParseLine(c.line);
    ASSERT_TRUE(parsed.ok()) << parsed.problem;
    EXPECT_THAT(parsed.words, ElementsAreArray(c.words));
    // A line given away makes its longest word in its own storage.
    const ParsedLine given = ParseLine(std::string(c.line));
    ASSERT_TRUE(given.ok()) << given.problem;
    // Also catches a longest word that lands in the wrong place or keeps leftovers of its line: in
    // "Query STATUS Pulse" it is the second word that reuses the storage.
    EXPECT_THAT(given.words, ElementsAreArray(c.words)) << "line given away";
  }
}

struct RefusedCase {
  std::string line;
  std::string problem;
};

TEST(LineParserTest, RefusesMalformedQuoting) {
  // Columns count from 1. An unclosed quote is reported where it opens, even after a "" pair: in
  // the second case that is column 10, not the end of the line. The other refusals point at the
  // character that breaks the rule, such as the k in "db"key at column 11.
  const RefusedCase cases[] = {
      {R"(Query "STATUS)", "never closed at column 7"},
      {R"(Query db "a""b)", "never closed at column 10"},
      {R"(Query db """)", "never closed at column 10"},
      {R"(")", "never closed at column 1"},
      {R"(Query db key"x y")", "inside an unquoted word at column 13"},
      {R"(Query db ab")", "inside an unquoted word at column 12"},
      {R"(Query "db"key)", "after a closing double quote at column 11"},
      {R"(Query "a""b"c)", "after a closing double quote at column 13"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE("line: [" + c.line + "]");
    for (const ParsedLine& parsed : {ParseLine(c.line), ParseLine(std::string(c.line))}) {
      EXPECT_FALSE(parsed.ok());
      EXPECT_THAT(parsed.problem, HasSubstr(c.problem));
      // Holds although earlier words such as Query were well formed, because words are cut out
      // only after the whole line is accepted.
      EXPECT_TRUE(parsed.words.empty());
    }
  }
}

// A long word is cut out at its own length: a word grown a character at a time
// would hold up to twice its length.
TEST(LineParserTest, LongWordsTakeTheirOwnLength) {
  const std::string plain(100'000, 'p');
  // The expected text has one quote where the line has two, so the 100,003 characters inside the
  // quotes become a word of 100,002.
  const std::string quoted = std::string(50'000, 'q') + " \"" + std::string(50'000, 'r');
  const AcceptedCase cases[] = {
      {"Echo " + plain, {"Echo", plain}},
      {plain + " x \"\"\"\"", {plain, "x", "\""}},
      {"Echo \"" + std::string(50'000, 'q') + " \"\"" + std::string(50'000, 'r') + "\" x",
       {"Echo", quoted, "x"}},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE("line of " + std::to_string(c.line.size()) + " bytes");
    const ParsedLine parsed = ParseLine(c.line);
    ASSERT_TRUE(parsed.ok()) << parsed.problem;
    EXPECT_EQ(parsed.words, c.words);
    for (const std::string& word : parsed.words) {
      // A short word such as "x" may sit in the string object's built-in buffer, whose capacity
      // exceeds the word's size, so the capacity of an empty string is allowed as well.
      EXPECT_LE(word.capacity(), std::max(word.size(), std::string().capacity()));
    }
  }
}

}  // namespace
}  // namespace zeldb
