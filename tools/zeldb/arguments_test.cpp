/*
 * Holds the two parsers to tables of words they must accept or refuse, with each word traced in
 * brackets so that blanks and an empty word can be seen in a failure.
 */
#include "tools/zeldb/arguments.h"

#include <gtest/gtest.h>

#include <string>

namespace zeldb {
namespace {

TEST(ArgumentsTest, ReadsFlagsInEveryAcceptedForm) {
  const std::pair<std::string, bool> cases[] = {
      {"1", true},      {"0", false}, {"True", true}, {"False", false}, {"true", true},
      {"FALSE", false}, {"on", true}, {"off", false}, {"ON", true},     {"Off", false},
  };
  for (const auto& [word, expected] : cases) {
    SCOPED_TRACE("word: [" + word + "]");
    EXPECT_EQ(ParseFlag(word), expected);
  }
}

TEST(ArgumentsTest, RefusesWordsThatAreNoFlag) {
  // "on " and " 1" show that blanks are not trimmed, "T", "o" and "Truex" that only whole words
  // count.
  for (const std::string word : {"", "2", "-1", "yes", "no", "T", "on ", " 1", "Truex", "o"}) {
    SCOPED_TRACE("word: [" + word + "]");
    EXPECT_EQ(ParseFlag(word), std::nullopt);
  }
}

TEST(ArgumentsTest, ReadsDecimalNumbersOfThirtyTwoBits) {
  // The lowest value is written as a subtraction because C++ has no negative literals, and
  // 2147483648 alone does not fit an int32_t.
  const std::pair<std::string, int32_t> cases[] = {
      {"0", 0},
      {"7", 7},
      {"-12", -12},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
  };
  for (const auto& [word, expected] : cases) {
    SCOPED_TRACE("word: [" + word + "]");
    EXPECT_EQ(ParseNumber(word), expected);
  }
}

TEST(ArgumentsTest, RefusesWordsThatAreNoDecimalNumber) {
  // 2147483648 and -2147483649 lie one step outside the range.
  for (const std::string word : {"", "-", "+5", " 5", "5 ", "12abc", "0x10", "1e3", "1.5", "2147483648",
                                 "-2147483649", "99999999999999999999"}) {
    SCOPED_TRACE("word: [" + word + "]");
    EXPECT_EQ(ParseNumber(word), std::nullopt);
  }
}

}  // namespace
}  // namespace zeldb
