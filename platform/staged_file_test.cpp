/*
 * Checks staging in both of its forms against a real temporary folder: what stands at the place,
 * which names the folder holds and how many unnamed files are counted as open. The fixture picks
 * the form by failing one file operation, so most cases run the same steps twice. Listing the
 * whole folder is what exposes a hidden file left behind.
 */
#include "platform/staged_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_tree.h"

namespace platform {
namespace {

using testing_support::StagedContent;
using testing_support::TempTree;

// Staged without a name, or, where the host makes none, as a hidden file beside the
// place (a refused first open stands for such a host).
enum class Kind { kUnnamed, kHidden };

std::string KindName(Kind kind) { return kind == Kind::kUnnamed ? "without a name" : "as a hidden file"; }

class StagedFileTest : public ::testing::Test {
 protected:
  // Runs also when an ASSERT leaves a test early, so an armed fault does not reach the next test.
  ~StagedFileTest() override { DisarmFault(); }

  std::string Place(const std::string& name = "Web1.html") const { return tree.Host("C:\\Prog\\" + name); }

  // The armed fault hits the first operation, the unnamed open, and only once, so the hidden open
  // that follows succeeds. The check of hiddenPath proves that the wanted form was really made.
  StagedFile Staged(Kind kind, const std::string& content, const std::string& place) {
    if (kind == Kind::kHidden) ArmFault({1, FaultMode::kOnce, EOPNOTSUPP});
    StagedFile staged = StagedFile::For(place, "part");
    DisarmFault();
    EXPECT_TRUE(staged.ok());
    EXPECT_EQ(staged.hiddenPath().empty(), kind == Kind::kUnnamed);
    EXPECT_TRUE(staged.Write(content));
    return staged;
  }

  // Sorted because a directory iterator gives names in no fixed order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tree.Host("C:\\Prog"))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempTree tree;
};

TEST_F(StagedFileTest, APlacedFileReplacesWhatStoodThereWhole) {
  struct Case {
    const char* what;
    std::function<void()> before;
  };
  const std::string outside = tree.Host("C:\\outside");
  const Case cases[] = {
      {"nothing", [] {}},
      {"an older file", [this] { tree.Write("C:\\Prog\\Web1.html", "older page"); }},
      {"an empty file", [this] { tree.Write("C:\\Prog\\Web1.html", ""); }},
      {"a link to a file elsewhere",
       [this, &outside] {
         tree.Write("C:\\outside", "not ours");
         ASSERT_EQ(::symlink(outside.c_str(), Place().c_str()), 0);
       }},
  };
  for (Kind kind : {Kind::kUnnamed, Kind::kHidden}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(KindName(kind) + ", over " + c.what);
      // Clears what the previous case placed. The link's target lies outside this folder, so it
      // survives into later cases and is checked there again.
      std::filesystem::remove_all(tree.Host("C:\\Prog"));
      std::filesystem::create_directories(tree.Host("C:\\Prog"));
      c.before();
      StagedFile staged = Staged(kind, "new page", Place());
      staged.Rest();
      EXPECT_EQ(StagedContent(staged), "new page");
      EXPECT_TRUE(staged.Place());
      EXPECT_FALSE(std::filesystem::is_symlink(Place()));
      EXPECT_EQ(tree.Read("C:\\Prog\\Web1.html"), "new page");
      EXPECT_EQ(Names(), std::vector<std::string>{"Web1.html"});
      if (tree.Exists("C:\\outside")) {
        EXPECT_EQ(tree.Read("C:\\outside"), "not ours");
      }
      EXPECT_EQ(StagedFile::OpenUnnamedCount(), 0);
    }
  }
}

TEST_F(StagedFileTest, ADroppedFileLeavesNothing) {
  for (Kind kind : {Kind::kUnnamed, Kind::kHidden}) {
    SCOPED_TRACE(KindName(kind));
    tree.Write("C:\\Prog\\Web1.html", "older page");
    {
      StagedFile staged = Staged(kind, "new page", Place());
      StagedFile moved = std::move(staged);
      EXPECT_FALSE(staged.ok());
      EXPECT_TRUE(moved.ok());
      // The count moves with the object: one after the move, not two, and none for the hidden
      // form.
      EXPECT_EQ(StagedFile::OpenUnnamedCount(), kind == Kind::kUnnamed ? 1 : 0);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"Web1.html"});
    EXPECT_EQ(tree.Read("C:\\Prog\\Web1.html"), "older page");
    EXPECT_EQ(StagedFile::OpenUnnamedCount(), 0);
  }
}

