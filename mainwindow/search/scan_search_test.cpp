// Scans of a small site through the scan's index writer, then `tarnwick search` over
// what they left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "mainwindow/indexer.h"
#include "mainwindow/search/index_rebuild.h"
#include "mainwindow/search/index_writer.h"
#include "mainwindow/search/scan_indexing.h"
#include "mainwindow/search/search_command.h"
#include "mainwindow/search/search_index.h"
#include "mainwindow/test_fixture.h"
#include "platform/resolve.h"

namespace {

using Page = testing_support::FakeFetcher::Page;

// The default header names no character set, so the page's own <meta> decides how it is read. A
// test passes a fuller header to overrule the <meta>, or an empty one for a page that came without
// a type.
Page Serves(std::string body, std::string contentType = "text/html") {
  Page page = testing_support::FakeFetcher::Serves(std::move(body));
  page.contentType = std::move(contentType);
  return page;
}

// A bound on waits for the index writer that a loaded machine never reaches.
constexpr double kLongWait = 60;

// Entries count from 1 in the order they are listed, so a test can tell a page's address from its
// number alone.
std::string Url(int entry) { return "http://site.test/" + std::to_string(entry); }

// What one search gave. The tests read status as 0 for matches, 1 for none and 2 for a query that
// could not be read; -1 stands until the command has run.
struct Found {
  int status = -1;
  std::set<int> entries;
  std::string out;
  std::string err;
};

// A scan that leaves the index alone.
class NoIndexing : public Window::ScanObserver {
 public:
  // Dropping each report leaves the pages stored but not indexed, so a test can then put an entry
  // into the index by hand.
  void EntryDone(const Window::EntryReport&) override {}
};

class ScanSearchTest : public testing_support::IndexerTest {
 protected:
  // Serves the pages as the next entries of the address list.
  void List(const std::vector<Page>& pages) {
    // The numbering goes on from call to call: after a first call with three pages, a second with
    // two makes entries 4 and 5. The fetcher gets each page under the same address that goes into
    // the list.
    std::vector<std::string> urls;
    for (const Page& page : pages) {
      urls.push_back(Url(++listed_));
      fetcher.pages[urls.back()] = page;
    }
    Window::AppendToAddressList(urls);
  }

  // Runs as a fresh start of the program would: the modules are reset and a new Indexer loads what
  // earlier scans left on disk. Without an observer the fixture's own indexing is used, and that
  // one object lives through all scans of a test.
  Window::ScanSummary Scan(Window::ScanObserver* observer = nullptr) {
    ResetModules();
    Window::Indexer indexer(window, fetcher, observer != nullptr ? observer : &indexing);
    indexer.Load();
    return indexer.Scan();
  }

  Found Search(const std::string& query, bool json = false) {
    std::ostringstream out;
    std::ostringstream err;
    Found found;
    // The limit of 100 results is above what most tests store; the test of waiting pages lists
    // just that many.
    found.status = search::RunSearchCommand({{query}, json, 100, false}, out, err);
    found.out = out.str();
    found.err = err.str();
    // In the text form only a result's first line starts with a digit, as in "1  Foxes"; its
    // address, file and snippet are indented, so a snippet that begins with a number is not taken
    // for an entry. JSON lines start with a bracket or a blank, so entries stays empty for them
    // and those tests compare out instead.
    std::istringstream lines(found.out);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
        found.entries.insert(std::stoi(line));
    }
    return found;
  }

  std::string PageHost(int entry) const { return tree.Host(Window::PagePath(entry)); }
  std::string IndexHost() const { return tree.Host("C:\\Prog\\Search index.db"); }
  static int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  // Declared before indexing, which keeps a reference to it: members are destroyed in reverse
  // order, so the stream outlives whatever may still write to it.
  std::ostringstream notes;
  Window::ScanIndexing indexing{notes};
  NoIndexing noIndexing_;

 private:
  int listed_ = 0;
};

