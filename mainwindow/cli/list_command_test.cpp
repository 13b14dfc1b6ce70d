/*
 * Lays out an address list, records of "Local copies", page files and a title index in the
 * fixture's tree, then compares the listing with the exact text or JSON expected. An entry's state
 * needs two things together, a record that names its page and a file of that name, and an empty
 * file means a failed fetch. Time zone and file times are fixed, so the printed dates are
 * constants. Some tests format what ReadListedEntries returns and others run the whole command,
 * which holds both ways to the same output.
 */
#include "mainwindow/cli/list_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "mainwindow/search/index_fixture.h"
#include "mainwindow/test_fixture.h"

namespace Window {
namespace {

class ListCommandTest : public testing_support::IndexerTest {
 protected:
  // ReadListedEntries expects databank access and the project to be set up already, so the fixture
  // makes these calls for the tests that use it directly; RunListCommand makes its own.
  ListCommandTest() {
    // Dates print in local time; this test's are in UTC.
    const char* tz = std::getenv("TZ");
    // Copied into a string, because the setenv below may invalidate the pointer that getenv
    // returned.
    savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC", 1);
    // localtime_r need not look at TZ again by itself, so the new zone is loaded here.
    tzset();
    Data::InitDatabankAccess();
    Org::SetBaseDirectory();
    Org::RegisterProject(kProject);
  }
  ~ListCommandTest() override {
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      // A TZ that was not set is removed again: an empty value would not mean the same as none.
      unsetenv("TZ");
    }
    // Loads the restored zone, so that later tests in this process do not go on in UTC.
    tzset();
  }

  // A page file written at 2026-12-13 17:52:38 UTC.
  void WritePage(const std::string& name, const std::string& bytes) {
    tree.Write("C:\\Prog\\" + name, bytes);
    // Access time, then modification time; the listing prints the second. It is set after the
    // write, which would otherwise leave the current time on the file.
    struct utimbuf times {
      1797184358, 1797184358
    };
    ::utime(tree.Host("C:\\Prog\\" + name).c_str(), &times);
  }

