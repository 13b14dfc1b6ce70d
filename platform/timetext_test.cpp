/*
 * Checks the date, time, fraction and log line texts against exact strings, starting from a fixed
 * clock reading whose fields single cases overwrite.
 */
#include "platform/timetext.h"

#include <gtest/gtest.h>

#include "tests/support/fake_host.h"

namespace platform {
namespace {

using testing_support::August15;

TEST(TimeText, DateAndTimeFields) {
  ClockReading r = August15();
  EXPECT_EQ(DateText(r), "08-15-2004");
  EXPECT_EQ(TimeText(r), "17:03:15");
  // Midnight and a one-digit second show that each field is padded to two digits.
  r.hour = 0;
  r.minute = 0;
  r.second = 7;
  EXPECT_EQ(TimeText(r), "00:00:07");
}

TEST(TimeText, FractionAsASinglePrecisionCountShowsIt) {
  struct Case {
    int hour, minute, second;
    int64_t nanos;
    const char* expected;
  };
  // At 61395 s, 1'000'000 ns is less than half a float step, so the count rounds to the whole
  // second and the text is empty. Near zero the steps are far finer, and even 50'000 ns survives.
  const Case cases[] = {
      {17, 3, 15, 0, ""},
      {17, 3, 15, 250'000'000, ".25"},
      {17, 3, 15, 500'000'000, ".5"},
      // A float near 61395 holds steps of 1/256 s: .123 s is 31/256.
      {17, 3, 15, 123'000'000, ".1210938"},
      {17, 3, 15, 1'000'000, ""},
      {0, 0, 0, 250'000'000, ".25"},
      {0, 0, 0, 123'456'789, ".1234568"},
      {0, 0, 0, 50'000, ".00005"},
  };
  for (const Case& c : cases) {
    ClockReading r = August15(c.nanos);
    r.hour = c.hour;
    r.minute = c.minute;
    r.second = c.second;
    EXPECT_EQ(FractionText(r), c.expected)
        << c.hour << ":" << c.minute << ":" << c.second << " +" << c.nanos << "ns";
  }
}

TEST(TimeText, LogLineLayout) {
  EXPECT_EQ(LogLine(August15(250'000'000), "Database x"), "08-15-2004 17:03:15.25| Database x\r\n");
  EXPECT_EQ(LogLine(August15(), ""), "08-15-2004 17:03:15| \r\n");
}

}  // namespace
}  // namespace platform
