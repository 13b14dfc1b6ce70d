/*
 * Runs path normalisation over a table of inputs and expected texts, then over inputs that must be
 * refused, and last tests the drive designation check alone. Relative inputs are all resolved
 * against kCurrent, C:\Prog\Sub, so their expected texts change if it does.
 */
#include "platform/winpath.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

const WinPath kCurrent{'C', {"Prog", "Sub"}};

TEST(ParseWindowsPath, NormalisesAsWindowsDoes) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // The current folder counts only on its own drive: "C:x" lands in C:\Prog\Sub, while "D:x"
  // starts at the root of D:.
  const Case cases[] = {
      {"C:\\FileLoc", "C:\\FileLoc"},
      {"c:\\fileloc", "C:\\fileloc"},
      {"C:\\Prog\\\\x", "C:\\Prog\\x"},
      {"C:/Prog/x", "C:\\Prog\\x"},
      {"C:\\a\\.\\b\\", "C:\\a\\b"},
      {"C:\\a\\..\\b", "C:\\b"},
      {"C:\\..\\..\\x", "C:\\x"},
      {"C:\\a\\..\\..\\..\\x\\..\\y", "C:\\y"},
      {"C:", "C:\\Prog\\Sub"},
      {"C:x", "C:\\Prog\\Sub\\x"},
      {"D:x", "D:\\x"},
      {"D:\\", "D:\\"},
      {"STATUS", "C:\\Prog\\Sub\\STATUS"},
      {"..\\..\\..\\x", "C:\\x"},
      {"\\DSP.Root.FileLoc.TMP", "C:\\DSP.Root.FileLoc.TMP"},
      {"\\..\\x", "C:\\x"},
      {"URL list", "C:\\Prog\\Sub\\URL list"},
      {"C:\\Temp\\DSP.Root..TMP", "C:\\Temp\\DSP.Root..TMP"},
  };
  for (const Case& c : cases) {
    auto parsed = ParseWindowsPath(c.input, kCurrent);
    // Stops the test here, since the next line dereferences the result.
    ASSERT_TRUE(parsed.has_value()) << c.input;
    EXPECT_EQ(parsed->Text(), c.expected) << c.input;
  }
}

TEST(ParseWindowsPath, RefusesWhatNoWindowsPathCanBe) {
  // The control character case is split into two literals because a hex escape takes in every hex
  // digit after it: "\x01b" would be one character.
  const char* refused[] = {"",
                           "\\\\server\\share\\x",
                           "//server/share",
                           "C:\\a:b",
                           "C:\\a*b",
                           "C:\\a?b",
                           "C:\\a|b",
                           "C:\\a\"b",
                           "C:\\a<b>",
                           "C:\\a\x01"
                           "b",
                           "1:\\x"};
  for (const char* input : refused) {
    EXPECT_FALSE(ParseWindowsPath(input, kCurrent).has_value()) << "input: " << input;
  }
}

TEST(HasDrive, RecognisesADriveDesignation) {
  EXPECT_TRUE(HasDrive("C:\\x"));
  EXPECT_TRUE(HasDrive("d:"));
  EXPECT_FALSE(HasDrive("\\x"));
  EXPECT_FALSE(HasDrive("1:"));
  EXPECT_FALSE(HasDrive("C"));
}

}  // namespace
}  // namespace platform
