/*
 * Follows a project name through the machine locator to the project's own locator, and from there
 * to the path of each databank. The tests write either locator as raw text, call Org, and check
 * the path given as well as the files left behind. Much of this turns on what a lookup may create:
 * ProjectLocator and ProjectDatabankPath fill in missing or blank entries, while
 * HasProjectDatabank makes no databank. Paths kept from earlier lookups must also give way when a
 * locator changes.
 */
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
  // The machine locator holds plain entries without the markers, while the project locator, made
  // by CreateDatabank, holds the markers and no entry yet.
  EXPECT_EQ(tree.Read("C:\\FileLoc"),
            "Temporary path=C:\\Prog\r\nTarnwick databanks=C:\\Prog\\Databank.loc\r\n");
  EXPECT_EQ(tree.Read("C:\\Prog\\Databank.loc"), kMarkers);
  // Nothing in this test sets the base directory: RegisterProject does so itself when it finds it
  // blank.
  EXPECT_EQ(Org::baseDirectory(), "C:\\Prog\\");
}

// ProjectLocator returns a non-blank entry before it gets to RegisterProject, so no project
// locator appears in the program directory and the one named need not exist.
TEST_F(LocatorTest, ARegisteredLocatorIsUsedAsItIs) {
  StartAccess();
  tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\nTarnwick databanks=C:\\Other\\Databank.loc\r\n");
  EXPECT_EQ(Org::ProjectLocator("Tarnwick"), "C:\\Other\\Databank.loc");
  EXPECT_FALSE(tree.Exists("C:\\Prog\\Databank.loc"));
}

// A lookup alone would go on giving the old path, as any non-blank entry is accepted.
// RegisterProject writes the entry without asking what it held.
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
  // A drive root already ends in a backslash and must not get a second one; the other two get
  // theirs added.
  for (const Case& c :
       {Case{"C:\\Prog", "C:\\Prog\\"}, Case{"C:\\", "C:\\"}, Case{"C:\\a b\\c", "C:\\a b\\c\\"}}) {
    SCOPED_TRACE(c.programDir);
    std::filesystem::create_directories(tree.Host(c.programDir));
    tree.host().vars["ZEL_PROGRAM_DIR"] = c.programDir;
    // Drops what was resolved under the previous program directory. It has to come after the
    // variable is set and before SetBaseDirectory asks for the directory.
    platform::ResetResolution();
    Org::SetBaseDirectory();
    EXPECT_EQ(Org::baseDirectory(), c.expected);
  }
}

// The two calls take different ways: the first finds no entry and returns what RegisterDatabank
// built, the second reads the entry that was stored. The locator must hold that entry just once
// afterwards.
TEST_F(LocatorTest, ProjectDatabankPathGivesThePathItRegistersOnTheFirstCallAsOnLaterOnes) {
  StartAccess();
  EXPECT_EQ(Org::ProjectDatabankPath("Tarnwick", "URL list"), "C:\\Prog\\URL list");
  EXPECT_EQ(Org::ProjectDatabankPath("Tarnwick", "URL list"), "C:\\Prog\\URL list");
  EXPECT_EQ(tree.Read("C:\\Prog\\URL list"), kMarkers);
  EXPECT_EQ(tree.Read("C:\\Prog\\Databank.loc"), kMarkers + "URL list=C:\\Prog\\URL list\r\n");
}

