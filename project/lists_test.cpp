/*
 * Runs the project list functions of Org against list files in a temporary tree and compares the
 * answers, or the whole text of the file, with literal expectations. Tests that need given
 * contents register the list and write its lines first, while the others let the first Org call
 * create it. Access is started before Org is called, and the cases that need their own local ID or
 * a fresh log reset the modules before that. Comparing whole files also catches entries that were
 * moved, renumbered or added by mistake.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databank/data.h"
#include "project/org.h"
#include "project/test_fixture.h"

namespace {

using testing_support::kMarkers;
using testing_support::OrgTest;

// The path that registration gives the name "Local copies": the base directory followed by the
// name. WriteList and ListFile go straight to this file, so they fit as long as no locator entry
// points the list elsewhere.
const char kList[] = "C:\\Prog\\Local copies";

class ProjectListTest : public OrgTest {
 protected:
  // Registers the list "Local copies" and gives its file the lines after the markers.
  void WriteList(const std::string& lines) {
    // Registering makes the Org functions resolve the name to kList. It leaves the entries of an
    // existing file alone, so the write after it is what gives each case its own contents.
    Org::NewProjectDatabank("Tarnwick", "Local copies");
    tree.Write(kList, kMarkers + lines);
  }
  std::string ListFile() const { return tree.Read(kList); }
};

TEST_F(ProjectListTest, EntriesAreStoredAsResourceAddressesUnlessTheyHoldColonSlash) {
  struct Case {
    std::string localId;
    std::string entry;
    std::string stored;
  };
  // A relative entry is first put under the program directory, a full path is kept, and both then
  // get the prefix holding the local ID. With an empty ID nothing stands between the slashes,
  // hence three in a row. An entry that already is an address keeps its own ID: the one naming M7
  // is not changed to M42.
  const std::vector<Case> cases = {
      {"M42", "http://example.test/a/b.html", "http://example.test/a/b.html"},
      {"M42", "page.html", "zel://M42/C:\\Prog\\page.html"},
      {"M42", "sub dir\\page 2.html", "zel://M42/C:\\Prog\\sub dir\\page 2.html"},
      {"M42", "C:\\pages\\a.html", "zel://M42/C:\\pages\\a.html"},
      {"M42", "zel://M7/C:\\pages\\a.html", "zel://M7/C:\\pages\\a.html"},
      {"", "page.html", "zel:///C:\\Prog\\page.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("local ID [" + c.localId + "], entry [" + c.entry + "]");
    // The cases differ in local ID, so what the modules kept from the case before has to go before
    // access starts again.
    ResetModules();
    StartAccess(c.localId);
    WriteList("");
    Org::AddToProjectList("Tarnwick", "Local copies", c.entry);
    EXPECT_EQ(ListFile(), kMarkers + "File1=" + c.stored + "\r\n");
  }
}

// An entry that names no file would be stored as the address of nothing.
TEST_F(ProjectListTest, AnEntryThatNamesNoFileIsNotStoredButLogged) {
  // Either nothing at all, or text ending in a backslash, after which no file name follows.
  const std::string refused[] = {"", "sub\\", "C:\\", "C:\\pages\\"};
  for (const std::string& entry : refused) {
    SCOPED_TRACE("entry [" + entry + "]");
    ResetModules();
    StartAccess();
    // With an entry already in place, the comparison below shows that a refusal neither overwrites
    // File1 nor appends a File2.
    WriteList("File1=http://example.test/\r\n");
    // Turns the log on and empties it after WriteList, so the messages of registering the list
    // stay out. The single message expected below also shows that a refused entry returns before
    // its databank path is looked up, since that lookup would log a query.
    Data::ClearIoLog(false);
    Org::AddToProjectList("Tarnwick", "Local copies", entry);
    EXPECT_EQ(ListFile(), kMarkers + "File1=http://example.test/\r\n");
    EXPECT_EQ(tree.LogMessages("C:\\Prog\\Database_IO.log"),
              std::vector<std::string>{"Project list [Local copies] of [Tarnwick]: entry [" + entry +
                                       "] names no file, nothing stored"});
  }
}

// No list is written first: the first call registers and creates it. Appending does not look for
// an equal value, so the second call takes the next number.
TEST_F(ProjectListTest, AddingAnEntryTwiceGivesTwoEntries) {
  StartAccess();
  Org::AddToProjectList("Tarnwick", "Local copies", "page.html");
  Org::AddToProjectList("Tarnwick", "Local copies", "page.html");
  EXPECT_EQ(ListFile(),
            kMarkers + "File1=zel://M42/C:\\Prog\\page.html\r\nFile2=zel://M42/C:\\Prog\\page.html\r\n");
}

TEST_F(ProjectListTest, IsInProjectListAsksWhetherAnEntryEndsWithThePath) {
  // Lines that come close to being entries stand among the real ones. The blanks after the value
  // of file2 must be dropped, or the path would not be at its end; lower case and blanks before
  // the key must not hide it.
  const std::string entries =
      "File1=zel://M42/C:\\PAGES\\A.HTML\r\n"
      "  file2 =  http://example.test/b.html  \r\n"
      "Number of entries=zel://M42/C:\\pages\\c.html\r\n"
      "MyFile3=zel://M42/C:\\pages\\d.html\r\n"
      "zel://M42/C:\\pages\\e.html\r\n"
      "File4=\r\n";
  struct Case {
    std::string lines;
    std::string path;
    bool expected;
  };
  // Every value ends with an empty path, so that question comes down to whether the list has any
  // entry: true for the lines above, false for a file holding just a count or just the markers.
  const std::vector<Case> cases = {
      {entries, "C:\\pages\\a.html", true},               // letter case ignored
      {entries, "a.html", true},                          // any end of the entry
      {entries, "http://example.test/b.html", true},      // blanks around key and value
      {entries, "C:\\pages\\c.html", false},              // "Number of entries" is no entry
      {entries, "C:\\pages\\d.html", false},              // the key must begin with "file"
      {entries, "C:\\pages\\e.html", false},              // a line without "=" is no entry
      {entries, "C:\\pages\\a.htm", false},               // the end, not a part
      {entries, "x zel://M42/C:\\PAGES\\A.HTML", false},  // longer than every entry
      {entries, "", true},
      {"Number of entries=3\r\n", "", false},
      {"", "", false},
  };
  StartAccess();
  for (const Case& c : cases) {
    SCOPED_TRACE("path [" + c.path + "] in\n" + c.lines);
    WriteList(c.lines);
    // Asked again, the unchanged list is answered from this process's copy of it.
    for (int ask = 1; ask <= 3; ++ask) {
      // The line by line search of the file and the index over the copy must agree, since which of
      // them answers depends on whether an unchanged copy is at hand.
      EXPECT_EQ(Org::IsInProjectList("Tarnwick", "Local copies", c.path), c.expected) << "ask " << ask;
    }
  }
}

TEST_F(ProjectListTest, IsInProjectListFollowsTheListAsItGrows) {
  StartAccess();
  for (int i = 1; i <= 40; ++i) {
    SCOPED_TRACE(i);
    Org::AddToProjectList("Tarnwick", "Local copies", "Web" + std::to_string(i) + ".html");
    // The oldest entry, one from the middle and the newest: 1, 21 and 40 in the last round. The
    // index must keep what it had while taking in each new line.
    for (int asked : {1, i / 2 + 1, i}) {
      EXPECT_TRUE(Org::IsInProjectList("Tarnwick", "Local copies",
                                       "C:\\Prog\\Web" + std::to_string(asked) + ".html"));
    }
    // At most 10 characters, as in web40.html, so shorter than the 16 by which ListIndex finds
    // entries, while the full path of Web1.html has 17. The asks thus cover both sides of that
    // length.
    EXPECT_TRUE(Org::IsInProjectList("Tarnwick", "Local copies", "web" + std::to_string(i) + ".html"));
    EXPECT_FALSE(
        Org::IsInProjectList("Tarnwick", "Local copies", "C:\\Prog\\Web" + std::to_string(i + 1) + ".html"));
  }
  // A list another program rewrote is read anew.
  WriteList("File1=zel://M42/C:\\Prog\\Other.html\r\n");
  // The file shrinks from 40 entries to one, so anything still indexed from the old contents would
  // wrongly answer true here.
  EXPECT_FALSE(Org::IsInProjectList("Tarnwick", "Local copies", "C:\\Prog\\Web1.html"));
  EXPECT_TRUE(Org::IsInProjectList("Tarnwick", "Local copies", "C:\\Prog\\Other.html"));
}

// The name is added as a relative one and asked for by its full path in other letter case; the
// stored address ends with that path whatever local ID stands before it.
TEST_F(ProjectListTest, IsInProjectListFindsWhatAddToProjectListAdded) {
  StartAccess();
  Org::AddToProjectList("Tarnwick", "Local copies", "Web3.html");
  EXPECT_TRUE(Org::IsInProjectList("Tarnwick", "Local copies", "C:\\Prog\\web3.html"));
  EXPECT_FALSE(Org::IsInProjectList("Tarnwick", "Local copies", "C:\\Prog\\Web4.html"));
}

// Even a question goes through ProjectDatabankPath, which registers an unknown name and creates
// its file. The empty path would match any entry, so false means that there is none.
TEST_F(ProjectListTest, IsInProjectListOnANewListIsFalseAndCreatesIt) {
  StartAccess();
  EXPECT_FALSE(Org::IsInProjectList("Tarnwick", "Local copies", ""));
  EXPECT_EQ(ListFile(), kMarkers);
}

TEST_F(ProjectListTest, RemoveFromProjectListTakesOutAnEntryItHolds) {
  struct Case {
    std::string entry;
    std::string after;
  };
  // The last entry moves into the gap, so the numbers stay without a hole: taking a.html out of a,
  // b, c leaves c, b. Taking out the last one moves nothing.
  const std::vector<Case> cases = {
      {"a.html", "File1=zel://M42/C:\\Prog\\c.html\r\nFile2=zel://M42/C:\\Prog\\b.html\r\n"},
      {"b.html", "File1=zel://M42/C:\\Prog\\a.html\r\nFile2=zel://M42/C:\\Prog\\c.html\r\n"},
      {"c.html", "File1=zel://M42/C:\\Prog\\a.html\r\nFile2=zel://M42/C:\\Prog\\b.html\r\n"},
  };
  StartAccess();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    WriteList("");
    for (const char* entry : {"a.html", "b.html", "c.html"})
      Org::AddToProjectList("Tarnwick", "Local copies", entry);
    Org::RemoveFromProjectList("Tarnwick", "Local copies", c.entry);
    EXPECT_EQ(ListFile(), kMarkers + c.after);
  }
}

TEST_F(ProjectListTest, RemoveFromProjectListWithAnEntryTheListDoesNotHoldChangesNothing) {
  struct Case {
    std::string lines;
    std::string entry;
  };
  // In the case with the hole the next number to be given is 2, so an entry under 3 lies outside
  // the range that ListHolds accepts. In the last case the value is compared whole, local ID
  // included, so M7 does not match M42.
  const std::vector<Case> cases = {
      {"", "a.html"},
      {"File1=zel://M42/C:\\Prog\\a.html\r\n", "b.html"},
      {"File1=zel://M42/C:\\Prog\\a.html\r\nFile2=zel://M42/C:\\Prog\\b.html\r\n", "c.html"},
      // beyond a hole: not part of the list
      {"File1=zel://M42/C:\\Prog\\a.html\r\nFile3=zel://M42/C:\\Prog\\c.html\r\n", "c.html"},
      // an address ending in the entry's path is not the entry
      {"File1=zel://M42/C:\\Prog\\a.html\r\nFile2=zel://M7/C:\\Prog\\b.html\r\n", "b.html"},
  };
  StartAccess();
  for (const Case& c : cases) {
    SCOPED_TRACE("entry [" + c.entry + "] in\n" + c.lines);
    WriteList(c.lines);
    Org::RemoveFromProjectList("Tarnwick", "Local copies", c.entry);
    EXPECT_EQ(ListFile(), kMarkers + c.lines);
  }
}

}  // namespace