 private:
  // Empty when TZ was not set, which the destructor tells apart from a TZ set to an empty text.
  std::optional<std::string> savedTz_;
};

TEST_F(ListCommandTest, EachEntryWithWhatItsPageIs) {
  AppendEntriesToAddressList({"http://h/1", "http://h/2", "http://h/3", "http://h/4", "http://h/\x1b\"5"});
  std::string copies = Org::ProjectDatabankPath(kProject, "Local copies");
  // Recorded and stored; recorded, empty (a failed fetch); recorded in other letter
  // case; recorded but its file has gone; and entry 5 never fetched, though a file of
  // its name lies there. Web10 is no record of entry 1, nor Web02 of entry 2.
  for (const char* record :
       {"zel:///C:\\Prog\\Web1.html", "zel:///C:\\Prog\\Web2.html", "zel:///c:\\prog\\WEB3.HTML",
        "zel:///C:\\Prog\\Web4.html", "zel:///C:\\Prog\\Web10.html"}) {
    // Each record needs a number of its own, as the listing keeps only the first record of a
    // number. The one for Web10 names page 10, beyond the five entries, and is passed over.
    Data::AppendSerial(copies, "File", record);
  }
  WritePage("Web1.html", "<p>one</p>");
  WritePage("Web2.html", "");
  // Differs in letter case from both the record WEB3.HTML and the usual Web3.html; names are
  // compared without regard to case.
  WritePage("web3.html", "three");
  WritePage("Web5.html", "five");
  // A number with a leading zero counts as none. Taken as 2, this one-byte file could turn entry 2
  // from failed into stored.
  WritePage("Web02.html", "x");

  // Read once and formatted twice, so text and JSON are checked against the same entries.
  std::vector<ListedEntry> entries = ReadListedEntries();
  EXPECT_EQ(ListText(entries),
            "1\thttp://h/1\tstored 10 bytes 2026-12-13 17:52:38\n"
            "2\thttp://h/2\tfailed\n"
            "3\thttp://h/3\tstored 5 bytes 2026-12-13 17:52:38\n"
            "4\thttp://h/4\tnot fetched yet\n"
            "5\thttp://h/\\x1B\"5\tnot fetched yet\n");
  EXPECT_EQ(ListJson(entries),
            "[\n"
            "{\"number\":1,\"address\":\"http://h/1\",\"state\":\"stored\",\"size\":10,"
            "\"date\":\"2026-12-13T17:52:38\"},\n"
            "{\"number\":2,\"address\":\"http://h/2\",\"state\":\"failed\"},\n"
            "{\"number\":3,\"address\":\"http://h/3\",\"state\":\"stored\",\"size\":5,"
            "\"date\":\"2026-12-13T17:52:38\"},\n"
            "{\"number\":4,\"address\":\"http://h/4\",\"state\":\"not fetched yet\"},\n"
            "{\"number\":5,\"address\":\"http://h/\\u001b\\\"5\",\"state\":\"not fetched yet\"}\n"
            "]\n");
}

// Which page file and which record of "Local copies" belong to entry 7 of a list of
// eight, as the scan names and records them.
struct PageCase {
  // Names the case in failure messages, through the operator<< below.
  const char* what;
  std::vector<std::string> records;  // lines of "Local copies", as they stand
  const char* pageName;              // in the program directory
  const char* pageBytes;
  ListedEntry::State state;
};

// Without this, GoogleTest would print a failing case as the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const PageCase& c) { return out << c.what; }

class ListedPageTest : public ListCommandTest, public testing::WithParamInterface<PageCase> {};

// The list has eight entries but just one page file, so the loop also proves that a record or file
// meant for 7 does not change a neighbour. A file Web77.html, for example, has a number past the
// end of the list and is ignored.
TEST_P(ListedPageTest, EntrySevenHasTheStateOfItsRecordAndFile) {
  const PageCase& c = GetParam();
  std::vector<std::string> addresses;
  for (int n = 1; n <= 8; ++n) addresses.push_back("http://h/" + std::to_string(n));
  AppendEntriesToAddressList(addresses);
  std::string records;
  // CR LF ends each line; the reader takes the CR off before it splits key and value.
  for (const std::string& line : c.records) records += line + "\r\n";
  // Written directly and not through Data::AppendSerial, so that a case can choose its own keys,
  // such as FILE1, File5, Files or File1 twice.
  tree.Write(Org::ProjectDatabankPath(kProject, "Local copies"), records);
  WritePage(c.pageName, c.pageBytes);

  std::vector<ListedEntry> entries = ReadListedEntries();
  // Stops the test here on a wrong count, since the loop below indexes all eight entries.
  ASSERT_EQ(entries.size(), 8u);
  for (int n = 1; n <= 8; ++n) {
    const ListedEntry& entry = entries[static_cast<size_t>(n - 1)];
    EXPECT_EQ(entry.number, n);
    EXPECT_EQ(entry.address, "http://h/" + std::to_string(n));
    EXPECT_EQ(entry.state, n == 7 ? c.state : ListedEntry::State::kNotFetched) << "entry " << n;
  }
  // Size has a meaning only for a stored page; "seven" gives 5.
  if (c.state == ListedEntry::State::kStored) {
    EXPECT_EQ(entries[6].size, static_cast<int64_t>(std::string(c.pageBytes).size()));
  }
}

using State = ListedEntry::State;
// The key is part of the text, so the last case below can put this line after another File1.
const char kRecordSeven[] = "File1=zel:///C:\\Prog\\Web7.html";

// A record counts only if its path is the program directory's page path with a plain number: Web07
// fails on the leading zero, Page7 and the Other folder on the text before the digits. In the last
// case File1 occurs twice and the first line wins, so page 6 is recorded and page 7 is not. The
// tests are named by index because GoogleTest does not accept the spaces and commas of the
// descriptions in a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListedPageTest,
    testing::Values(
        PageCase{"recorded and stored", {kRecordSeven}, "Web7.html", "seven", State::kStored},
        PageCase{"recorded, its file empty", {kRecordSeven}, "Web7.html", "", State::kFailed},
        PageCase{"file name in other letter case", {kRecordSeven}, "wEB7.HTML", "seven", State::kStored},
        PageCase{"record in other letter case",
                 {"FILE1=ZEL:///c:\\PROG\\web7.HTML"},
                 "Web7.html",
                 "seven",
                 State::kStored},
        PageCase{"record under a later number",
                 {"File1=x", "File5=zel:///C:\\Prog\\Web7.html"},
                 "Web7.html",
                 "seven",
                 State::kStored},
        PageCase{
            "not recorded", {"File1=zel:///C:\\Prog\\Web6.html"}, "Web7.html", "seven", State::kNotFetched},
        PageCase{"recorded, no file", {kRecordSeven}, "Web6.html", "six", State::kNotFetched},
        PageCase{"file with a leading zero", {kRecordSeven}, "Web07.html", "seven", State::kNotFetched},
        PageCase{"file of another suffix", {kRecordSeven}, "Web7.htm", "seven", State::kNotFetched},
        PageCase{"file of another number", {kRecordSeven}, "Web77.html", "seven", State::kNotFetched},
        PageCase{"record with a leading zero",
                 {"File1=zel:///C:\\Prog\\Web07.html"},
                 "Web7.html",
                 "seven",
                 State::kNotFetched},
        PageCase{"record of another folder",
                 {"File1=zel:///C:\\Other\\Web7.html"},
                 "Web7.html",
                 "seven",
                 State::kNotFetched},
        PageCase{"record of another name",
                 {"File1=zel:///C:\\Prog\\Page7.html"},
                 "Web7.html",
                 "seven",
                 State::kNotFetched},
        PageCase{"record under a key that is no entry",
                 {"Files=zel:///C:\\Prog\\Web7.html"},
                 "Web7.html",
                 "seven",
                 State::kNotFetched},
        PageCase{"only the first line of a number counts",
                 {"File1=zel:///C:\\Prog\\Web6.html", kRecordSeven},
                 "Web7.html",
                 "seven",
                 State::kNotFetched}),
    [](const testing::TestParamInfo<PageCase>& info) { return "Case" + std::to_string(info.index); });

