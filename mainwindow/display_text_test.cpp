/*
 * Runs IsUtf8 over well-formed and broken byte strings, each row named so that a failure says
 * which form was misjudged.
 */
#include "mainwindow/display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IsUtf8Test, TellsWellFormedUtf8FromOtherBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
  };
  // The second byte's range depends on the lead: after E0 it starts at A0, so E0 80 AF fails
  // although 80 is a continuation byte. The 0x41 stays an escape because a plain A after \x82
  // would be read as another hex digit.
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII", "http://h/page?a=1", true},
      {"two-byte u umlaut", "http://h/\xC3\xBC", true},
      {"three-byte euro", "\xE2\x82\xAC", true},
      {"four-byte emoji", "\xF0\x9F\x98\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"Latin-1 u umlaut", "http://h/\xFC", false},
      {"Latin-1 cafe at the end", "caf\xE9", false},
      {"stray continuation", "\x80", false},
      {"truncated two-byte", "\xC3", false},
      {"truncated three-byte", "\xE2\x82", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"bad second continuation", "\xE2\x82\x41", false},
      {"F5 lead", "\xF5\x80\x80\x80", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Window::IsUtf8(c.bytes), c.utf8) << c.name;
  }
}

}  // namespace
