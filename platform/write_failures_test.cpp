/*
 * Checks that the first message outlasts later reports until a clear, and that threads do not
 * share it.
 */
#include "platform/write_failures.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

TEST(WriteFailuresTest, KeepsTheFirstFailureUntilCleared) {
  ClearWriteFailure();
  EXPECT_FALSE(WriteFailure());
  ReportWriteFailure("the disk is full");
  ReportWriteFailure("the swap file could not be removed");
  EXPECT_EQ(WriteFailure(), "the disk is full");
  ClearWriteFailure();
  EXPECT_FALSE(WriteFailure());
}

TEST(WriteFailuresTest, EachThreadKeepsItsOwn) {
  ClearWriteFailure();
  // The join lets the other thread's report finish first, so the empty result below cannot be a
  // matter of timing.
  std::thread([] { ReportWriteFailure("elsewhere"); }).join();
  EXPECT_FALSE(WriteFailure());
}

}  // namespace
}  // namespace platform
