/*
 * Two tables of queries drive ParseQuery. One pairs accepted text with the exact expression for
 * the full-text engine, the other pairs refused text with the byte at which the error must point.
 * The expressions are compared as strings and not run against an index.
 */
#include "mainwindow/search/search_query.h"

#include <gtest/gtest.h>

namespace {

using search::ParsedQuery;
using search::ParseQuery;

TEST(SearchQueryTest, TurnsEachFormIntoTheEnginesQuotedExpression) {
  struct Case {
    std::string query;
    std::string match;
  };
  // Only a bare, upper-case OR joins words: "or", "NOT" and a quoted "OR" come out as words to
  // look for. Exclusions nest from the left, so two of them wrap the wanted part twice.
  const std::vector<Case> cases = {
      {"fox", R"(("fox"))"},
      {"  quick   fox ", R"(("quick") AND ("fox"))"},
      {"\"quick brown\" fox", R"(("quick brown") AND ("fox"))"},
      {"jump*", R"(("jump" *))"},
      {"a OR b", R"(("a" OR "b"))"},
      {"a b OR c OR d", R"(("a") AND ("b" OR "c" OR "d"))"},
      {"fox -dog -\"red hen\"", "(((\"fox\")) NOT \"dog\") NOT \"red hen\""},
      {"or and NOT", R"(("or") AND ("and") AND ("NOT"))"},
      {"\"OR\"", R"(("OR"))"},
      {"title:x", R"(("title:x"))"},
      {"caf\xC3\xA9", "(\"caf\xC3\xA9\")"},
      {"e-mail*", R"(("e-mail" *))"},
      {"(a", R"(("(a"))"},
  };
  for (const Case& c : cases) {
    ParsedQuery parsed = ParseQuery(c.query);
    EXPECT_TRUE(parsed.ok) << c.query << ": " << parsed.error;
    EXPECT_EQ(parsed.match, c.match) << c.query;
  }
}

TEST(SearchQueryTest, RefusesAWrongQueryAndSaysWhere) {
  struct Case {
    std::string query;
    size_t at;
  };
  // Offsets count bytes from 0 and point at the part that is wrong: in fox "a"b the closing quote
  // is byte 6, so the b that touches it is byte 7.
  const std::vector<Case> refused = {
      {"", 0},
      {"   ", 0},
      {"fox \"brown dog", 4},
      {"fox \"\"", 4},
      {"fox \"a\"b", 7},
      {"fox\"s", 3},
      {"OR fox", 0},
      {"fox OR", 4},
      {"fox OR OR dog", 4},
      {"fox -dog OR cat", 9},
      {"fox OR -cat", 4},
      {"fox -", 4},
      {"-fox", 0},
      {"-fox -dog", 0},
      {"fox *", 4},
      {"a*b", 1},
      {"!!!", 0},
      {"fox \"...\"", 4},
  };
  for (const Case& c : refused) {
    ParsedQuery parsed = ParseQuery(c.query);
    EXPECT_FALSE(parsed.ok) << c.query;
    EXPECT_FALSE(parsed.error.empty()) << c.query;
    EXPECT_EQ(parsed.errorAt, c.at) << c.query << ": " << parsed.error;
  }
}

}  // namespace
