/*
 * Checks how Windows-form paths and the program directory map to host paths, with a temporary tree
 * serving as drive C: and a replaceable host supplying the variables and the executable's path.
 * The fixture is built anew for each test, but the program directory and drive map are memoised
 * for the whole process. A test that changes what they derive from therefore calls ResetResolution
 * before asking again. The path tests write files in one letter case, ask in another, and compare
 * the host path, the stat or both.
 */
#include "platform/resolve.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/drives.h"
#include "tests/support/temp_tree.h"

namespace platform {
namespace {

using testing_support::TempTree;

class ResolveTest : public ::testing::Test {
 protected:
  TempTree tree;
};

TEST_F(ResolveTest, ProgramDirectoryFromTheEnvironmentInEitherForm) {
  EXPECT_EQ(ProgramDirectoryText(), "C:\\Prog");
  tree.host().vars["ZEL_PROGRAM_DIR"] = tree.driveC() + "/Other/Dir/";
  // The expectation above has already memoised C:\Prog, so without this reset the new variable
  // would go unread.
  ResetResolution();
  EXPECT_EQ(ProgramDirectoryText(), "C:\\Other\\Dir");
  tree.host().vars["ZEL_PROGRAM_DIR"] = "/opt/zel";
  ResetResolution();
  // A host path outside drive C's folder comes out on Z:. A configured folder is taken without the
  // writability check that the executable's folder gets.
  EXPECT_EQ(ProgramDirectoryText(), "Z:\\opt\\zel");
}

TEST_F(ResolveTest, ProgramDirectoryDefaultsToTheExecutablesFolder) {
  tree.host().vars.erase("ZEL_PROGRAM_DIR");
  tree.host().executable = tree.driveC() + "/Tools/scan.exe";
  // The folder has to exist before the lookup: access() fails on a missing one, and the per-user
  // folder would be chosen instead.
  std::filesystem::create_directories(tree.driveC() + "/Tools");
  ResetResolution();
  EXPECT_EQ(ProgramDirectoryText(), "C:\\Tools");
  EXPECT_EQ(ExecutableName(), "scan");
  EXPECT_EQ(ProgramDirectoryNotice(), std::nullopt);
}

// Installed into a prefix its user cannot write to, without ZEL_PROGRAM_DIR: a folder
// of the user's own on drive C:, told once. (A folder that does not exist stands for
// one not writable: root may write anywhere.)
TEST_F(ResolveTest, AnUnwritableExecutablesFolderGivesAPerUserFolderToldOnce) {
  tree.host().vars.erase("ZEL_PROGRAM_DIR");
  tree.host().executable = tree.root() + "/no-such-prefix/bin/tarnwick";
  ResetResolution();
  EXPECT_EQ(ProgramDirectoryText(), "C:\\Tarnwick");
  EXPECT_TRUE(std::filesystem::is_directory(tree.driveC() + "/Tarnwick"));
  std::optional<std::string> notice = ProgramDirectoryNotice();
  ASSERT_TRUE(notice.has_value());
  for (const std::string& named : {tree.root() + "/no-such-prefix/bin", std::string("C:\\Tarnwick"),
                                   tree.driveC() + "/Tarnwick", std::string("ZEL_PROGRAM_DIR")}) {
    EXPECT_NE(notice->find(named), std::string::npos) << named << " in " << *notice;
  }
  // The first call moved the text out and left nullopt behind.
  EXPECT_EQ(ProgramDirectoryNotice(), std::nullopt) << "told twice";
  // Stands for a later run: the memo is dropped but the folder stays on disk, so
  // create_directories reports nothing created and no notice is set.
  ResetResolution();
  EXPECT_EQ(ProgramDirectoryText(), "C:\\Tarnwick");
  EXPECT_EQ(ProgramDirectoryNotice(), std::nullopt) << "told again on a later run";
}

TEST_F(ResolveTest, DriveMap) {
  tree.host().vars["ZEL_DRIVE_D"] = tree.root() + "/d";
  ResetResolution();
  EXPECT_EQ(*HostPath("D:\\logs\\run.log"), tree.root() + "/d/logs/run.log");
  EXPECT_EQ(*HostPath("Z:\\etc\\hostname"), "/etc/hostname");
  // Parsing gives up on a drive without a mapping, so there is no host path at all, unlike a
  // missing file, whose path is still returned.
  EXPECT_FALSE(HostPath("Q:\\x").has_value());
  // The folder also lies under the host's root, which Z: covers, yet drive C has to win.
  EXPECT_EQ(WindowsFormOfHostPath(tree.driveC() + "/Temp"), "C:\\Temp");
  EXPECT_EQ(WindowsFormOfHostPath(tree.driveC()), "C:\\");
  EXPECT_EQ(WindowsFormOfHostPath("/tmp"), "Z:\\tmp");
  EXPECT_EQ(WindowsFormOfHostPath("/"), "Z:\\");
}

TEST_F(ResolveTest, DefaultDriveCIsCreatedUnderXdgDataHome) {
  tree.host().vars.erase("ZEL_DRIVE_C");
  tree.host().vars["XDG_DATA_HOME"] = tree.root() + "/xdg";
  ResetResolution();
  EXPECT_EQ(*DriveRoot('C'), tree.root() + "/xdg/zel/drive_c");
  EXPECT_TRUE(std::filesystem::is_directory(tree.root() + "/xdg/zel/drive_c"));
}

// No reset is needed here, since EnvironmentPath reads the variable at every call. Only a value
// starting with a slash is converted.
TEST_F(ResolveTest, EnvironmentPathsAreGivenInWindowsForm) {
  tree.host().vars["TEMP"] = "/tmp";
  tree.host().vars["ZEL"] = "C:\\Temp";
  tree.host().vars["TMP"] = "";
  EXPECT_EQ(EnvironmentPath("TEMP"), "Z:\\tmp");
  EXPECT_EQ(EnvironmentPath("ZEL"), "C:\\Temp");
  EXPECT_EQ(EnvironmentPath("TMP"), "");
  EXPECT_EQ(EnvironmentPath("UNSET_VARIABLE"), "");
}

TEST_F(ResolveTest, NamesCompareWithoutRegardToCase) {
  tree.Write("C:\\Prog\\Data\\STATUS", "x=1\r\n");
  struct Case {
    const char* input;
    const char* hostSuffix;
  };
  // The cases take different routes. Data\status under the correctly spelled folder needs only a
  // scan of that folder, while PROG\data\status is walked from the drive root. In
  // prog\NewDir\Sub\x the walk turns prog into Prog, misses NewDir, and keeps the rest as written.
  // data\Status starts from the program directory, C:\Prog.
  const Case cases[] = {
      {"C:\\Prog\\Data\\STATUS", "/Prog/Data/STATUS"},
      {"c:\\PROG\\data\\status", "/Prog/Data/STATUS"},
      {"C:\\prog\\data\\New File", "/Prog/Data/New File"},
      {"C:\\prog\\NewDir\\Sub\\x", "/Prog/NewDir/Sub/x"},
      {"data\\Status", "/Prog/Data/STATUS"},
      {"\\PROG\\..\\Prog\\.\\data\\status", "/Prog/Data/STATUS"},
      {"C:\\Prog\\Data\\status", "/Prog/Data/STATUS"},
      {"C:\\Prog\\Data\\Missing", "/Prog/Data/Missing"},
  };
  for (const Case& c : cases) {
    auto host = HostPath(c.input);
    ASSERT_TRUE(host.has_value()) << c.input;
    EXPECT_EQ(*host, tree.driveC() + c.hostSuffix) << c.input;
  }
}

// The stat handed back is that of the file found, whichever spelling found it.
TEST_F(ResolveTest, TheStatComesWithTheFileFound) {
  const std::string statusBytes = "x=1\r\n";
  // One byte longer than the other content, 6 against 5, so the size alone tells which file was
  // stat'ed.
  const std::string otherBytes = "y=22\r\n";
  tree.Write("C:\\Prog\\Data\\STATUS", statusBytes);
  tree.Write("C:\\Prog\\Data\\Other", otherBytes);
  struct Case {
    const char* input;
    const std::string* bytes;  // of the file it names; nullptr when none
  };
  const Case cases[] = {
      {"C:\\Prog\\Data\\STATUS", &statusBytes}, {"C:\\Prog\\Data\\status", &statusBytes},
      {"c:\\prog\\data\\OTHER", &otherBytes},   {"C:\\Prog\\Data\\Missing", nullptr},
      {"C:\\Prog\\Nowhere\\status", nullptr},
  };
  for (const Case& c : cases) {
    struct stat found {};
    // Starts as the opposite of what is expected, so a call that left it unset would fail the
    // test.
    bool exists = c.bytes == nullptr;
    ASSERT_TRUE(HostPath(c.input, found, exists).has_value()) << c.input;
    EXPECT_EQ(exists, c.bytes != nullptr) << c.input;
    if (c.bytes != nullptr) {
      EXPECT_EQ(static_cast<size_t>(found.st_size), c.bytes->size()) << c.input;
    }
  }
}

// The look that tells a link from what it leads to: as written or found by a
// case-blind look, and dangling too.
TEST_F(ResolveTest, WithoutFollowingTheStatIsOfTheLinkItself) {
  tree.Write("C:\\Prog\\Data\\Target", "x=1\r\n");
  std::filesystem::create_symlink(tree.Host("C:\\Prog\\Data\\Target"), tree.Host("C:\\Prog\\Data\\Link"));
  // Gone is never written, so a stat that followed this link would report nothing there.
  std::filesystem::create_symlink(tree.Host("C:\\Prog\\Data\\Gone"), tree.Host("C:\\Prog\\Data\\Dangling"));
  struct Case {
    const char* input;
    bool link;  // what is found there is a link, else a regular file
  };
  const Case cases[] = {
      {"C:\\Prog\\Data\\Link", true},
      {"C:\\Prog\\Data\\LINK", true},
      {"C:\\Prog\\Data\\Dangling", true},
      {"C:\\Prog\\Data\\target", false},
  };
  for (const Case& c : cases) {
    struct stat found {};
    bool exists = false;
    ASSERT_TRUE(HostPathNoFollow(c.input, found, exists).has_value()) << c.input;
    // Without an entry the stat would stay zeroed and the mode checks below would say nothing
    // about links.
    ASSERT_TRUE(exists) << c.input;
    EXPECT_EQ(S_ISLNK(found.st_mode), c.link) << c.input;
    EXPECT_EQ(S_ISREG(found.st_mode), !c.link) << c.input;
  }
}

TEST_F(ResolveTest, PathsNeverLeaveTheirDrive) {
  // A step up at the root stays there. The relative path starts in C:\Prog, so its first step
  // reaches the root and the other three change nothing.
  for (const char* input : {"C:\\..\\..\\x", "..\\..\\..\\..\\x", "C:\\a\\..\\..\\..\\x"}) {
    EXPECT_EQ(*HostPath(input), tree.driveC() + "/x") << input;
  }
}

}  // namespace
}  // namespace platform
