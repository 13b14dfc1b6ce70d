/*
 * Gives the start timeout and the poll interval the same text, a fresh tree for each row, and
 * compares what ReadWaitSettings returns with a table.
 */
#include "status/waits.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_tree.h"

namespace {

using testing_support::TempTree;

TEST(WaitSettingsTest, PlainDecimalSecondsOrTheDefault) {
  struct Case {
    const char* value;  // nullptr: unset
    double timeout;
    double interval;
  };
  // Only "0" separates the two settings: the timeout takes it, the interval falls back to 1.
  const Case cases[] = {
      {nullptr, 30, 1}, {"5", 5, 5}, {"0.25", 0.25, 0.25}, {"0", 0, 1},   {"-1", 30, 1},  {"abc", 30, 1},
      {"5s", 30, 1},    {"", 30, 1}, {"1e3", 30, 1},       {" 5", 30, 1}, {"inf", 30, 1}, {"nan", 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    TempTree tree;
    if (c.value) {
      tree.host().vars["ZEL_START_TIMEOUT"] = c.value;
      tree.host().vars["ZEL_POLL_INTERVAL"] = c.value;
    }
    STATUS::detail::WaitSettings settings = STATUS::detail::ReadWaitSettings();
    EXPECT_EQ(settings.startTimeout, c.timeout);
    // No row sets this variable, so its default must hold.
    EXPECT_EQ(settings.repairTimeout, 300);
    EXPECT_EQ(settings.pollInterval, c.interval);
  }
}

}  // namespace
