#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "databank/data.h"
#include "platform/resolve.h"
#include "project/org.h"
#include "project/test_fixture.h"

namespace {

using testing_support::kMarkers;
using testing_support::OrgTest;

class LocatorTest : public OrgTest {};

TEST_F(LocatorTest, FirstUseOnAMachineWithoutLocatorEntriesRegistersTheProject) {
  // No "C:\FileLoc" at all: start-up fixes the temporary directory at the program
  // directory, then the project's first use adds its own entry.
  EXPECT_EQ(Org::ProjectLocator("Tarnwick"), "C:\\Prog\\Databank.loc");
  EXPECT_EQ(tree.Read("C:\\FileLoc"),
            "Temporary path=C:\\Prog\r\nTarnwick databanks=C:\\Prog\\Databank.loc\r\n");
  EXPECT_EQ(tree.Read("C:\\Prog\\Databank.loc"), kMarkers);
  EXPECT_EQ(Org::baseDirectory(), "C:\\Prog\\");
}

TEST_F(LocatorTest, ARegisteredLocatorIsUsedAsItIs) {
  StartAccess();
  tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\nTarnwick databanks=C:\\Other\\Databank.loc\r\n");
  EXPECT_EQ(Org::ProjectLocator("Tarnwick"), "C:\\Other\\Databank.loc");
  EXPECT_FALSE(tree.Exists("C:\\Prog\\Databank.loc"));
}

TEST_F(LocatorTest, RegisterProjectRepointsTheLocatorOfAMovedProgram) {
  StartAccess();
  tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\nTarnwick databanks=C:\\Old\\Databank.loc\r\n");
  Org::RegisterProject("Tarnwick");
  EXPECT_EQ(Org::ProjectLocator("Tarnwick"), "C:\\Prog\\Databank.loc");
  EXPECT_EQ(tree.Read("C:\\Prog\\Databank.loc"), kMarkers);
}

TEST_F(LocatorTest, BaseDirectoryEndsInExactlyOneBackslash) {
  struct Case {
    std::string programDir;
    std::string expected;
  };
  for (const Case& c :
       {Case{"C:\\Prog", "C:\\Prog\\"}, Case{"C:\\", "C:\\"}, Case{"C:\\a b\\c", "C:\\a b\\c\\"}}) {
    SCOPED_TRACE(c.programDir);
    std::filesystem::create_directories(tree.Host(c.programDir));
    tree.host().vars["ZEL_PROGRAM_DIR"] = c.programDir;
    platform::ResetResolution();
    Org::SetBaseDirectory();
    EXPECT_EQ(Org::baseDirectory(), c.expected);
  }
}

TEST_F(LocatorTest, ProjectDatabankPathGivesThePathItRegistersOnTheFirstCallAsOnLaterOnes) {
  StartAccess();
  EXPECT_EQ(Org::ProjectDatabankPath("Tarnwick", "URL list"), "C:\\Prog\\URL list");
  EXPECT_EQ(Org::ProjectDatabankPath("Tarnwick", "URL list"), "C:\\Prog\\URL list");
  EXPECT_EQ(tree.Read("C:\\Prog\\URL list"), kMarkers);
  EXPECT_EQ(tree.Read("C:\\Prog\\Databank.loc"), kMarkers + "URL list=C:\\Prog\\URL list\r\n");
}

TEST_F(LocatorTest, BlankLocatorEntriesCountAsMissing) {
  StartAccess();
  tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\nTarnwick databanks=   \r\n");
  EXPECT_EQ(Org::ProjectDatabankPath("Tarnwick", "Settings"), "C:\\Prog\\Settings");
  tree.Write("C:\\Prog\\Databank.loc", kMarkers + "Settings=   \r\n");
  EXPECT_EQ(Org::ProjectDatabankPath("Tarnwick", "Settings"), "C:\\Prog\\Settings");
  EXPECT_EQ(Data::Query("C:\\FileLoc", "Tarnwick databanks"), "C:\\Prog\\Databank.loc");
  EXPECT_EQ(Data::Query("C:\\Prog\\Databank.loc", "Settings"), "C:\\Prog\\Settings");
}

TEST_F(LocatorTest, NewProjectDatabankKeepsTheEntriesOfAnExistingDatabank) {
  StartAccess();
  tree.Write("C:\\Prog\\URL list", kMarkers + "File1=http://a.test/\r\n");
  Org::NewProjectDatabank("Tarnwick", "URL list");
  EXPECT_EQ(tree.Read("C:\\Prog\\URL list"), kMarkers + "File1=http://a.test/\r\n");
  EXPECT_TRUE(Org::HasProjectDatabank("Tarnwick", "URL list"));
}

TEST_F(LocatorTest, HasProjectDatabankForAnUnregisteredNameCreatesNothing) {
  StartAccess();
  EXPECT_FALSE(Org::HasProjectDatabank("Tarnwick", "Nothing"));
  EXPECT_FALSE(tree.Exists("C:\\Prog\\Nothing"));
}

TEST_F(LocatorTest, RemoveProjectDatabankUnregistersTheNameAndDeletesOnlyWhenAsked) {
  struct Case {
    int16_t deleteFlag;
    bool fileStays;
  };
  for (const Case& c : {Case{0, true}, Case{1, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.deleteFlag);
    ResetModules();
    StartAccess();
    Org::PutSetting("Tarnwick", "Window state", "2");
    Org::RemoveProjectDatabank("Tarnwick", "Settings", c.deleteFlag);
    EXPECT_FALSE(Org::HasProjectDatabank("Tarnwick", "Settings"));
    EXPECT_EQ(tree.Read("C:\\Prog\\Databank.loc"), kMarkers);
    EXPECT_EQ(tree.Exists("C:\\Prog\\Settings"), c.fileStays);
    if (c.fileStays) {
      EXPECT_EQ(tree.Read("C:\\Prog\\Settings"), kMarkers + "Window state=2\r\n");
    }
    std::filesystem::remove(tree.Host("C:\\Prog\\Settings"));
  }
}

TEST_F(LocatorTest, SettingsAreKeysOfTheSettingsDatabank) {
  StartAccess();
  EXPECT_EQ(Org::GetSetting("Tarnwick", "Window state"), "");
  Org::PutSetting("Tarnwick", "Window state", "2");
  EXPECT_EQ(Org::GetSetting("Tarnwick", "Window state"), "2");
  EXPECT_EQ(tree.Read("C:\\Prog\\Settings"), kMarkers + "Window state=2\r\n");
  Org::PutSetting("Tarnwick", "Window state", "");
  EXPECT_EQ(Org::GetSetting("Tarnwick", "Window state"), "");
  EXPECT_EQ(tree.Read("C:\\Prog\\Settings"), kMarkers);
}

}  // namespace