struct AddressListCase {
  const char* what;
  const char* lines;  // of the address list, after its header lines
  const char* printed;
};

// A list written by hand or by another program: its lines in any order, a number twice,
// a gap, keys that are no entry.
TEST_F(ListCommandTest, TheEntriesRunFromOneToTheFirstGapWithTheFirstAddressOfEach) {
  // The count grows while the sorted numbers run 1, 2, 3 and so on. With 1, 3, 4 it stops at 1,
  // and without a 1 it stays 0. Files and File01 give no number, while "file1 = a " is entry 1
  // with the blanks around key and value dropped. An empty address still holds its place, so entry
  // 2 after it is listed.
  const AddressListCase cases[] = {
      {"in order", "File1=a\r\nFile2=b\r\n", "1\ta\tnot fetched yet\n2\tb\tnot fetched yet\n"},
      {"out of order", "File2=b\r\nFile1=a\r\n", "1\ta\tnot fetched yet\n2\tb\tnot fetched yet\n"},
      {"a number twice", "File1=a\r\nFile2=b\r\nFile1=c\r\nFile2=d\r\n",
       "1\ta\tnot fetched yet\n2\tb\tnot fetched yet\n"},
      {"a gap", "File1=a\r\nFile3=c\r\nFile4=d\r\n", "1\ta\tnot fetched yet\n"},
      {"no entry one", "File2=b\r\n", ""},
      {"keys that are no entry", "Files=x\r\nFile01=y\r\nfile1 = a \r\nno equals\r\nFILE2=b\r\n",
       "1\ta\tnot fetched yet\n2\tb\tnot fetched yet\n"},
      {"an empty address", "File1=\r\nFile2=b\r\n", "1\t\tnot fetched yet\n2\tb\tnot fetched yet\n"},
  };
  // Lets the program create the list, so that the header lines kept below are the ones it writes
  // itself.
  AppendEntriesToAddressList({"http://h/1"});
  const std::string list = Org::ProjectDatabankPath(kProject, "URL list");
  // All that stands before the first entry; each case puts its own lines after it.
  const std::string header = tree.Read(list).substr(0, tree.Read(list).find("File1="));
  for (const AddressListCase& c : cases) {
    tree.Write(list, header + c.lines);
    std::ostringstream out;
    RunListCommand(false, out, false);
    EXPECT_EQ(out.str(), c.printed) << c.what;
  }
}

