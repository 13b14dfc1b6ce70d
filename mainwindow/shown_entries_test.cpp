/*
 * Checks the mapping between shown places and table rows, with and without a search, and both
 * renderings of a snippet. The fixture loads the indexer, stores four addresses and reads them
 * into the table, so its tests work on rows 0 to 3. They switch one ShownEntries between its modes
 * and compare the mapping in both directions; the snippet test needs no fixture.
 */
#include "mainwindow/shown_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mainwindow/test_fixture.h"

namespace {

using search::PageMatch;

class ShownEntriesTest : public testing_support::IndexerTest {
 protected:
  ShownEntriesTest() {
    // Load sets up databank access and the base directory before the addresses are appended.
    Window::Indexer(window, fetcher).Load();
    Window::AppendToAddressList({"http://h/1", "http://h/2", "http://h/3", "http://h/4"});
    table.Read(4);
  }
  Window::EntryTable table;
  Window::ShownEntries shown;
};

TEST_F(ShownEntriesTest, MatchesAreShownBestFirstAndMapBackToTheirRows) {
  struct Case {
    const char* name;
    std::vector<PageMatch> matches;
    std::vector<int> tableRows;  // shown in this order
    std::vector<std::string> snippets;
  };
  // In the second case entry 4 gives row 3, the last one; entries 5, 0 and -2 give rows 4, -1 and
  // -3, outside the table.
  const Case cases[] = {
      {"in the order of rank", {{3, "c"}, {1, "a"}}, {2, 0}, {"c", "a"}},
      {"entries past the list are left out", {{5, "e"}, {4, "d"}, {0, "z"}, {-2, "y"}}, {3}, {"d"}},
      {"no match, no row", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same object serves each case, so rows kept from the case before would show in the size.
    shown.ShowMatches(table, c.matches);
    EXPECT_TRUE(shown.filtered());
    // Stops here on a wrong size, before the loop could index past the expected vectors.
    ASSERT_EQ(shown.size(), static_cast<int>(c.tableRows.size()));
    for (int at = 0; at < shown.size(); ++at) {
      EXPECT_EQ(shown.TableRow(at), c.tableRows[at]) << at;
      EXPECT_EQ(shown.ShownRow(c.tableRows[at]), at) << at;
      EXPECT_EQ(shown.Snippet(at), c.snippets[at]) << at;
    }
    // A row that no match names is not shown; places past the end have no row.
    for (int row = 0; row < 4; ++row) {
      if (std::find(c.tableRows.begin(), c.tableRows.end(), row) == c.tableRows.end()) {
        EXPECT_EQ(shown.ShownRow(row), -1) << row;
      }
    }
    EXPECT_EQ(shown.TableRow(shown.size()), -1);
    EXPECT_EQ(shown.TableRow(-1), -1);
  }
}

TEST_F(ShownEntriesTest, WithoutASearchEveryEntryIsShownInListOrder) {
  // A search comes first so that ShowAll has a filter to undo; if it stayed, the size would be 1.
  shown.ShowMatches(table, {{2, "b"}});
  shown.ShowAll(table);
  EXPECT_FALSE(shown.filtered());
  ASSERT_EQ(shown.size(), 4);
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(shown.TableRow(row), row);
    EXPECT_EQ(shown.ShownRow(row), row);
    EXPECT_EQ(shown.Snippet(row), "");
  }
  EXPECT_EQ(shown.ShownRow(4), -1);
  EXPECT_EQ(shown.TableRow(4), -1);
}

TEST(SnippetTest, MatchedWordsAreBoldInHtmlAndUnmarkedInText) {
  struct Case {
    std::string snippet;
    std::string text;
    std::string html;
  };
  // Joined at run time: inside one literal, the hex escape would take the f of fox as a further
  // digit.
  const std::string open = Window::kMatchOpen;
  const std::string close = Window::kMatchClose;
  const Case cases[] = {
      {"the " + open + "fox" + close + " jumps", "the fox jumps", "the <b>fox</b> jumps"},
      {open + "a" + close + " & " + open + "b" + close, "a & b", "<b>a</b> &amp; <b>b</b>"},
      {"<script> is text here", "<script> is text here", "&lt;script&gt; is text here"},
      {"no match", "no match", "no match"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Window::SnippetText(c.snippet), c.text) << c.snippet;
    EXPECT_EQ(Window::SnippetHtml(c.snippet), c.html) << c.snippet;
  }
}

}  // namespace
