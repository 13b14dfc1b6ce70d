/*
 * Pins down which texts count as numbers and how rounding treats halves and the ends of the 16-bit
 * range.
 */
#include "mainwindow/numbers.h"

#include <gtest/gtest.h>

namespace {

using Window::NearestInt16;
using Window::WholeTextNumber;

TEST(NumbersTest, WholeTextNumberTakesOnlyANumberAsAWhole) {
  struct Case {
    const char* text;
    double number;
  };
  const Case numbers[] = {{"1", 1}, {" 2 ", 2}, {"1.5", 1.5}, {"-0", 0}, {".5", 0.5}};
  for (const Case& c : numbers) {
    std::optional<double> read = WholeTextNumber(c.text);
    ASSERT_TRUE(read.has_value()) << "text: [" << c.text << "]";
    EXPECT_DOUBLE_EQ(*read, c.number) << "text: [" << c.text << "]";
  }
  // Number-like texts are refused too: a lone sign or point, a hexadecimal prefix, and exponents
  // even when complete, as in "2E0".
  const char* refused[] = {"", "  ", "abc", "1abc", "1 2", "-", ".", "&H1", "2E0", "2D1", "2e"};
  for (const char* text : refused)
    EXPECT_FALSE(WholeTextNumber(text).has_value()) << "text: [" << text << "]";
}

TEST(NumbersTest, NearestInt16RoundsHalvesToEven) {
  struct Case {
    double number;
    int16_t nearest;
  };
  const Case cases[] = {{0.5, 0},   {1.5, 2}, {2.5, 2},       {3.5, 4},
                        {-2.5, -2}, {2.6, 3}, {32767, 32767}, {-32768, -32768}};
  for (const Case& c : cases) EXPECT_EQ(NearestInt16(c.number), c.nearest) << "number: " << c.number;
  // The range is checked after rounding: 32767.5 goes to the even 32768 and -32768.6 to -32769,
  // both just outside.
  const double outside[] = {32767.5, 32768, -32768.6, 1e9};
  for (double number : outside) EXPECT_FALSE(NearestInt16(number).has_value()) << "number: " << number;
}

}  // namespace