TEST_F(ScanSearchTest, FindsWhatTheScansLeftInThePagesAndNothingElse) {
  // The list's order gives the entry numbers that the cases below expect, 1 to 11. Entry 1 has a
  // header and a <meta> that disagree, entries 2 and 3 only a <meta> charset, and entry 4 neither.
  // Its first literal is split after \x9F because the "e" that follows would otherwise be read as
  // another hex digit.
  List({
      Serves("<meta charset=iso-8859-1><title>Lakes</title><p>Gr\xC3\xBC\xC3\x9F"
             "e aus Z\xC3\xBCrich</p>",
             "text/html; charset=utf-8"),
      Serves("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"><p>caf\xE9 "
             "cr\xE8me</p>"),
      Serves("<meta charset=koi8-r><p>\xF0\xD2\xC9\xD7\xC5\xD4</p>"),
      Serves("<p>na\xC3\xAFve r\xC3\xA9sum\xC3\xA9</p>", ""),
      Serves("<style>.stylerule{color:red}</style><script>var scriptword = 1;</script>"
             "<div class=\"markupword\">visible prose</div>"),
      Serves("<p>ephemeral</p>"),
      Serves("<p>vanishing</p>"),
      Serves("<p>oldword</p>"),
      Serves("<p>original</p>"),
      Serves("<title>Foxes of the forest</title><p>the quick brown fox jumps</p>"),
      Serves("<title>Other</title><p>the brown quick fox sleeps</p>"),
  });
  ASSERT_EQ(Scan().stored, 11);
  // Entry 6 emptied, 7 deleted, both failing now; 8 fetched again with new words; 9
  // changed on disk between scans.
  tree.Write(Window::PagePath(6), "");
  // A missing file and an empty one both count as not stored, so the scan fetches these entries
  // again, and the failures set up next are what it meets.
  std::filesystem::remove(PageHost(7));
  fetcher.pages[Url(6)] = testing_support::FakeFetcher::Fails("HTTP 404");
  fetcher.pages[Url(7)] = testing_support::FakeFetcher::Fails("HTTP 410");
  tree.Write(Window::PagePath(8), "");
  fetcher.pages[Url(8)] = Serves("<p>newword</p>");
  // This file is not empty, so the scan does not fetch it. Only its changed stamp can tell the
  // writer to read it again.
  tree.Write(Window::PagePath(9), "<p>rewritten</p>");
  Window::ScanSummary second = Scan();
  // The one stored page is entry 8 and the two failures are 6 and 7. Entry 9 adds to neither
  // count, though its words change in the index.
  EXPECT_EQ(second.stored, 1);
  EXPECT_EQ(second.failed, 2);
  EXPECT_EQ(notes.str(), "");

  struct Case {
    const char* why;
    std::string query;
    int status;
    std::set<int> entries;
  };
  // Entries 10 and 11 hold nearly the same words in another order, to tell the operators apart:
  // quick brown finds both, while the quoted phrase finds only 10, since 11 says "brown quick".
  // Both contain fox, so -sleeps leaves 10.
  const std::vector<Case> cases = {
      {"title", "forest", 0, {10}},
      {"body", "prose", 0, {5}},
      {"UTF-8 header over a Latin-1 meta", "Z\xC3\xBCrich", 0, {1}},
      {"accents do not count", "zurich", 0, {1}},
      {"Latin-1 meta", "caf\xC3\xA9 creme", 0, {2}},
      {"KOI8-R meta", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", 0, {3}},
      {"no declaration", "naive", 0, {4}},
      {"script text", "scriptword", 1, {}},
      {"style text", "stylerule", 1, {}},
      {"markup", "markupword", 1, {}},
      {"emptied page", "ephemeral", 1, {}},
      {"deleted page", "vanishing", 1, {}},
      {"refreshed page, old words", "oldword", 1, {}},
      {"refreshed page, new words", "newword", 0, {8}},
      {"page changed on disk, old words", "original", 1, {}},
      {"page changed on disk, new words", "rewritten", 0, {9}},
      {"words are ANDed", "quick brown", 0, {10, 11}},
      {"words are ANDed, one missing", "quick zebra", 1, {}},
      {"phrase", "\"quick brown\"", 0, {10}},
      {"prefix", "jump*", 0, {10}},
      {"prefix of a title word", "fore*", 0, {10}},
      {"OR", "jumps OR sleeps", 0, {10, 11}},
      {"exclusion", "fox -sleeps", 0, {10}},
      {"excluded phrase", "fox -\"brown quick\"", 0, {10}},
      {"unclosed quote", "\"quick brown", 2, {}},
      {"OR at the end", "fox OR", 2, {}},
      {"only exclusions", "-fox", 2, {}},
  };
  // The whole set is compared, so an entry too many fails as surely as one too few; that is how
  // words left behind by a replaced page would show.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.why) + ": " + c.query);
    Found found = Search(c.query);
    EXPECT_EQ(found.status, c.status) << found.err;
    EXPECT_EQ(found.entries, c.entries) << found.out;
    if (c.status == 2) {
      EXPECT_NE(found.err.find("bad query"), std::string::npos) << found.err;
    }
  }
}

