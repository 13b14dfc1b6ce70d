/*
 * Pins down which part of a text counts as its number, and how a double becomes a 32-bit integer.
 * Each reading is checked for both value and end, since a value of 0 alone cannot tell "0" from a
 * text without a number. The remaining tests cover overflow to infinity and the edges of the
 * integer range.
 */
#include "platform/leading_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace platform {
namespace {

TEST(LeadingNumberTest, ReadsTheNumberATextBeginsWith) {
  struct Case {
    std::string text;
    double value;
    size_t end;  // 0: the text begins with no number
  };
  // The end counts leading blanks, so "  7x" gives 3. Only spaces are skipped, and a sign must
  // touch its digits or point, so a tab or "- 5" gives none.
  const Case cases[] = {
      {"12", 12, 2},       {"  7x", 7, 3},
      {"3.5", 3.5, 3},     {".5", 0.5, 2},
      {"5.", 5, 2},        {"-4", -4, 2},
      {"+4", 4, 2},        {"-.25", -0.25, 4},
      {"0.4", 0.4, 3},     {"1 2", 1, 1},
      {"12 beats", 12, 2}, {"1.2.3", 1.2, 3},
      {"007", 7, 3},       {"1e3", 1, 1},
      {"1E+2", 1, 1},      {"2D1", 2, 1},
      {"2d-1", 2, 1},      {"2e", 2, 1},
      {"2E+", 2, 1},       {"2Dx", 2, 1},
      {"33000", 33000, 5}, {"2147483647", 2147483647, 10},
      {"", 0, 0},          {"   ", 0, 0},
      {"abc", 0, 0},       {"x12", 0, 0},
      {"-", 0, 0},         {".", 0, 0},
      {"+.", 0, 0},        {"e5", 0, 0},
      {"&H10", 0, 0},      {"&O17", 0, 0},
      {"- 5", 0, 0},       {"\t9", 0, 0},
  };
  for (const Case& c : cases) {
    LeadingNumber read = ReadLeadingNumber(c.text);
    EXPECT_DOUBLE_EQ(read.value, c.value) << "text: [" << c.text << "]";
    EXPECT_EQ(read.end, c.end) << "text: [" << c.text << "]";
  }
}

TEST(LeadingNumberTest, ANumberTooLargeForADoubleReadsAsAnInfinity) {
  // 400 nines exceed the largest double, about 1.8e308, yet the end still covers the whole text:
  // 401 characters with the sign.
  for (const std::string& text : {std::string(400, '9'), "-" + std::string(400, '9')}) {
    LeadingNumber read = ReadLeadingNumber(text);
    EXPECT_TRUE(std::isinf(read.value)) << "text: [" << text << "]";
    EXPECT_EQ(read.end, text.size()) << "text: [" << text << "]";
  }
}

TEST(LeadingNumberTest, NearestInt32RoundsHalvesToEvenWithinTheRange) {
  struct Case {
    double number;
    int32_t nearest;
  };
  const Case cases[] = {{0.4, 0},
                        {0.5, 0},
                        {1.5, 2},
                        {2.5, 2},
                        {3.5, 4},
                        {-2.5, -2},
                        {-0.4, 0},
                        {2147483647, 2147483647},
                        {-2147483648.0, INT32_MIN},
                        {2147483647.4, 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(NearestInt32(c.number), c.nearest) << "number: " << c.number;
  // The range applies after rounding: 2147483647.4 above comes back to the maximum, while
  // 2147483647.5 goes to its even neighbour 2147483648 and is refused.
  const double outside[] = {2147483647.5, 2147483648.0, -2147483648.6, 1e12, INFINITY, -INFINITY, NAN};
  for (double number : outside) EXPECT_FALSE(NearestInt32(number).has_value()) << "number: " << number;
}

}  // namespace
}  // namespace platform