// A path once given is not given again after another program changed either locator:
// rewrote it, replaced it by a file of the same length, or pointed it elsewhere.
TEST_F(LocatorTest, ProjectDatabankPathFollowsEveryChangeOfTheLocators) {
  struct Case {
    const char* what;
    const char* file;      // the locator another program changes
    std::string content;   // its new content
    bool replaced;         // written beside it and renamed over it
    const char* expected;  // the path given after the change
  };
  const std::string machine = "Temporary path=C:\\Temp\r\nTarnwick databanks=";
  // In the second case the new path differs from the old in the case of one letter, so the file's
  // length gives no hint of the change. With the entry removed, the lookup registers the name anew
  // under the base directory. The last case leaves the project locator alone, so the kept path
  // must depend on the machine locator too.
  const Case cases[] = {
      {"entry pointed elsewhere", "C:\\Prog\\Databank.loc", kMarkers + "URL list=C:\\Elsewhere\\URL list\r\n",
       false, "C:\\Elsewhere\\URL list"},
      {"same length, new file", "C:\\Prog\\Databank.loc", kMarkers + "URL list=C:\\Start\\URL lisT\r\n", true,
       "C:\\Start\\URL lisT"},
      {"entry removed", "C:\\Prog\\Databank.loc", kMarkers, false, "C:\\Prog\\URL list"},
      {"project pointed elsewhere", "C:\\FileLoc", machine + "C:\\Other\\Databank.loc\r\n", false,
       "C:\\Other\\URL list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetModules();
    StartAccess();
    // The machine locator written below already names the project, so RegisterProject, which would
    // fill in a blank base directory, does not run. The case with the entry removed needs the
    // directory to build its path.
    Org::SetBaseDirectory();
    tree.Write("C:\\Other\\Databank.loc", kMarkers + "URL list=C:\\Other\\URL list\r\n");
    tree.Write("C:\\Prog\\Databank.loc", kMarkers + "URL list=C:\\Start\\URL list\r\n");
    tree.Write("C:\\FileLoc", machine + "C:\\Prog\\Databank.loc\r\n");
    // This lookup is what keeps the path together with the stamps of both locators; without it the
    // change below would have nothing outdated to retire.
    ASSERT_EQ(Org::ProjectDatabankPath("Tarnwick", "URL list"), "C:\\Start\\URL list");
    if (c.replaced) {
      tree.Write("C:\\Prog\\Databank.new", c.content);
      std::filesystem::rename(tree.Host("C:\\Prog\\Databank.new"), tree.Host(c.file));
    } else {
      tree.Write(c.file, c.content);
    }
    EXPECT_EQ(Org::ProjectDatabankPath("Tarnwick", "URL list"), c.expected);
  }
}

// With the IO log on, every call is read through the locators, and logged as such.
TEST_F(LocatorTest, WithTheIoLogOnEveryProjectDatabankPathIsLoggedAsRead) {
  StartAccess();
  // Registers the databank while the log is still off, so that the calls after it are plain
  // lookups.
  Org::ProjectDatabankPath("Tarnwick", "URL list");
  Data::ClearIoLog(false);
  Org::ProjectDatabankPath("Tarnwick", "URL list");
  const std::string once = tree.Read("C:\\Prog\\Database_IO.log");
  Org::ProjectDatabankPath("Tarnwick", "URL list");
  const std::string twice = tree.Read("C:\\Prog\\Database_IO.log");
  ASSERT_NE(once.find("Query [URL list]"), std::string::npos) << once;
  // The log grows at its end, so what the last call wrote starts at the old length, and the search
  // below begins there to pass over the earlier query.
  EXPECT_EQ(twice.substr(0, once.size()), once);
  EXPECT_NE(twice.find("Query [URL list]", once.size()), std::string::npos) << twice;
}

TEST_F(LocatorTest, BlankLocatorEntriesCountAsMissing) {
  StartAccess();
  // First the project's entry in the machine locator is blank, then the databank's entry in the
  // project locator. Both must be replaced by real paths, which the two queries at the end read
  // back.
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

// ProjectDatabankPath would register the name and create its file; HasProjectDatabank just queries
// the locator, though that may still register the project itself.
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
  // The flag is compared with zero, so -1 deletes the file just as 1 does.
  for (const Case& c : {Case{0, true}, Case{1, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.deleteFlag);
    ResetModules();
    StartAccess();
    // Storing a setting registers the databank and creates its file, which gives the removal
    // something to act on.
    Org::PutSetting("Tarnwick", "Window state", "2");
    Org::RemoveProjectDatabank("Tarnwick", "Settings", c.deleteFlag);
    // Asked this way because a lookup by ProjectDatabankPath would put the entry back.
    EXPECT_FALSE(Org::HasProjectDatabank("Tarnwick", "Settings"));
    EXPECT_EQ(tree.Read("C:\\Prog\\Databank.loc"), kMarkers);
    EXPECT_EQ(tree.Exists("C:\\Prog\\Settings"), c.fileStays);
    if (c.fileStays) {
      EXPECT_EQ(tree.Read("C:\\Prog\\Settings"), kMarkers + "Window state=2\r\n");
    }
    // With flag 0 the file is still there and must not reach the next case. Where it is already
    // gone, remove returns false and does not throw.
    std::filesystem::remove(tree.Host("C:\\Prog\\Settings"));
  }
}

TEST_F(LocatorTest, SettingsAreKeysOfTheSettingsDatabank) {
  StartAccess();
  EXPECT_EQ(Org::GetSetting("Tarnwick", "Window state"), "");
  Org::PutSetting("Tarnwick", "Window state", "2");
  EXPECT_EQ(Org::GetSetting("Tarnwick", "Window state"), "2");
  EXPECT_EQ(tree.Read("C:\\Prog\\Settings"), kMarkers + "Window state=2\r\n");
  // An empty value takes the key out of the file, leaving the markers alone, and a missing key
  // reads as empty again.
  Org::PutSetting("Tarnwick", "Window state", "");
  EXPECT_EQ(Org::GetSetting("Tarnwick", "Window state"), "");
  EXPECT_EQ(tree.Read("C:\\Prog\\Settings"), kMarkers);
}

}  // namespace