TEST_F(ScanSearchTest, ShowsTitleAddressFileAndAMarkedSnippet) {
  List({Serves("<title>Foxes</title><p>the quick brown fox jumps over the dog</p>")});
  Scan();
  Found text = Search("jumps");
  // The exact layout matters beyond looks: Search above relies on the number at the start of the
  // line and on the indent of the others.
  EXPECT_EQ(text.out, "1  Foxes\n   " + Url(1) + "\n   " + PageHost(1) +
                          "\n   the quick brown fox [jumps] over the dog\n");
  Found json = Search("jumps", true);
  EXPECT_EQ(json.out, "[\n {\"entry\": 1, \"title\": \"Foxes\", \"address\": \"" + Url(1) +
                          "\", \"file\": \"" + PageHost(1) +
                          "\", \"snippet\": \"the quick brown fox [jumps] over the dog\"}\n]\n");
  // No match still prints a complete JSON array, so a program reading the output needs no special
  // case.
  EXPECT_EQ(Search("cats", true).out, "[]\n");
  Found bad = Search("fox \"jumps");
  // The caret stands under the quote that was left open: two blanks of indent plus its offset of 4
  // in the query make six blanks before it.
  EXPECT_EQ(bad.err, "tarnwick: bad query: this quote is not closed\n  fox \"jumps\n      ^\n");
}

// A new index's tables are made while the scan's first pages arrive: the first pages
// do not wait for them at the scan's end.
TEST_F(ScanSearchTest, AWriterMakesANewIndexBeforeItsFirstPage) {
  // No page is handed over before the loop ends, so an index that appears by then was made by the
  // writer's start alone.
  search::IndexWriter writer(IndexHost(), notes);
  bool made = false;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!made && std::chrono::steady_clock::now() < limit) {
    // Opening for reading does not make the index, so it succeeds only once the writer has; until
    // then the loop tries again every 5 ms, for at most ten seconds.
    made = search::SearchIndex(IndexHost(), search::SearchIndex::Mode::kRead, 0).ok();
    if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(made) << "no index before the first page";
  writer.Finish(1);
  EXPECT_EQ(notes.str(), "");
}

TEST_F(ScanSearchTest, AnIndexThatCannotBeWrittenNeverFailsTheScanIsToldOnceAndCaughtUpNextTime) {
  struct Case {
    const char* name;
    std::function<void()> before;  // done after a scan of the case's first page
    std::function<void()> after;   // done after the scan that met the problem
    std::string told;
  };
  // Shared by the cases' functions through capture by reference: the first case opens it in before
  // and closes it in after, so its transaction spans the whole scan between them. BEGIN IMMEDIATE
  // takes the write lock at once, without waiting for a first write.
  sqlite3* other = nullptr;
  const std::vector<Case> cases = {
      {"locked by another program",
       [&] {
         sqlite3_open(IndexHost().c_str(), &other);
         sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
       },
       [&] { sqlite3_close(other); }, "locked"},
      {"damaged",
       [&] { std::ofstream(IndexHost(), std::ios::binary | std::ios::trunc) << std::string(8192, 'x'); },
       [] {}, "the next scan makes a new index"},
      {"another program's file",
       [&] {
         std::filesystem::remove(IndexHost());
         sqlite3_open(IndexHost().c_str(), &other);
         sqlite3_exec(other, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
         sqlite3_close(other);
       },
       [] {}, "not one of this program's"},
  };
  // The number of the case's first page: 1, 4 and 7. The two pages that meet the problem follow
  // it, so the first case looks for w2 and w3, the second for w5 and w6.
  int first = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List({Serves("<p>first</p>")});
    Scan();
    c.before();
    List({Serves("<p>w" + std::to_string(first + 1) + "</p>"),
          Serves("<p>w" + std::to_string(first + 2) + "</p>")});
    // Cleared so that the count below covers this scan's messages only.
    notes.str("");
    Window::ScanSummary summary = Scan();
    EXPECT_EQ(summary.stored, 2);
    EXPECT_EQ(summary.failed, 0);
    // Two new pages meet the trouble, yet the message must come once, and the scan's own counts
    // must not show it.
    EXPECT_EQ(Occurrences(notes.str(), "the scan goes on"), 1) << notes.str();
    EXPECT_NE(notes.str().find(c.told), std::string::npos) << notes.str();
    c.after();
    notes.str("");
    // The same ScanIndexing serves again, so this also checks that a stopped writer is replaced.
    // The pages are already stored, and the index has to gain them without a new fetch. The
    // damaged and foreign files are still as they were left, as their after does nothing.
    Scan();
    EXPECT_EQ(notes.str(), "");
    EXPECT_EQ(Search("w" + std::to_string(first + 1) + " OR w" + std::to_string(first + 2)).entries,
              (std::set<int>{first + 1, first + 2}));
    first += 3;
  }
}

