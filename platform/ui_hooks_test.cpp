/*
 * Checks that installed hooks receive the calls unaltered and that an empty hook brings back the
 * standard error output.
 */
#include "platform/ui_hooks.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

class UiHooksTest : public ::testing::Test {
 protected:
  ~UiHooksTest() override {
    // The hooks outlive a test, and some capture its locals by reference, so they are cleared
    // before the next test runs.
    InstallWarningHook(nullptr);
    InstallEventsHook(nullptr);
  }
};

TEST_F(UiHooksTest, InstalledHooksTakeTheWarningAndTheEvents) {
  std::string shown;
  int events = 0;
  InstallWarningHook([&](const std::string& title, const std::string& text) { shown = title + "|" + text; });
  InstallEventsHook([&] { ++events; });
  ShowWarning("Title", "one\r\ntwo");
  LetPendingEventsRun();
  LetPendingEventsRun();
  EXPECT_EQ(shown, "Title|one\r\ntwo");
  EXPECT_EQ(events, 2);
}

TEST_F(UiHooksTest, WithoutAWindowTheWarningGoesToStandardError) {
  // This hook fails the test if it is still installed when the warning is shown.
  InstallWarningHook([](const std::string&, const std::string&) { FAIL(); });
  InstallWarningHook(nullptr);
  ::testing::internal::CaptureStderr();
  ShowWarning("Title", "one\r\n\r\ntwo");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Title: one\n\ntwo\n");
}

}  // namespace
}  // namespace platform
