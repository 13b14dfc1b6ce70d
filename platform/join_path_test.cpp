/*
 * Checks JoinPath against a table of folders with and without a closing backslash, drive roots
 * among them. The last row shows that only the folder's end is examined: a name's own leading
 * backslash leaves two in a row.
 */
#include "platform/join_path.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(JoinPathTest, PutsOneBackslashBetweenFolderAndName) {
  struct Case {
    std::string folder;
    std::string name;
    std::string path;
  };
  const Case cases[] = {
      {"C:\\Prog", "STATUS", "C:\\Prog\\STATUS"},
      {"C:\\", "STATUS", "C:\\STATUS"},
      {"C:\\", "Web3.html", "C:\\Web3.html"},
      {"Z:\\tmp\\x", "a b.EXE", "Z:\\tmp\\x\\a b.EXE"},
      {"D:\\Data\\", "URL list", "D:\\Data\\URL list"},
      // A name that starts with "\" is taken as it stands.
      {"C:\\Prog", "\\x", "C:\\Prog\\\\x"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.folder, c.name), c.path) << c.folder << " + " << c.name;
}

}  // namespace
}  // namespace platform