TEST_F(ScanSearchTest, PagesTheWriterHadNoTimeForWaitInTheIndexAndTheNextSearchIndexesThem) {
  constexpr int kPages = 100;  // as many as a search shows
  std::vector<Page> pages;
  for (int entry = 1; entry <= kPages; ++entry)
    pages.push_back(Serves("<p>early" + std::to_string(entry) + "</p>"));
  List(pages);
  Scan();
  // Written behind the index's back: every stamp it holds is now out of date. Each page gets a
  // word of its own and one that all share.
  for (int entry = 1; entry <= kPages; ++entry)
    tree.Write(Window::PagePath(entry), "<p>late" + std::to_string(entry) + " lateword</p>");
  {
    // No time at all: what the writer has not taken in when it finishes waits.
    search::IndexWriter writer(IndexHost(), notes);
    for (int entry = 1; entry <= kPages; ++entry)
      writer.PageSeen({entry, Url(entry), Window::PagePath(entry), PageHost(entry)});
    writer.Finish(0);
  }
  std::vector<search::PendingPage> pending;
  int indexed = 0;
  {
    search::SearchIndex reader(IndexHost(), search::SearchIndex::Mode::kRead, 100);
    ASSERT_TRUE(reader.Pending(pending)) << reader.error();
    for (int entry = 1; entry <= kPages; ++entry) {
      std::string stamp;
      ASSERT_TRUE(reader.StampOf(entry, stamp)) << reader.error();
      // The index holds the stamp of the file as it is now only if the writer took the new text
      // in; a page still waiting has its old stamp. How many get through depends on timing, so
      // only the sum is fixed: 30 taken in would mean 70 waiting.
      if (stamp == search::PageStamp(PageHost(entry))) ++indexed;
    }
  }
  // Every page either taken in or waiting: none lost.
  EXPECT_EQ(indexed + static_cast<int>(pending.size()), kPages);
  for (const search::PendingPage& waiting : pending) {
    EXPECT_EQ(waiting.address, Url(waiting.entry));
    EXPECT_EQ(waiting.path, Window::PagePath(waiting.entry));
  }
  // The search takes in the waiting pages before it answers, so all 100 match, whichever way each
  // got there.
  Found found = Search("lateword");
  EXPECT_EQ(found.entries.size(), static_cast<size_t>(kPages)) << found.out;
  // Status 1 means that no page still has its old words, at either end of the list.
  EXPECT_EQ(Search("early1 OR early2 OR early100").status, 1);
  pending.clear();
  // Opened anew after the search, to see that it also cleared the waiting list and did not merely
  // read the pages.
  search::SearchIndex reader(IndexHost(), search::SearchIndex::Mode::kRead, 100);
  EXPECT_TRUE(reader.Pending(pending)) << reader.error();
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(notes.str(), "");
}

// A page that waits in the index keeps the header it was fetched with, and a rebuild
// reads the page by it: here the header's charset, not the page's own.
TEST_F(ScanSearchTest, ARebuildReadsAWaitingPageByItsHeader) {
  // The bytes C3 BC are one letter in UTF-8 but two characters in Latin-1, so the search for
  // zurich below succeeds only if the header wins over the <meta>.
  Page page = Serves("<meta charset=iso-8859-1><title>Lakes</title><p>Z\xC3\xBCrich by the lake</p>");
  page.contentType = "text/html; charset=utf-8";
  List({page});
  Scan(&noIndexing_);
  {
    search::SearchIndex writer(IndexHost(), search::SearchIndex::Mode::kWrite, 100);
    // The calls must come in this order, and && stops at the first that fails, so that error()
    // tells of that one. The block then closes the index before the rebuild opens it.
    ASSERT_TRUE(writer.Begin() && writer.Defer({1, Url(1), Window::PagePath(1), page.contentType}) &&
                writer.Commit())
        << writer.error();
  }
  ResetModules();
  std::ostringstream progress;
  ASSERT_EQ(Window::RunIndexRebuild(progress), 0) << progress.str();
  EXPECT_EQ(Search("zurich").entries, std::set<int>{1});
}

