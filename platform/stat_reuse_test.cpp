#include "platform/stat_reuse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/locked_file.h"
#include "platform/resolve.h"
#include "tests/support/temp_tree.h"

namespace platform {
namespace {

using testing_support::TempTree;

const char kBank[] = "C:\\Prog\\bank";
constexpr double kMaxAge = 0.001;

// Sizes tell the answers apart: another program's writes (the tree's) change them
// without this process knowing.
class StatReuseTest : public ::testing::Test {
 protected:
  StatReuseTest() {
    tree.host().elapsed = 100.0;
    tree.Write(kBank, "a");
  }

  static std::optional<int64_t> Size(const std::string& winPath) {
    std::optional<FileInfo> info = RecentStatFile(winPath);
    return info ? std::optional<int64_t>(info->size) : std::nullopt;
  }

  TempTree tree;
};

TEST_F(StatReuseTest, AnotherProgramsChangeIsSeenOnceTheStatIsOlderThanTheMaximumAge) {
  StatReuse reuse(kMaxAge);
  EXPECT_EQ(Size(kBank), 1);
  tree.Write(kBank, "abc");
  EXPECT_EQ(Size(kBank), 1);
  tree.host().elapsed = 100.0 + kMaxAge / 2;
  EXPECT_EQ(Size(kBank), 1);
  tree.host().elapsed = 100.0 + kMaxAge * 1.1;
  EXPECT_EQ(Size(kBank), 3);
}

TEST_F(StatReuseTest, WithoutAScopeEveryCallAsksTheFile) {
  {
    StatReuse reuse(kMaxAge);
    EXPECT_EQ(Size(kBank), 1);
  }
  tree.Write(kBank, "abc");
  EXPECT_EQ(Size(kBank), 3);
  tree.Write(kBank, "abcde");
  EXPECT_EQ(Size(kBank), 5);
}

TEST_F(StatReuseTest, AMissingFileIsAskedEveryTime) {
  StatReuse reuse(kMaxAge);
  EXPECT_EQ(Size("C:\\Prog\\later"), std::nullopt);
  tree.Write("C:\\Prog\\later", "ab");
  EXPECT_EQ(Size("C:\\Prog\\later"), 2);
}

TEST_F(StatReuseTest, AThreadWithoutAScopeAsksTheFile) {
  StatReuse reuse(kMaxAge);
  EXPECT_EQ(Size(kBank), 1);
  tree.Write(kBank, "abc");
  std::optional<int64_t> seenElsewhere;
  std::thread([&] { seenElsewhere = Size(kBank); }).join();
  EXPECT_EQ(seenElsewhere, 3);
  EXPECT_EQ(Size(kBank), 1);
}

// Whatever this process changes, through the file layer and on any thread, is seen at
// once: the next read of a file may depend on it. The file is opened before the stat,
// so that the write itself, not the opening, has to end the reuse.
TEST_F(StatReuseTest, ThisProcesssChangesEndTheReuse) {
  struct Case {
    const char* change;
    std::function<bool(const TempTree&, File&)> make;
    std::optional<int64_t> size;
  };
  const Case cases[] = {
      {"write", [](const TempTree&, File& bank) { return bank.Write("bc"); }, 2},
      {"write in place", [](const TempTree&, File& bank) { return bank.WriteAt(1, "bcd"); }, 4},
      {"write on another thread",
       [](const TempTree&, File& bank) {
         bool written = false;
         std::thread([&] { written = bank.Write("bc"); }).join();
         return written;
       },
       2},
      {"truncate", [](const TempTree&, File&) { return File::Open(kBank, OpenMode::kTruncate).ok(); }, 0},
      {"rename onto",
       [](const TempTree& t, File&) {
         t.Write("C:\\Prog\\other", "12345");
         return RenameHost(t.Host("C:\\Prog\\other"), t.Host(kBank));
       },
       5},
      {"remove", [](const TempTree& t, File&) { return RemoveHost(t.Host(kBank)); }, std::nullopt},
  };
  for (const Case& c : cases) {
    tree.Write(kBank, "a");
    File bank = File::Open(kBank, OpenMode::kUpdate);
    StatReuse reuse(kMaxAge);
    ASSERT_EQ(Size(kBank), 1) << c.change;
    ASSERT_TRUE(c.make(tree, bank)) << c.change;
    EXPECT_EQ(Size(kBank), c.size) << c.change;
  }
}

// A change of this process elsewhere, even in the same folder or at a name that begins
// with the file's, leaves the stat to answer, while one at a folder above the file ends
// its reuse. Another program's change, made first, tells which happened.
TEST_F(StatReuseTest, OnlyAnOwnChangeAtTheFileOrAFolderAboveItEndsTheReuse) {
  struct Case {
    const char* change;
    std::function<bool(const TempTree&)> make;
    int64_t size;
  };
  const Case cases[] = {
      {"write to another file in the folder",
       [](const TempTree&) { return File::Open("C:\\Prog\\other", OpenMode::kAppend).Write("x"); }, 1},
      {"write to a file whose name begins with the file's",
       [](const TempTree&) { return File::Open("C:\\Prog\\bank2", OpenMode::kAppend).Write("x"); }, 1},
      {"new hidden file beside it",
       [](const TempTree& t) {
         return File::OpenHost(HiddenSiblingPath(t.Host(kBank), "part"), OpenMode::kCreateNew).Write("x");
       },
       1},
      {"rename of another file in the folder",
       [](const TempTree& t) {
         t.Write("C:\\Prog\\other", "1");
         return RenameHost(t.Host("C:\\Prog\\other"), t.Host("C:\\Prog\\third"));
       },
       1},
      {"write to the file after another file's write was looked at",
       [](const TempTree&) {
         return File::Open("C:\\Prog\\other", OpenMode::kAppend).Write("x") && Size(kBank) == 1 &&
                File::Open(kBank, OpenMode::kAppend).Write("x");
       },
       4},
      {"folder renamed away and back",
       [](const TempTree& t) {
         const std::string folder = t.Host("C:\\Prog");
         return RenameHost(folder, folder + ".away") && RenameHost(folder + ".away", folder);
       },
       3},
  };
  for (const Case& c : cases) {
    tree.Write(kBank, "a");
    StatReuse reuse(kMaxAge);
    ASSERT_EQ(Size(kBank), 1) << c.change;
    tree.Write(kBank, "abc");
    ASSERT_TRUE(c.make(tree)) << c.change;
    EXPECT_EQ(Size(kBank), c.size) << c.change;
  }
}

// This process may change a file through another name than the one it was stat'ed by:
// through a linked folder (the same file name), or, once it has looked at the open
// file, through the target of a link.
TEST_F(StatReuseTest, AnOwnChangeThroughAnotherNameOfTheFileEndsTheReuse) {
  struct Case {
    const char* change;
    std::function<bool(const TempTree&)> make;
    int64_t size;
  };
  const Case cases[] = {
      {"append through the real folder",
       [](const TempTree& t) {
         return File::OpenHost(t.Host("C:\\Real\\bank"), OpenMode::kAppend).Write("bc");
       },
       3},
      {"append through the link's target, the file looked at",
       [](const TempTree& t) {
         File target = File::OpenHost(t.Host("C:\\Real\\target"), OpenMode::kAppend);
         return target.Info().has_value() && target.Write("bcd");
       },
       4},
      {"content replaced through the link's target",
       [](const TempTree& t) {
         File target = File::OpenHost(t.Host("C:\\Real\\target"), OpenMode::kUpdate);
         return ReplaceContent(target, "abcde");
       },
       5},
  };
  namespace fs = std::filesystem;
  fs::create_directories(tree.Host("C:\\Real"));
  fs::create_directory_symlink(tree.Host("C:\\Real"), tree.Host("C:\\Linked"));
  fs::create_symlink(tree.Host("C:\\Real\\target"), tree.Host("C:\\Prog\\alias"));
  const char* const statted[] = {"C:\\Linked\\bank", "C:\\Prog\\alias", "C:\\Prog\\alias"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    tree.Write("C:\\Real\\bank", "a");
    tree.Write("C:\\Real\\target", "a");
    StatReuse reuse(kMaxAge);
    ASSERT_EQ(Size(statted[i]), 1) << c.change;
    ASSERT_TRUE(c.make(tree)) << c.change;
    EXPECT_EQ(Size(statted[i]), c.size) << c.change;
  }
}

// A folder's stat serves case-blind lookups of names not there as written. Another
// program's name is found once the stat is older than the maximum age; a change this
// process makes in the folder looks at it anew first, so that a name another program
// added just before is not taken for part of this process's change and lost.
TEST_F(StatReuseTest, AnotherProgramsNameInAFolderIsFoundOnceTheFolderStatIsOld) {
  struct Case {
    const char* ownChange;
    std::function<void(const TempTree&)> make;
    bool foundAtOnce;
  };
  const Case cases[] = {
      {"none", [](const TempTree&) {}, false},
      {"a new hidden file",
       [](const TempTree& t) {
         File::OpenHost(HiddenSiblingPath(t.Host("C:\\Prog\\Web1.html"), "part"), OpenMode::kCreateNew);
       },
       true},
      {"a rename",
       [](const TempTree& t) {
         std::string hidden = HiddenSiblingPath(t.Host("C:\\Prog\\Web2.html"), "part");
         File::OpenHost(hidden, OpenMode::kCreateNew);
         RenameHost(hidden, t.Host("C:\\Prog\\Web2.html"));
       },
       true},
  };
  auto found = [](const std::string& winPath) {
    struct stat st {};
    bool exists = false;
    std::optional<std::string> hostPath = HostPath(winPath, st, exists);
    return exists ? HostBaseName(hostPath.value_or("")) : std::string();
  };
  int page = 10;
  for (const Case& c : cases) {
    const std::string asked = "C:\\Prog\\Web" + std::to_string(++page) + ".html";
    const std::string stored = "WEB" + std::to_string(page) + ".HTML";
    tree.host().elapsed = 100.0;
    StatReuse reuse(kMaxAge);
    ASSERT_EQ(found(asked), "") << c.ownChange;
    tree.Write("C:\\Prog\\" + stored, "x");
    c.make(tree);
    EXPECT_EQ(found(asked), c.foundAtOnce ? stored : "") << c.ownChange;
    tree.host().elapsed = 100.0 + kMaxAge * 1.1;
    EXPECT_EQ(found(asked), stored) << c.ownChange;
  }
}

// After its own append, a look at the open file renews the stat of the file's name: the
// next asks need no stat. A look at another file renews nothing.
TEST_F(StatReuseTest, AnOwnLookAtTheFileJustChangedAnswersAgain) {
  struct Case {
    const char* lookedAt;
    int64_t size;
    int64_t afterPeersAppend;
  };
  const Case cases[] = {
      {kBank, 3, 6},
      {"C:\\Prog\\other", 1, 4},
  };
  for (const Case& c : cases) {
    tree.host().elapsed = 100.0;
    tree.Write(kBank, "a");
    tree.Write("C:\\Prog\\other", "a");
    StatReuse reuse(kMaxAge);
    ASSERT_EQ(Size(kBank), 1) << c.lookedAt;
    File changed = File::Open(c.lookedAt, OpenMode::kAppend);
    ASSERT_TRUE(changed.Write("bc")) << c.lookedAt;
    std::optional<FileInfo> look = changed.Info();
    ASSERT_TRUE(look.has_value()) << c.lookedAt;
    RenewRecentStat(kBank, *look);
    std::ofstream(tree.Host(kBank), std::ios::binary | std::ios::app) << "def";
    EXPECT_EQ(Size(kBank), c.size) << c.lookedAt;
    tree.host().elapsed = 100.0 + kMaxAge * 1.1;
    EXPECT_EQ(Size(kBank), c.afterPeersAppend) << c.lookedAt;
  }
}

// Another program's change after this process's own one: a stat made after the own
// change is reused again.
TEST_F(StatReuseTest, AStatAfterAnOwnChangeIsReusedAgain) {
  StatReuse reuse(kMaxAge);
  ASSERT_TRUE(File::Open(kBank, OpenMode::kAppend).Write("b"));
  EXPECT_EQ(Size(kBank), 2);
  tree.Write(kBank, "abcd");
  EXPECT_EQ(Size(kBank), 2);
}

}  // namespace
}  // namespace platform
