#include "mainwindow/cli/list_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mainwindow/search/index_fixture.h"
#include "mainwindow/test_fixture.h"

namespace Window {
namespace {

class ListCommandTest : public testing_support::IndexerTest {
 protected:
  ListCommandTest() {
    // Dates print in local time; this test's are in UTC.
    const char* tz = std::getenv("TZ");
    savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
    Data::InitDatabankAccess();
    Org::SetBaseDirectory();
    Org::RegisterProject(kProject);
  }
  ~ListCommandTest() override {
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // A page file written at 2026-12-13 17:52:38 UTC.
  void WritePage(const std::string& name, const std::string& bytes) {
    tree.Write("C:\\Prog\\" + name, bytes);
    struct utimbuf times {
      1797184358, 1797184358
    };
    ::utime(tree.Host("C:\\Prog\\" + name).c_str(), &times);
  }

 private:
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
    Data::AppendSerial(copies, "File", record);
  }
  WritePage("Web1.html", "<p>one</p>");
  WritePage("Web2.html", "");
  WritePage("web3.html", "three");
  WritePage("Web5.html", "five");
  WritePage("Web02.html", "x");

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

TEST_F(ListCommandTest, AMissingListIsEmptyAndStaysMissing) {
  EXPECT_EQ(ListText(ReadListedEntries()), "");
  EXPECT_EQ(ListJson(ReadListedEntries()), "[\n]\n");
  EXPECT_FALSE(tree.Exists("C:\\Prog\\URL list"));
  EXPECT_FALSE(tree.Exists("C:\\Prog\\Local copies"));
}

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

  std::vector<ListedEntry> entries = ReadListedEntries();
  // Scripts read three columns: without titles asked for, the lines are as before.
  EXPECT_EQ(ListText(entries),
            "1\thttp://h/1\tstored 10 bytes 2026-12-13 17:52:38\n"
            "2\thttp://h/2\tstored 10 bytes 2026-12-13 17:52:38\n"
            "3\thttp://h/3\tfailed\n"
            "4\thttp://h/4\tstored 11 bytes 2026-12-13 17:52:38\n");
  EXPECT_EQ(ListText(entries, true),
            "1\thttp://h/1\tstored 10 bytes 2026-12-13 17:52:38\tCaf\xC3\xA9 \"one\"\n"
            "2\thttp://h/2\tstored 10 bytes 2026-12-13 17:52:38\tTwo\\x09columns \\x1B[31m\n"
            "3\thttp://h/3\tfailed\n"
            "4\thttp://h/4\tstored 11 bytes 2026-12-13 17:52:38\n");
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

TEST_F(ListCommandTest, AnIndexThatCannotBeReadLeavesTheListWithoutTitles) {
  AppendEntriesToAddressList({"http://h/1"});
  Data::AppendSerial(Org::ProjectDatabankPath(kProject, "Local copies"), "File",
                     "zel:///C:\\Prog\\Web1.html");
  WritePage("Web1.html", "<p>one</p>");
  WritePage("Search index.db", "no index here");
  std::vector<ListedEntry> entries = ReadListedEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].state, ListedEntry::State::kStored);
  EXPECT_EQ(entries[0].title, "");
  EXPECT_EQ(ListText(entries, true), "1\thttp://h/1\tstored 10 bytes 2026-12-13 17:52:38\n");
}

}  // namespace
}  // namespace Window