TEST_F(StagedFileTest, AFailedPlacingLeavesThePlaceAsItWas) {
  for (Kind kind : {Kind::kUnnamed, Kind::kHidden}) {
    SCOPED_TRACE(KindName(kind));
    tree.Write("C:\\Prog\\Web1.html", "older page");
    StagedFile staged = Staged(kind, "new page", Place());
    staged.Rest();
    // The one step that puts it in place fails: a link, or a rename.
    ArmFault({1, FaultMode::kFromThenOn, EIO});
    // EIO is not EEXIST, so the unnamed form gives up without trying a name beside the place. The
    // hidden form removes its file after the failed rename.
    EXPECT_FALSE(staged.Place());
    DisarmFault();
    EXPECT_EQ(tree.Read("C:\\Prog\\Web1.html"), "older page");
    EXPECT_EQ(Names(), std::vector<std::string>{"Web1.html"});
    EXPECT_FALSE(staged.Place()) << "a staged file is used up by its first placing";
  }
}

TEST_F(StagedFileTest, NoFileCanBeStagedInAMissingFolder) {
  StagedFile staged = StagedFile::For(tree.Host("C:\\Missing\\Web1.html"), "part");
  EXPECT_FALSE(staged.ok());
  // With neither an open file nor a hidden path, Place has nothing to rename and returns false.
  EXPECT_FALSE(staged.Place());
  EXPECT_FALSE(tree.Exists("C:\\Missing\\Web1.html"));
}

// Thousands of pages may wait for their turn: past the bound, a resting file without a
// name is named beside its place and holds no descriptor, and still places whole.
TEST_F(StagedFileTest, RestingFilesPastTheBoundAreNamedBesideTheirPlace) {
  const int count = StagedFile::kMostOpenUnnamed + 3;
  std::vector<StagedFile> waiting;
  for (int i = 1; i <= count; ++i) {
    waiting.push_back(
        Staged(Kind::kUnnamed, "page " + std::to_string(i), Place("Web" + std::to_string(i) + ".html")));
    // Files 1 to 128 stay open. The 129th raises the count to 129, is named and closed, and brings
    // it back to 128; the same happens to the next two.
    waiting.back().Rest();
  }
  EXPECT_EQ(StagedFile::OpenUnnamedCount(), StagedFile::kMostOpenUnnamed);
  EXPECT_EQ(Names().size(), 3u) << "the three past the bound, hidden beside their places";
  for (int i = 1; i <= count; ++i) {
    StagedFile& staged = waiting[static_cast<size_t>(i - 1)];
    EXPECT_EQ(staged.hiddenPath().empty(), i <= StagedFile::kMostOpenUnnamed) << i;
    EXPECT_EQ(StagedContent(staged), "page " + std::to_string(i));
    // The first 128 are placed by a link, the last three by renaming their hidden files.
    ASSERT_TRUE(staged.Place()) << i;
  }
  // Exactly 131 names: the three hidden ones became final names instead of staying beside them.
  EXPECT_EQ(Names().size(), static_cast<size_t>(count));
  EXPECT_EQ(tree.Read("C:\\Prog\\Web" + std::to_string(count) + ".html"), "page " + std::to_string(count));
  EXPECT_EQ(StagedFile::OpenUnnamedCount(), 0);
}

}  // namespace
}  // namespace platform