// The scan's own look at a stored page's file stands for the writer's: the writer asks
// the disk only about a page the scan did not look at.
TEST_F(ScanSearchTest, TheWriterTakesThePageFileAsTheScanSawIt) {
  List({Serves("<p>before1</p>"), Serves("<p>before2</p>")});
  Scan();
  // Whatever the scan's writer had no time for is indexed now.
  ASSERT_EQ(Search("before1 OR before2").entries, (std::set<int>{1, 2}));
  // Taken before the files are rewritten, so it is the key of the stamp that the index already
  // holds for entry 1.
  const uint64_t seenBefore = search::StampKey(search::PageStamp(PageHost(1)));
  tree.Write(Window::PagePath(1), "<p>after1</p>");
  tree.Write(Window::PagePath(2), "<p>after2</p>");
  {
    search::IndexWriter writer(IndexHost(), notes);
    search::StoredPage seen{1, Url(1), Window::PagePath(1), PageHost(1)};
    // With this key the writer finds entry 1 unchanged and leaves it, though its file has new
    // words by now. Entry 2 is passed without a key below, so its file's stamp is read from the
    // disk.
    seen.seenStampKey = seenBefore;
    writer.PageSeen(seen);
    writer.PageSeen({2, Url(2), Window::PagePath(2), PageHost(2)});
    // The long bound matters: a page left waiting would be indexed by the searches below, and they
    // could no longer tell what the writer did.
    writer.Finish(kLongWait);
  }
  struct Case {
    const char* why;
    std::string query;
    std::set<int> entries;
  };
  // Finding entry 1 by its old word is the proof wanted here: it shows that the file was not
  // looked at a second time.
  const std::vector<Case> cases = {
      {"seen unchanged by the scan: not read again", "before1", {1}},
      {"seen unchanged by the scan: its new words not read", "after1", {}},
      {"not looked at by the scan: the writer looks", "after2", {2}},
      {"not looked at by the scan: old words gone", "before2", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.why) + ": " + c.query);
    Found found = Search(c.query);
    EXPECT_EQ(found.entries, c.entries) << found.out;
  }
  EXPECT_EQ(notes.str(), "");
}

// A page that waits for the next search, passed by a later scan whose look finds it not
// indexed, is indexed with the header it was fetched with, not by its <meta> alone.
TEST_F(ScanSearchTest, AWaitingPageKeepsItsHeaderWhenALaterScanIndexesIt) {
  List({Serves("<meta charset=iso-8859-1><p>Z\xC3\xBCrich</p>", "text/html; charset=utf-8")});
  Scan(&noIndexing_);
  {
    search::SearchIndex index(IndexHost(), search::SearchIndex::Mode::kWrite, 1000);
    // The header is given only here. The page handed to the writer below has none, so the writer
    // has to take it from this waiting entry.
    ASSERT_TRUE(index.Defer({1, Url(1), Window::PagePath(1), "text/html; charset=utf-8"})) << index.error();
  }
  {
    search::IndexWriter writer(IndexHost(), notes);
    writer.PageSeen({1, Url(1), Window::PagePath(1), PageHost(1)});
    writer.Finish(kLongWait);
  }
  search::SearchIndex reader(IndexHost(), search::SearchIndex::Mode::kRead, 100);
  std::vector<search::PendingPage> pending;
  // Checked before the search, which would itself index whatever waits and so hide a writer that
  // had not.
  ASSERT_TRUE(reader.Pending(pending)) << reader.error();
  EXPECT_TRUE(pending.empty()) << "the writer indexed it, not the search";
  EXPECT_EQ(Search("Z\xC3\xBCrich").entries, (std::set<int>{1}));
  EXPECT_EQ(notes.str(), "");
}

// Tells what the scan saw of each entry's page file.
class SeenFiles : public Window::ScanObserver {
 public:
  // A later report of the same entry replaces the earlier one. The tests read with at(), which
  // throws for an entry that was never reported, so a missing report fails the test.
  void EntryDone(const Window::EntryReport& report) override {
    seen[report.number] = report.pageFile;
    hostPaths[report.number] = report.pageHostPath;
  }
  std::map<int, std::optional<platform::FileInfo>> seen;
  std::map<int, std::string> hostPaths;
};