// Nothing is added first, so neither databank exists. The reader asks whether a list exists before
// it opens one, and the last two checks hold it to creating none.
TEST_F(ListCommandTest, AMissingListIsEmptyAndStaysMissing) {
  EXPECT_EQ(ListText(ReadListedEntries()), "");
  EXPECT_EQ(ListJson(ReadListedEntries()), "[\n]\n");
  EXPECT_FALSE(tree.Exists("C:\\Prog\\URL list"));
  EXPECT_FALSE(tree.Exists("C:\\Prog\\Local copies"));
}

// A title needs a stored page as well as a row in the index: entry 3 has the row but an empty
// file, so its title is dropped.
TEST_F(ListCommandTest, StoredPagesShowTheirTitlesOnATerminalAndInJson) {
  AppendEntriesToAddressList({"http://h/1", "http://h/2", "http://h/3", "http://h/4"});
  std::string copies = Org::ProjectDatabankPath(kProject, "Local copies");
  for (const char* record : {"zel:///C:\\Prog\\Web1.html", "zel:///C:\\Prog\\Web2.html",
                             "zel:///C:\\Prog\\Web3.html", "zel:///C:\\Prog\\Web4.html"}) {
    Data::AppendSerial(copies, "File", record);
  }
  WritePage("Web1.html", "<p>one</p>");
  WritePage("Web2.html", "<p>two</p>");
  WritePage("Web3.html", "");  // failed since it was indexed
  WritePage("Web4.html", "<p>four</p>");
  // A title with a tab, an escape and a quote; entry 4 has none.
  testing_support::WriteIndex(tree.Host("C:\\Prog\\Search index.db"), {{1, "Caf\xC3\xA9 \"one\"", "one"},
                                                                       {2, "Two\tcolumns \x1b[31m", "two"},
                                                                       {3, "Three", "three"},
                                                                       {4, "", "four"}});

  // Titles are read by default; whether a text line shows them is decided later, by the second
  // argument of ListText.
  std::vector<ListedEntry> entries = ReadListedEntries();
  // Scripts read three columns: without titles asked for, the lines are as before.
  EXPECT_EQ(ListText(entries),
            "1\thttp://h/1\tstored 10 bytes 2026-12-13 17:52:38\n"
            "2\thttp://h/2\tstored 10 bytes 2026-12-13 17:52:38\n"
            "3\thttp://h/3\tfailed\n"
            "4\thttp://h/4\tstored 11 bytes 2026-12-13 17:52:38\n");
  // The tab inside title 2 comes out as \x09, so it cannot pass for a column break, and the UTF-8
  // letter stays as it is. Entry 4 has an empty title and gets no fourth column, not even a
  // trailing tab.
  EXPECT_EQ(ListText(entries, true),
            "1\thttp://h/1\tstored 10 bytes 2026-12-13 17:52:38\tCaf\xC3\xA9 \"one\"\n"
            "2\thttp://h/2\tstored 10 bytes 2026-12-13 17:52:38\tTwo\\x09columns \\x1B[31m\n"
            "3\thttp://h/3\tfailed\n"
            "4\thttp://h/4\tstored 11 bytes 2026-12-13 17:52:38\n");
  // JSON takes no titles argument and writes each title there is; entries 3 and 4 lack the key
  // altogether instead of having an empty one.
  EXPECT_EQ(ListJson(entries),
            "[\n"
            "{\"number\":1,\"address\":\"http://h/1\",\"state\":\"stored\",\"size\":10,"
            "\"date\":\"2026-12-13T17:52:38\",\"title\":\"Caf\xC3\xA9 \\\"one\\\"\"},\n"
            "{\"number\":2,\"address\":\"http://h/2\",\"state\":\"stored\",\"size\":10,"
            "\"date\":\"2026-12-13T17:52:38\",\"title\":\"Two\\u0009columns \\u001b[31m\"},\n"
            "{\"number\":3,\"address\":\"http://h/3\",\"state\":\"failed\"},\n"
            "{\"number\":4,\"address\":\"http://h/4\",\"state\":\"stored\",\"size\":11,"
            "\"date\":\"2026-12-13T17:52:38\"}\n"
            "]\n");
}

