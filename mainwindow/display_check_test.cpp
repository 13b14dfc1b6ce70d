/*
 * Tables the inputs that decide whether the window goes to X, then tries displays that do not
 * answer. The first test passes every input as an argument, so the real environment plays no part.
 * The second attempts real connections and needs libxcb.so.1 to load, since UnreachableXDisplay
 * gives nullopt without it.
 */
#include "mainwindow/display_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WindowGoesToXTest, FollowsTheCommandLineThenQtsVariableThenWayland) {
  struct Case {
    std::vector<std::string> args;
    std::string platformVar;
    std::string wayland;
    bool x;
  };
  // The command line wins over platformVar: "--platform=offscreen" with "xcb" gives false. A
  // trailing "-platform" gives false at once, without trying the variables.
  const Case cases[] = {
      {{}, "", "", true},
      {{}, "", "wayland-0", false},
      {{}, "xcb", "wayland-0", true},
      {{}, "offscreen", "", false},
      {{}, "xcb:foo", "", true},
      {{"-platform", "offscreen"}, "", "", false},
      {{"-platform", "xcb"}, "offscreen", "", true},
      {{"--platform=offscreen"}, "xcb", "", false},
      {{"-platform"}, "", "", false},
      {{"-style", "fusion"}, "", "", true},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    EXPECT_EQ(Window::WindowGoesToX(c.args, c.platformVar, c.wayland), c.x)
        << "args [" << shown << "] QT_QPA_PLATFORM [" << c.platformVar << "] WAYLAND_DISPLAY [" << c.wayland
        << "]";
  }
}

// Nothing listens on display 55 of this test: no server socket, no TCP port 6055.
TEST(UnreachableXDisplayTest, NamesADisplayThatDoesNotAnswer) {
  for (const char* display : {":55", "127.0.0.1:55", ":"}) {
    std::optional<std::string> why = Window::UnreachableXDisplay(display);
    ASSERT_TRUE(why.has_value()) << display;
    EXPECT_EQ(*why, std::string("cannot reach the display ") + display);
  }
}

}  // namespace