TEST_F(ScanSearchTest, TheScanTellsWhatItSawOfTheFilesOfStoredPages) {
  List({Serves("<p>one</p>"), Serves("<p>two</p>"), Serves("<p>three</p>")});
  SeenFiles first;
  Scan(&first);
  for (int entry = 1; entry <= 3; ++entry) {
    SCOPED_TRACE(entry);
    EXPECT_FALSE(first.seen.at(entry).has_value()) << "a page fetched now was not stored before";
    EXPECT_EQ(first.hostPaths.at(entry), PageHost(entry));
  }
  tree.Write(Window::PagePath(2), "");
  fetcher.pages[Url(2)] = testing_support::FakeFetcher::Fails("HTTP 404");
  SeenFiles second;
  Scan(&second);
  for (int entry : {1, 3}) {
    SCOPED_TRACE(entry);
    ASSERT_TRUE(second.seen.at(entry).has_value());
    // One stamp comes from what the scan saw and the other from a new look at the disk. They must
    // agree, or the writer would take every page the scan looked at for a changed one.
    EXPECT_EQ(search::PageStamp(*second.seen.at(entry)), search::PageStamp(PageHost(entry)));
    EXPECT_EQ(second.hostPaths.at(entry), PageHost(entry));
  }
  EXPECT_FALSE(second.seen.at(2).has_value()) << "an emptied page is fetched again, not stored";
}

TEST_F(ScanSearchTest, AWindowsWriterCatchesUpAfterItsScansAndFinishesWhenTheWindowCloses) {
  {
    // The block's end closes the window: nothing finishes the writer explicitly, so its
    // destruction has to. Both scans share this one object, and the second brings a new page and a
    // changed one.
    Window::ScanIndexing windows(notes, Window::ScanIndexing::AtScanEnd::kGoOn);
    List({Serves("<p>one</p>"), Serves("<p>two</p>")});
    Scan(&windows);
    List({Serves("<p>three</p>")});
    tree.Write(Window::PagePath(1), "<p>rewritten</p>");
    Scan(&windows);
  }
  EXPECT_EQ(Search("rewritten OR two OR three").entries, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(Search("one").status, 1);
  EXPECT_EQ(notes.str(), "");
}

TEST_F(ScanSearchTest, AProgramKilledWhileIndexingLeavesAnIndexTheNextScanUses) {
  struct Case {
    const char* name;
    int committed;  // pages committed before the kill, of three
    bool handedOn;  // the rest left waiting for the next search before the kill
  };
  const std::vector<Case> cases = {{"in the first batch", 0, false},
                                   {"after a commit", 1, false},
                                   {"all committed", 3, false},
                                   {"after a commit, the rest waiting", 1, true}};
  // The fourth page is never changed, to show that a kill does not cost the index what it already
  // held.
  List({Serves("<p>one</p>"), Serves("<p>two</p>"), Serves("<p>three</p>"), Serves("<p>four</p>")});
  Scan();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int entry = 1; entry <= 3; ++entry) {
      // The case's name goes into the text, so words left from an earlier case cannot pass for
      // this one's.
      tree.Write(Window::PagePath(entry),
                 "<p>" + std::string(c.name) + " changed" + std::to_string(entry) + "</p>");
    }
    // The writer runs in a child process because SIGKILL ends it with no destructor run and
    // nothing flushed, as a real kill would, while the test itself lives on.
    pid_t child = ::fork();
    if (child == 0) {
      std::ostringstream ignored;
      search::IndexWriter writer(IndexHost(), ignored);
      for (int entry = 1; entry <= 3; ++entry) {
        writer.PageSeen({entry, Url(entry), Window::PagePath(entry), PageHost(entry)});
        // Flush commits what was handed over so far: with committed at 1 it runs after the first
        // page and the other two stay in the queue; with 0 it never runs, as entries start at 1.
        if (entry == c.committed) writer.Flush(kLongWait);
      }
      if (c.handedOn) writer.Finish(0);
      ::kill(::getpid(), SIGKILL);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Makes sure that the child got as far as its own kill; an exit of another kind would leave
    // the case untested.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    notes.str("");
    Window::ScanSummary summary = Scan();
    // All four files are there and not empty, so nothing is fetched; the changed words can reach
    // the index only from the files.
    EXPECT_EQ(summary.skipped, 4);
    EXPECT_EQ(summary.failed, 0);
    EXPECT_EQ(notes.str(), "");
    EXPECT_EQ(Search("changed1 OR changed2 OR changed3").entries, (std::set<int>{1, 2, 3}));
    // The quoted name is searched as a phrase. It is found in all three pages only if each was
    // read after this case's change.
    EXPECT_EQ(Search("\"" + std::string(c.name) + "\"").entries, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(Search("four").entries, (std::set<int>{4}));
  }
}

}  // namespace
