#include "mainwindow/numbers.h"

#include <gtest/gtest.h>

namespace {

using Window::LeadingNumber;
using Window::NearestInt16;
using Window::WholeTextNumber;

TEST(NumbersTest, LeadingNumberReadsWhatTheTextBeginsWith) {
  struct Case {
    const char* text;
    double number;
  };
  const Case cases[] = {
      {"", 0},   {"abc", 0},  {"12", 12},   {"  7x", 7},    {"3.5", 3.5}, {"-4", -4},
      {"+4", 4}, {"1 2", 12}, {"\t9\n", 9}, {".5", 0.5},    {"1e2", 100}, {"1D2", 100},
      {"2e", 2}, {"2e+", 2},  {"-", 0},     {"1.2.3", 1.2}, {"x12", 0},   {"40000", 40000},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.number) << "text: [" << c.text << "]";
}

TEST(NumbersTest, WholeTextNumberTakesOnlyANumberAsAWhole) {
  struct Case {
    const char* text;
    double number;
  };
  const Case numbers[] = {{"1", 1}, {" 2 ", 2}, {"1.5", 1.5}, {"-0", 0}, {"2E0", 2}};
  for (const Case& c : numbers) {
    std::optional<double> read = WholeTextNumber(c.text);
    ASSERT_TRUE(read.has_value()) << "text: [" << c.text << "]";
    EXPECT_DOUBLE_EQ(*read, c.number) << "text: [" << c.text << "]";
  }
  const char* refused[] = {"", "  ", "abc", "1abc", "1 2", "-", "."};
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
  const double outside[] = {32767.5, 32768, -32768.6, 1e9};
  for (double number : outside) EXPECT_FALSE(NearestInt16(number).has_value()) << "number: " << number;
}

}  // namespace
