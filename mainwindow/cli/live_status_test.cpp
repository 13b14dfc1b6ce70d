/*
 * Checks the exact wording of the status line against a table of counts, byte totals and times.
 */
#include "mainwindow/cli/live_status.h"

#include <gtest/gtest.h>

#include <vector>

namespace Window {
namespace {

TEST(LiveStatusTest, TellsEntriesTransfersBytesAndRate) {
  struct Case {
    int32_t done;
    int32_t count;
    PageFetcher::Activity activity;
    double seconds;
    const char* status;
  };
  // The cases cover the singular "transfer", the missing rate at 0 seconds and the steps between
  // units. In the last, 1023 GB stays just below the step to TB, and over 100000 seconds gives
  // about 10984379 B/s, shown as 10.5 MB/s.
  const std::vector<Case> cases = {
      {0, 10, {0, 0}, 0, "0/10 entries done, 0 transfers under way, 0 B"},
      {3, 10, {1, 999}, 1, "3/10 entries done, 1 transfer under way, 999 B at 999 B/s"},
      {5, 100, {8, 1536}, 2, "5/100 entries done, 8 transfers under way, 1.5 KB at 768 B/s"},
      {9, 9, {2, 3 * 1024 * 1024}, 0.5, "9/9 entries done, 2 transfers under way, 3.0 MB at 6.0 MB/s"},
      {99999,
       100000,
       {8, 1023LL << 30},
       1e5,
       "99999/100000 entries done, 8 transfers under way, 1023.0 GB at 10.5 MB/s"},
  };
  for (const Case& c : cases) EXPECT_EQ(LiveStatus(c.done, c.count, c.activity, c.seconds), c.status);
}

}  // namespace
}  // namespace Window
