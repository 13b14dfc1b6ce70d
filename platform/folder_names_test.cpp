#include "platform/folder_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/files.h"
#include "platform/resolve.h"
#include "tests/support/temp_tree.h"

namespace platform {
namespace {

using testing_support::TempTree;

// A listing stands in for reading the folder: its answers must be the folder's.
class FolderNamesTest : public ::testing::Test {
 protected:
  FolderNamesTest() : folder(tree.Host("C:\\Dir")) {
    tree.Write("C:\\Dir\\Alpha.txt", "a");
    tree.Write("C:\\Dir\\ALPHA.TXT", "b");
    tree.Write("C:\\Dir\\beta", "c");
  }
  ~FolderNamesTest() override { detail::ForgetFolderListings(); }

  std::optional<std::string> Find(const std::string& name) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
    return detail::FindInFolder(folder, st, name);
  }

  TempTree tree;
  std::string folder;
};

TEST_F(FolderNamesTest, FindsTheSmallestSpellingOfAName) {
  struct Case {
    const char* name;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"alpha.TXT", "ALPHA.TXT"}, {"BETA", "beta"}, {"gamma", std::nullopt}, {"alpha", std::nullopt}};
  for (int ask = 1; ask <= 2; ++ask) {
    for (const Case& c : cases) EXPECT_EQ(Find(c.name), c.expected) << c.name << ", ask " << ask;
  }
}

TEST_F(FolderNamesTest, FollowsThisProcesssChanges) {
  ASSERT_EQ(Find("new.txt"), std::nullopt);  // the folder is listed now
  File created = File::OpenHost(folder + "/New.TXT", OpenMode::kCreateNew, false);
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(Find("new.txt"), "New.TXT");
  ASSERT_TRUE(RenameHost(folder + "/New.TXT", folder + "/Moved.txt"));
  EXPECT_EQ(Find("new.txt"), std::nullopt);
  EXPECT_EQ(Find("MOVED.TXT"), "Moved.txt");
  ASSERT_TRUE(RemoveHost(folder + "/beta"));
  EXPECT_EQ(Find("beta"), std::nullopt);
}

// A scan's pattern, many times over: a hidden name made, renamed to the page's name,
// some names removed and made again in another case. Places of removed names are
// reused and the table grows on the way; every answer must stay the folder's.
TEST_F(FolderNamesTest, StaysTheFoldersThroughManyChanges) {
  ASSERT_EQ(Find("Web1.html"), std::nullopt);  // the folder is listed now
  const int pages = 400;
  for (int i = 1; i <= pages; ++i) {
    const std::string hidden = folder + "/.Web" + std::to_string(i) + ".part";
    ASSERT_TRUE(File::OpenHost(hidden, OpenMode::kCreateNew, false).ok());
    ASSERT_TRUE(RenameHost(hidden, folder + "/Web" + std::to_string(i) + ".html"));
    const bool removed = i % 7 != 0 || RemoveHost(folder + "/Web" + std::to_string(i / 7) + ".html");
    const bool madeInCapitals =
        i % 11 != 0 ||
        File::OpenHost(folder + "/WEB" + std::to_string(i) + ".HTML", OpenMode::kCreateNew, false).ok();
    ASSERT_TRUE(removed && madeInCapitals) << i;
  }
  for (int i = 1; i <= pages; ++i) {
    const std::string asked = "web" + std::to_string(i) + ".HTML";
    // "WEB" sorts before "Web"; pages up to pages / 7 were removed.
    std::optional<std::string> expected;
    if (i % 11 == 0) {
      expected = "WEB" + std::to_string(i) + ".HTML";
    } else if (i > pages / 7) {
      expected = "Web" + std::to_string(i) + ".html";
    }
    EXPECT_EQ(Find(asked), expected) << asked;
    EXPECT_EQ(Find(".web" + std::to_string(i) + ".part"), std::nullopt) << i;
  }
}

TEST_F(FolderNamesTest, SeesAnotherProgramsChange) {
  ASSERT_EQ(Find("gamma"), std::nullopt);
  struct stat before {};
  ASSERT_EQ(::stat(folder.c_str(), &before), 0);
  tree.Write("C:\\Dir\\Gamma", "g");
  // Another modification time of the folder, to the nanosecond, however fine the clock.
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
  EXPECT_EQ(Find("gamma"), "Gamma");
}

// Through resolution: a new file keeps the case it is given until it exists, then
// its stored case answers.
TEST_F(FolderNamesTest, ResolutionOfNewFiles) {
  EXPECT_EQ(HostPath("C:\\Dir\\Web1.html"), folder + "/Web1.html");
  ASSERT_TRUE(AppendToFile("C:\\DIR\\WEB1.HTML", "x"));
  EXPECT_EQ(HostPath("c:\\dir\\web1.html"), folder + "/WEB1.HTML");
}

}  // namespace
}  // namespace platform