// The first two fields are the arguments of RunListCommand, the third its whole output.
struct ListingCase {
  bool json;
  bool terminal;
  const char* printed;
};

// The command writes each entry as it reads it; what it writes stays the listing,
// byte for byte, in each of its forms.
TEST_F(ListCommandTest, TheCommandPrintsTheListingInEachForm) {
  AppendEntriesToAddressList({"http://h/1", "http://h/2", "http://h/3"});
  std::string copies = Org::ProjectDatabankPath(kProject, "Local copies");
  for (const char* record : {"zel:///C:\\Prog\\Web1.html", "zel:///C:\\Prog\\Web2.html"}) {
    Data::AppendSerial(copies, "File", record);
  }
  WritePage("Web1.html", "<p>one</p>");
  WritePage("Web2.html", "");
  // Only entry 1 has a title, so the runs differ in that one place between a terminal and a
  // script.
  testing_support::WriteIndex(tree.Host("C:\\Prog\\Search index.db"), {{1, "One", "one"}});
  // JSON with a terminal is not listed, as the command looks at the terminal flag only for text.
  const ListingCase cases[] = {
      {false, false,
       "1\thttp://h/1\tstored 10 bytes 2026-12-13 17:52:38\n"
       "2\thttp://h/2\tfailed\n"
       "3\thttp://h/3\tnot fetched yet\n"},
      {false, true,
       "1\thttp://h/1\tstored 10 bytes 2026-12-13 17:52:38\tOne\n"
       "2\thttp://h/2\tfailed\n"
       "3\thttp://h/3\tnot fetched yet\n"},
      {true, false,
       "[\n"
       "{\"number\":1,\"address\":\"http://h/1\",\"state\":\"stored\",\"size\":10,"
       "\"date\":\"2026-12-13T17:52:38\",\"title\":\"One\"},\n"
       "{\"number\":2,\"address\":\"http://h/2\",\"state\":\"failed\"},\n"
       "{\"number\":3,\"address\":\"http://h/3\",\"state\":\"not fetched yet\"}\n"
       "]\n"},
  };
  // The runs share one tree, which works because listing changes no file.
  for (const ListingCase& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(RunListCommand(c.json, out, c.terminal), 0);
    EXPECT_EQ(out.str(), c.printed) << "json " << c.json << ", terminal " << c.terminal;
  }
}

// Text has no heading, so an empty list prints no byte at all. JSON still has to be a valid array,
// and its brackets are written outside the loop over the entries.
TEST_F(ListCommandTest, TheCommandPrintsAnEmptyListAsNothingOrAnEmptyArray) {
  for (bool terminal : {false, true}) {
    std::ostringstream out;
    RunListCommand(false, out, terminal);
    EXPECT_EQ(out.str(), "") << "terminal " << terminal;
  }
  std::ostringstream json;
  RunListCommand(true, json, false);
  EXPECT_EQ(json.str(), "[\n]\n");
}

// Titles are an extra: an index that fails to open must cost the listing its fourth column and
// nothing else.
TEST_F(ListCommandTest, AnIndexThatCannotBeReadLeavesTheListWithoutTitles) {
  AppendEntriesToAddressList({"http://h/1"});
  Data::AppendSerial(Org::ProjectDatabankPath(kProject, "Local copies"), "File",
                     "zel:///C:\\Prog\\Web1.html");
  WritePage("Web1.html", "<p>one</p>");
  // WritePage serves here just to put a file that is no database where the index belongs; its time
  // does not matter.
  WritePage("Search index.db", "no index here");
  std::vector<ListedEntry> entries = ReadListedEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].state, ListedEntry::State::kStored);
  EXPECT_EQ(entries[0].title, "");
  // Titles are asked for, yet the line ends after the state, as for a page that has none.
  EXPECT_EQ(ListText(entries, true), "1\thttp://h/1\tstored 10 bytes 2026-12-13 17:52:38\n");
}

}  // namespace
}  // namespace Window
