/*
 * Checks the file layer from outside: files are put in place through a TempTree, the platform
 * calls are made on Windows-form or host paths, and results are read back through the tree or the
 * returned values. Many paths are spelled in a different letter case from the stored name, so the
 * tests also cover case-blind lookup. Within a test the steps build on each other, since later
 * expectations depend on what earlier calls left on disk or which handles are still open.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_tree.h"

namespace platform {
namespace {

using testing_support::TempTree;

class FilesTest : public ::testing::Test {
 protected:
  // GoogleTest constructs a new fixture object for each test, so no test shares this member with
  // another.
  TempTree tree;
};

TEST_F(FilesTest, HiddenFilesAndFoldersCountAsMissing) {
  tree.Write("C:\\Prog\\.hidden", "x");
  tree.Write("C:\\Prog\\Folder\\inner", "x");
  tree.Write("C:\\Prog\\Visible", "abc");
  EXPECT_FALSE(FileExists("C:\\Prog\\.hidden"));
  EXPECT_FALSE(FileExists("C:\\Prog\\Folder"));
  EXPECT_FALSE(FileExists("C:\\Prog\\Missing"));
  // Asserted rather than expected, because the next line dereferences the optional without
  // checking it.
  ASSERT_TRUE(FileExists("C:\\PROG\\visible"));
  EXPECT_EQ(StatFile("C:\\Prog\\Visible")->size, 3);
  EXPECT_EQ(StoredFileName("c:\\prog\\VISIBLE"), "Visible");
  EXPECT_EQ(StoredFileName("C:\\Prog\\Missing"), "");
}

TEST_F(FilesTest, StampsTellChangedFilesApart) {
  tree.Write("C:\\Prog\\a", "abc");
  FileStamp before = StampOf("C:\\Prog\\a");
  EXPECT_TRUE(before.valid());
  EXPECT_EQ(before, StampOf("C:\\Prog\\a"));
  // One byte longer, so the sizes 3 and 4 tell the stamps apart even if both writes get the same
  // modification time.
  tree.Write("C:\\Prog\\a", "abcd");
  EXPECT_FALSE(before == StampOf("C:\\Prog\\a"));
  EXPECT_FALSE(StampOf("C:\\Prog\\none") == StampOf("C:\\Prog\\none"));
}

TEST_F(FilesTest, ChannelsTakeTheLowestFreeNumber) {
  tree.Write("C:\\Prog\\a", "a");
  File first = File::Open("C:\\Prog\\a", OpenMode::kRead);
  File second = File::Open("C:\\Prog\\a", OpenMode::kRead);
  File unnumbered = File::Open("C:\\Prog\\a", OpenMode::kRead, /*withChannel=*/false);
  EXPECT_EQ(first.channel(), 1);
  EXPECT_EQ(second.channel(), 2);
  EXPECT_EQ(unnumbered.channel(), 0);
  // Frees number 1 while second still holds 2, so the next open gets 1 and not 3.
  first.Close();
  File third = File::Open("C:\\Prog\\a", OpenMode::kRead);
  EXPECT_EQ(third.channel(), 1);
  File failed = File::Open("C:\\Prog\\missing", OpenMode::kRead);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.channel(), 0);
}

TEST_F(FilesTest, OpenModes) {
  ASSERT_TRUE(AppendToFile("C:\\Prog\\log", "one\r\n"));
  ASSERT_TRUE(AppendToFile("C:\\PROG\\LOG", "two\r\n"));
  EXPECT_EQ(tree.Read("C:\\Prog\\log"), "one\r\ntwo\r\n");
  {
    File update = File::Open("C:\\Prog\\log", OpenMode::kUpdate);
    ASSERT_TRUE(update.WriteAt(1, "NE"));
    std::string bytes;
    ASSERT_TRUE(update.ReadAt(0, 3, bytes));
    EXPECT_EQ(bytes, "oNE");
  }
  EXPECT_FALSE(File::Open("C:\\Prog\\log", OpenMode::kCreateNew).ok());
  EXPECT_TRUE(File::Open("C:\\Prog\\fresh", OpenMode::kCreateNew).ok());
  EXPECT_FALSE(File::Open("C:\\Prog\\none", OpenMode::kUpdate).ok());
  {
    // Without truncation the file would read "xNE\r\ntwo\r\n" after the one-byte write.
    File truncate = File::Open("C:\\Prog\\log", OpenMode::kTruncate);
    ASSERT_TRUE(truncate.Write("x"));
  }
  EXPECT_EQ(tree.Read("C:\\Prog\\log"), "x");
}

// A checked write target had no link at its last part: a link found there at the open
// was put there since, and is not followed, whatever the mode.
TEST_F(FilesTest, OpenNoFollowRefusesALinkPutInPlaceOfTheTarget) {
  tree.Write("C:\\Prog\\target", "kept");
  const std::string path = tree.Host("C:\\Prog\\db");
  struct Case {
    const char* what;
    const char* linkTo;  // nullptr: a regular file stands there
    bool opens;
  };
  const Case cases[] = {
      {"regular file", nullptr, true},
      {"link to a file", "C:\\Prog\\target", false},
      {"dangling link", "C:\\Prog\\gone", false},
  };
  for (const Case& c : cases) {
    // kUpdateOrCreate and kAppend create a missing file, so following the dangling link would make
    // its target appear.
    for (OpenMode mode : {OpenMode::kUpdate, OpenMode::kUpdateOrCreate, OpenMode::kAppend}) {
      SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(static_cast<int>(mode)));
      // Removes a link itself, not what it points to; on the first pass nothing is there, which is
      // no error.
      std::filesystem::remove(path);
      if (c.linkTo == nullptr) {
        tree.Write("C:\\Prog\\db", "");
      } else {
        std::filesystem::create_symlink(tree.Host(c.linkTo), path);
      }
      File file = File::OpenNoFollow(path, mode, /*inSharedFolder=*/false);
      EXPECT_EQ(file.ok(), c.opens);
      EXPECT_EQ(tree.Read("C:\\Prog\\target"), "kept");
      EXPECT_FALSE(tree.Exists("C:\\Prog\\gone"));
    }
  }
}

TEST_F(FilesTest, RenameAndDelete) {
  tree.Write("C:\\Prog\\a", "a");
  EXPECT_TRUE(RenameFile("C:\\prog\\A", "C:\\Prog\\B"));
  EXPECT_FALSE(tree.Exists("C:\\Prog\\a"));
  EXPECT_EQ(tree.Read("C:\\Prog\\B"), "a");
  // Deletes the file stored as "B", leaving no source for the second delete and the rename.
  EXPECT_TRUE(DeleteFile("C:\\Prog\\b"));
  EXPECT_FALSE(DeleteFile("C:\\Prog\\b"));
  EXPECT_FALSE(RenameFile("C:\\Prog\\b", "C:\\Prog\\c"));
}

}  // namespace
}  // namespace platform
