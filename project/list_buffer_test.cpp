/*
 * Exercises the list buffer through real list files: each test writes a list, loads it, and
 * compares the buffer or the file text after a store. The buffer and its highest number are module
 * state that outlives a single load, so several tests depend on what an earlier load or clear left
 * there. Expected file texts are exact, padding and line order included.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "databank/data.h"
#include "project/org.h"
#include "project/test_fixture.h"

namespace {

using testing_support::kMarkers;
using testing_support::OrgTest;

class ListBufferTest : public OrgTest {
 protected:
  ListBufferTest() { StartAccess(); }

  // Registers a list of the project and gives its file the lines after the markers.
  void WriteList(const std::string& name, const std::string& lines) {
    Org::NewProjectDatabank("Tarnwick", name);
    tree.Write("C:\\Prog\\" + name, kMarkers + lines);
  }
  std::string ReadList(const std::string& name) const { return tree.Read("C:\\Prog\\" + name); }

  // The non-empty elements of the buffer, by number.
  static std::map<int, std::string> Loaded() {
    // Elements beyond the buffer cannot show up here, so a large entry number is visible only
    // through listHighest.
    std::map<int, std::string> elements;
    for (int i = 0; i <= Org::kListBufferLast; ++i) {
      if (!Org::listBuffer()[static_cast<size_t>(i)].empty())
        elements[i] = Org::listBuffer()[static_cast<size_t>(i)];
    }
    return elements;
  }
};

TEST_F(ListBufferTest, LoadTakesEntriesByTheirNumbers) {
  struct Case {
    std::string lines;
    int16_t highest;
    std::map<int, std::string> elements;
  };
  // A key that begins with "file" but ends in no digits counts as number 0, so "file=z" and then
  // "Filename=n" both go to element 0 and the later one wins. "Profile9" does not begin with
  // "file", and "File-2" is negative, so neither raises the highest number from -1.
  const std::vector<Case> cases = {
      {"File1=a\r\nFile2 = b \r\nNumber of entries=3\r\nFile7=g\r\n", 7, {{1, "a"}, {2, "b"}, {7, "g"}}},
      {"FILE3=c\r\n  file4=d\r\nfile=z\r\nFilename=n\r\n", 4, {{0, "n"}, {3, "c"}, {4, "d"}}},
      {"Profile9=p\r\nFil5=f\r\nFile-2=m\r\nFile6\r\n", -1, {}},
      {"File2=b\r\nFile1001=x\r\n", 1001, {{2, "b"}}},
      // A number that listHighest cannot hold is passed over; the highest that fits stays.
      {"File5=a\r\nFile40000=b\r\nFile32767=c\r\n", 32767, {{5, "a"}}},
      {"File5=a\r\nFile32768=b\r\n", 5, {{5, "a"}}},
      {"File70000=b\r\n", -1, {}},
      {"", -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // A load does not empty the buffer, so without this the elements of the previous case would
    // appear in the next one.
    Org::ClearProjectList();
    WriteList("URL list", c.lines);
    Org::LoadProjectList("Tarnwick", "URL list");
    EXPECT_EQ(Org::listHighest(), c.highest);
    EXPECT_EQ(Loaded(), c.elements);
  }
}

TEST_F(ListBufferTest, LoadOverlaysTheBufferWithoutEmptyingIt) {
  WriteList("URL list", "File1=a\r\nFile2=b\r\nFile3=c\r\n");
  Org::LoadProjectList("Tarnwick", "URL list");
  WriteList("Local copies", "File1=x\r\n");
  Org::LoadProjectList("Tarnwick", "Local copies");
  // The highest number starts again at -1 with each load, while elements 2 and 3 remain from the
  // first list.
  EXPECT_EQ(Org::listHighest(), 1);
  EXPECT_EQ(Loaded(), (std::map<int, std::string>{{1, "x"}, {2, "b"}, {3, "c"}}));
}

TEST_F(ListBufferTest, StoreWritesElementsZeroToHighestAndRemovesTheNextEntry) {
  WriteList("URL list", "File1=a\r\nFile2=b\r\nNumber of entries=3\r\nFile7=g\r\n");
  WriteList(
      "Local copies",
      "File0=zero\r\nFile1=old\r\nNumber of entries=9\r\nFile3=c\r\nFile7=old\r\nFile8=h\r\nFile9=i\r\n");
  Org::LoadProjectList("Tarnwick", "URL list");
  Org::StoreProjectList("Tarnwick", "Local copies");
  // The highest number is 7, so elements 0 to 7 are stored and File8 is removed, while File9 is
  // out of reach and stays. Empty elements take File0 and File3 away. "a" over "old" is padded
  // with two blanks to keep the line's length, and File2, which had no line, is added at the end.
  EXPECT_EQ(ReadList("Local copies"),
            kMarkers + "File1=a  \r\nNumber of entries=9\r\nFile7=g  \r\nFile9=i\r\nFile2=b\r\n");
  EXPECT_EQ(ReadList("URL list"), kMarkers + "File1=a\r\nFile2=b\r\nNumber of entries=3\r\nFile7=g\r\n");
}

// Elements 0 and 3 to 6 are empty and have no line in the file, so storing them must leave no
// trace.
TEST_F(ListBufferTest, StoreAfterALoadOfTheSameListKeepsItsContent) {
  const std::string lines = "File1=a\r\nFile2=b\r\nNumber of entries=3\r\nFile7=g\r\n";
  WriteList("URL list", lines);
  Org::LoadProjectList("Tarnwick", "URL list");
  Org::StoreProjectList("Tarnwick", "URL list");
  EXPECT_EQ(ReadList("URL list"), kMarkers + lines);
}

TEST_F(ListBufferTest, StorePassesOverNumbersAboveTheBuffer) {
  // Every element up to the buffer's last is filled, so the store rewrites nothing but
  // the edited one.
  std::string lines;
  for (int i = 0; i <= Org::kListBufferLast; ++i)
    lines += "File" + std::to_string(i) + "=v" + std::to_string(i) + "\r\n";
  WriteList("URL list", lines + "File1005=z\r\n");
  Org::LoadProjectList("Tarnwick", "URL list");
  // Shows that the highest number runs past the buffer, so the store has to stop at the buffer's
  // last element rather than at 1005.
  ASSERT_EQ(Org::listHighest(), 1005);
  Org::listBuffer()[1000] = "edited";
  Org::StoreProjectList("Tarnwick", "URL list");
  EXPECT_EQ(Data::Query("C:\\Prog\\URL list", "File1000"), "edited");
  EXPECT_EQ(Data::Query("C:\\Prog\\URL list", "File999"), "v999");
  EXPECT_EQ(Data::Query("C:\\Prog\\URL list", "File1005"), "z");
}

TEST_F(ListBufferTest, AfterClearStoreWritesNothingAndRemovesFileZero) {
  WriteList("URL list", "File0=zero\r\nFile1=a\r\nFile2=b\r\n");
  Org::LoadProjectList("Tarnwick", "URL list");
  Org::ClearProjectList();
  EXPECT_EQ(Org::listHighest(), -1);
  EXPECT_TRUE(Loaded().empty());
  // With the highest number at -1 the store loop does not run, and the entry after it, number -1 +
  // 1 = 0, is the one removed.
  Org::StoreProjectList("Tarnwick", "URL list");
  EXPECT_EQ(ReadList("URL list"), kMarkers + "File1=a\r\nFile2=b\r\n");
}

}  // namespace
