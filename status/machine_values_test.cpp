/*
 * Checks how the local ID and the pulse are read, judging calls by their result, their log lines
 * and the databank left behind. Loops reset the modules before each case, so no cached ID or
 * located path carries over. The log is rotated just before the calls to be judged, which keeps
 * earlier lines out of the counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "status/test_fixture.h"

namespace {

using testing_support::kStatusDatabank;
using testing_support::StatusTest;

class MachineValuesTest : public StatusTest {};

TEST_F(MachineValuesTest, WithoutALocalIdTheAnswerIsEmptyAndNothingIsWritten) {
  StartAccess("Other=1\r\n");
  STATUS::RotateStatusLog(false);
  EXPECT_EQ(STATUS::RetrieveLocalId(), "");
  EXPECT_EQ(STATUS::RetrieveLocalId(), "");
  EXPECT_EQ(StatusFile(), "Other=1\r\n");
  // Two lines for two calls: an empty ID is never served from the cache, so each call reads the
  // databank again.
  EXPECT_EQ(LogCount("Retrieved local ID as []"), 2u);
}

TEST_F(MachineValuesTest, TheLocalIdCacheAnswersWithoutReadingOnlyWhileSwitchedOn) {
  for (bool cacheOn : {false, true}) {
    SCOPED_TRACE(cacheOn ? "cache on" : "cache off");
    ResetModules();
    StartAccess("Local ID=10.0.0.7\r\n");
    STATUS::SetLocalIdCacheOn(cacheOn);
    EXPECT_EQ(STATUS::RetrieveLocalId(), "10.0.0.7");
    // Changing the ID behind the module's back shows where the answer comes from: the cache gives
    // the old ID and logs nothing, a read gives the new one and logs a line.
    tree.Write(kStatusDatabank, "Local ID=10.0.0.99\r\n");
    STATUS::RotateStatusLog(false);
    EXPECT_EQ(STATUS::RetrieveLocalId(), cacheOn ? "10.0.0.7" : "10.0.0.99");
    EXPECT_EQ(StatusLog().size(), cacheOn ? 0u : 1u);
  }
}

TEST_F(MachineValuesTest, PulseDefaultsToAThousandAndRoundsHalvesToEven) {
  struct Case {
    std::string stored;  // the Pulse line, empty for none
    int32_t pulse;
    std::string fileAfter;
    std::string logged;
  };
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 0.5 gives 0, which the default
  // then replaces in the file. The log shows the number before rounding, so 99999999999 appears in
  // full although the result is held at the int32_t maximum.
  const Case cases[] = {
      {"", 1000, "Other=1\r\nPulse=1000\r\n", "[ 1000]"},
      {"Pulse=0\r\n", 1000, "Other=1\r\nPulse=1000\r\n", "[ 1000]"},
      {"Pulse=abc\r\n", 1000, "Other=1\r\nPulse=1000\r\n", "[ 1000]"},
      {"Pulse=250\r\n", 250, "Other=1\r\nPulse=250\r\n", "[ 250]"},
      {"Pulse=2.5\r\n", 2, "Other=1\r\nPulse=2.5\r\n", "[ 2.5]"},
      {"Pulse=3.5\r\n", 4, "Other=1\r\nPulse=3.5\r\n", "[ 3.5]"},
      {"Pulse=-7\r\n", -7, "Other=1\r\nPulse=-7\r\n", "[-7]"},
      {"Pulse=12 beats\r\n", 12, "Other=1\r\nPulse=12 beats\r\n", "[ 12]"},
      {"Pulse=1e3\r\n", 1, "Other=1\r\nPulse=1e3\r\n", "[ 1]"},
      // Whatever rounds to 0 is replaced by the default.
      {"Pulse=0.5\r\n", 1000, "Other=1\r\nPulse=1000\r\n", "[ 1000]"},
      {"Pulse=.5\r\n", 1000, "Other=1\r\nPulse=1000\r\n", "[ 1000]"},
      {"Pulse=0.4\r\n", 1000, "Other=1\r\nPulse=1000\r\n", "[ 1000]"},
      {"Pulse=-.25\r\n", 1000, "Other=1\r\nPulse=1000\r\n", "[ 1000]"},
      {"Pulse=0.51\r\n", 1, "Other=1\r\nPulse=0.51\r\n", "[ .51]"},
      // Odd text is read as every stored number is.
      {"Pulse=1 2\r\n", 1, "Other=1\r\nPulse=1 2\r\n", "[ 1]"},
      {"Pulse=2D1\r\n", 2, "Other=1\r\nPulse=2D1\r\n", "[ 2]"},
      {"Pulse=+3\r\n", 3, "Other=1\r\nPulse=+3\r\n", "[ 3]"},
      {"Pulse=&H10\r\n", 1000, "Other=1\r\nPulse=1000\r\n", "[ 1000]"},
      {"Pulse=99999999999\r\n", 2147483647, "Other=1\r\nPulse=99999999999\r\n", "[ 99999999999]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ResetModules();
    StartAccess("Other=1\r\n" + c.stored);
    // Locating writes log lines of its own, so it is done before the rotation.
    STATUS::LocateStatusDatabank();
    STATUS::RotateStatusLog(false);
    EXPECT_EQ(STATUS::RetrievePulse(), c.pulse);
    EXPECT_EQ(StatusFile(), c.fileAfter);
    EXPECT_EQ(StatusLog(), std::vector<std::string>{"Retrieved ZEL Pulse as " + c.logged});
  }
}

}  // namespace
