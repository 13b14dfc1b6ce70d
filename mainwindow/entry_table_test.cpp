/*
 * Drives EntryTable against real page files, a "Local copies" list and a search index in the
 * fixture's tree. Read builds the rows from those files, Apply rereads one row and lays a scan's
 * outcome over it, and ReadTitles refills only the titles. Cases within a test share the tree and
 * the table, so each loop first undoes what the case before it left.
 */
#include "mainwindow/entry_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "mainwindow/search/index_fixture.h"
#include "mainwindow/test_fixture.h"
#include "platform/files.h"
#include "project/org.h"

namespace {

using Window::EntryState;

class EntryTableTest : public testing_support::IndexerTest {
 protected:
  EntryTableTest() {
    Window::Indexer(window, fetcher).Load();
    Window::AppendToAddressList({"http://h/1"});
  }
  Window::EntryTable table;
};

TEST_F(EntryTableTest, EachEntryTakesTheStateItsFilesGiveIt) {
  struct Case {
    const char* name;
    bool recorded;                    // in "Local copies"
    std::optional<std::string> file;  // the page file
    EntryState state;
    std::string text;
    bool openable;
  };
  // The record is looked up before the file, so a file without a record counts as not fetched. The
  // stored page is 11 bytes: 3 for the opening tag, 4 for the word and 4 for the closing tag.
  const Case cases[] = {
      {"never fetched", false, std::nullopt, EntryState::kNotFetched, "not fetched yet", false},
      {"file without record", false, "<p>old</p>", EntryState::kNotFetched, "not fetched yet", false},
      {"recorded, file removed", true, std::nullopt, EntryState::kNotFetched, "not fetched yet", false},
      {"recorded, empty file", true, "", EntryState::kFailed, "failed", false},
      {"recorded with content", true, "<p>page</p>", EntryState::kStored, "stored, 11 bytes, ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset, the "recorded, file removed" case would find the page left by the case
    // before it and read as stored.
    tree.Write("C:\\Prog\\Local copies", "");
    platform::DeleteFile("C:\\Prog\\Web1.html");
    if (c.recorded) Org::AddToProjectList("Tarnwick", "Local copies", "C:\\Prog\\Web1.html");
    if (c.file) tree.Write("C:\\Prog\\Web1.html", *c.file);
    table.Read(1);
    ASSERT_EQ(table.rows().size(), 1u);
    const Window::EntryRow& row = table.rows()[0];
    EXPECT_EQ(row.number, 1);
    EXPECT_EQ(row.address, "http://h/1");
    EXPECT_EQ(row.state, c.state);
    // A stored page's text ends with its file's modification time.
    EXPECT_EQ(Window::StateText(row).substr(0, c.text.size()), c.text);
    if (c.state == EntryState::kStored) {
      EXPECT_EQ(Window::StateText(row), c.text + platform::ModificationTimeText("C:\\Prog\\Web1.html"));
    }
    // The path is filled in whatever the state, even with no file there; only OpenablePath depends
    // on the page being stored.
    EXPECT_EQ(row.localFile, tree.Host("C:\\Prog\\Web1.html"));
    EXPECT_EQ(table.OpenablePath(0).empty(), !c.openable);
  }
}

TEST_F(EntryTableTest, AnEntryOfThisRunTakesTheScansOutcomeAndReason) {
  struct Case {
    const char* name;
    Window::EntryOutcome outcome;
    std::optional<std::string> file;  // what the scan left
    std::string reason;
    std::string text;
  };
  const Case cases[] = {
      {"failed", Window::EntryOutcome::kFailed, "", "HTTP 404", "failed: HTTP 404"},
      {"failed before any file", Window::EntryOutcome::kFailed, std::nullopt, "no place for x",
       "failed: no place for x"},
      {"stored", Window::EntryOutcome::kStored, "abc", "", "stored, 3 bytes, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.Write("C:\\Prog\\Local copies", "");
    platform::DeleteFile("C:\\Prog\\Web1.html");
    // Read comes before the record and the file are put in place, so the row starts as not fetched
    // and Apply must pick up the change itself. With no file, the files still say not fetched, and
    // only the report's outcome makes the row failed.
    table.Read(1);
    Org::AddToProjectList("Tarnwick", "Local copies", "C:\\Prog\\Web1.html");
    if (c.file) tree.Write("C:\\Prog\\Web1.html", *c.file);
    Window::EntryReport report{1, 1, "http://h/1", c.outcome, c.reason};
    EXPECT_EQ(table.Apply(report), 0);
    EXPECT_EQ(Window::StateText(table.rows()[0]).substr(0, c.text.size()), c.text);
  }
  // The reason is known only in the run that saw it: read afresh, the page is just failed.
  table.Read(1);
  // The last case left its 3 bytes and its record behind, so a fresh read finds a stored page.
  EXPECT_EQ(Window::StateText(table.rows()[0]).substr(0, 7), "stored,");
  tree.Write("C:\\Prog\\Web1.html", "");
  table.Read(1);
  EXPECT_EQ(Window::StateText(table.rows()[0]), "failed");
}

TEST_F(EntryTableTest, AReportForAnEntryOutsideTheTableChangesNoRow) {
  table.Read(1);
  // Row index is number - 1, so with one row 0 gives -1, 2 gives 1 and -1 gives -2, all out of
  // range.
  for (int32_t number : {0, 2, -1}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(table.Apply({number, 1, "http://h/x", Window::EntryOutcome::kFailed, "x"}), -1);
    EXPECT_EQ(table.rows()[0].state, EntryState::kNotFetched);
  }
  EXPECT_TRUE(table.OpenablePath(5).empty());
}

TEST_F(EntryTableTest, ReadsAsManyRowsAsAskedEvenPastTheList) {
  table.Read(3);
  ASSERT_EQ(table.rows().size(), 3u);
  EXPECT_EQ(table.rows()[2].number, 3);
  // An entry past the end of the list still gets a row, with an empty address.
  EXPECT_EQ(table.rows()[2].address, "");
  table.Read(0);
  EXPECT_TRUE(table.rows().empty());
}

TEST_F(EntryTableTest, AStoredPageShowsItsTitleFromTheSearchIndex) {
  Window::AppendToAddressList({"http://h/2", "http://h/3", "http://h/4"});
  // All four entries are recorded, but entry 4 gets no page file and so stays not fetched.
  for (int entry = 1; entry <= 4; ++entry)
    Org::AddToProjectList("Tarnwick", "Local copies", "C:\\Prog\\Web" + std::to_string(entry) + ".html");
  tree.Write("C:\\Prog\\Web1.html", "<title>One</title>");
  tree.Write("C:\\Prog\\Web2.html", "<p>no title</p>");
  tree.Write("C:\\Prog\\Web3.html", "");  // failed since it was indexed
  const std::string index = tree.Host("C:\\Prog\\Search index.db");
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::vector<std::string> titles;  // of entries 1 to 4
  };
  // With the index in place only entry 1 shows a title: entry 2's is empty there, and entry 3's
  // "Three" is held back because its page file is empty.
  const Case cases[] = {
      {"no index", [] {}, {"", "", "", ""}},
      {"indexed",
       [&] {
         testing_support::WriteIndex(index, {{1, "One", "1"}, {2, "", "2"}, {3, "Three", "3"}});
       },
       {"One", "", "", ""}},
      {"a file that is no index",
       [&] { tree.Write("C:\\Prog\\Search index.db", "not an index"); },
       {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the index of the previous case, as "no index" writes nothing itself.
    search::SearchIndex::RemoveFiles(index);
    c.prepare();
    table.Read(4);
    std::vector<std::string> titles;
    for (const Window::EntryRow& row : table.rows()) titles.push_back(row.title);
    EXPECT_EQ(titles, c.titles);
  }
  // A page that fails in this run loses its title; one read afresh gets it back.
  table.Read(4);
  // The file that is no index is still in place here, so the title starts empty and must come from
  // the ReadTitles call below.
  ASSERT_EQ(table.rows()[0].title, "");
  search::SearchIndex::RemoveFiles(index);
  testing_support::WriteIndex(index, {{1, "One", "1"}});
  // ReadTitles does not look at the page files again; it relies on the state that the last Read
  // gave each row.
  table.ReadTitles();
  EXPECT_EQ(table.rows()[0].title, "One");
  // Web1.html still holds its page, so the files alone would say stored; the failed outcome
  // overrides that and clears the title.
  table.Apply({1, 4, "http://h/1", Window::EntryOutcome::kFailed, "HTTP 500"});
  EXPECT_EQ(table.rows()[0].title, "");
}

}  // namespace
