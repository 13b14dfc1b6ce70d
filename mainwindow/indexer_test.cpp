/*
 * Drives an Indexer through start-up, resize, Add URL, Scan, Stop and unload with a scripted
 * fetcher and a fake window, then checks the databanks, page files, requests and reports it
 * leaves. What the program knows lies in files under the test's tree, so most tests write or
 * append to those first, call ResetModules() to stand for a program start, and only then call
 * Load() and Scan(). Loops over cases wipe or rewrite the files they depend on, because leftovers
 * of one case would change the outcome of the next. The scan tests run once with one transfer at a
 * time and once with the default look-ahead, and expect the same files and reports except where a
 * test spells out a difference.
 */
#include "mainwindow/indexer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "databank/data.h"
#include "mainwindow/test_fixture.h"
#include "project/org.h"
#include "status/status.h"

namespace {

using testing_support::IndexerTest;
using Window::EntryOutcome;
using Window::Indexer;
using Page = testing_support::FakeFetcher::Page;

// polls is how many polls find the transfer still running before it ends. With 0 it is over at the
// first poll, so no window events run on its account.
Page Serves(std::string body, int polls = 0) {
  return testing_support::FakeFetcher::Serves(std::move(body), polls);
}
Page Fails(std::string reason) { return testing_support::FakeFetcher::Fails(std::move(reason)); }
// Scripted like a page that arrives, except that its body cannot be put in place. The failure
// therefore shows only when the indexer stores the page, and the reason reported is the indexer's
// own.
Page BodyLost() {
  Page page = Serves("<p>lost</p>");
  page.bodyLost = true;
  return page;
}

// Keeps what it is told across scans. A test that runs several cases with one observer has to
// clear reports before each, or the check for a single report fails.
class RecordingObserver : public Window::ScanObserver {
 public:
  void ScanBegins(int32_t count) override { counts.push_back(count); }
  void EntryDone(const Window::EntryReport& report) override { reports.push_back(report); }
  std::vector<int32_t> counts;  // of each scan as it began
  std::vector<Window::EntryReport> reports;
};

// Does not call Load(), so that a test can lay out files first or look at what Load() itself does.
class StartUpTest : public IndexerTest {
 protected:
  Indexer indexer{window, fetcher};
};

TEST_F(StartUpTest, RegistersTheProgramAndSetsTheCaption) {
  indexer.Load();
  EXPECT_EQ(StatusValue("Tarnwick running"), "Yes");
  EXPECT_EQ(StatusValue("Tarnwick last login date"), "08-15-2004");
  EXPECT_EQ(StatusValue("Tarnwick path"), "C:\\Prog\\tarnwick.EXE");
  EXPECT_EQ(StatusValue("Tarnwick ID"), "ZEL Intelligent HTML page indexer v100");
  EXPECT_EQ(StatusValue("Tarnwick Author"), "Anko Rel of Vorlaxi");
  EXPECT_EQ(Data::Query("C:\\FileLoc", "Tarnwick databanks"), "C:\\Prog\\Databank.loc");
  EXPECT_EQ(window.captions, std::vector<std::string>{"ZEL Intelligent HTML page indexer v100"});
  EXPECT_EQ(indexer.scanCount(), 0);  // a first start: nothing listed
  // With no saved state, Load() must leave the window as it is instead of setting a default.
  EXPECT_EQ(window.stateChanges, 0);
}

// The saved text has to be a number as a whole, spaces around it aside, and come to 0, 1 or 2.
// This is stricter than the scan count, where text after the number is ignored.
TEST_F(StartUpTest, RestoresAWindowStateThatIsANumberOfAValidState) {
  struct Case {
    const char* saved;
    std::optional<int16_t> restored;  // nullopt: the window keeps its state
  };
  // Halves round to the even neighbour, so 1.5 and 2.5 both give 2. 3 and -1 are numbers outside
  // the range, and 99999 would not even fit the 16-bit state.
  const Case cases[] = {
      {"0", 0},
      {"1", 1},
      {"2", 2},
      {" 1 ", 1},
      {"1.5", 2},
      {"2.5", 2},
      {"", std::nullopt},
      {"3", std::nullopt},
      {"-1", std::nullopt},
      {"abc", std::nullopt},
      {"1abc", std::nullopt},
      {"99999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("saved [") + c.saved + "]");
    ResetModules();
    window = {};
    window.state = 7;  // neither of the states, to see whether it was touched
    tree.Write("C:\\Prog\\Settings", std::string("Window state=") + c.saved + "\r\n");
    tree.Write("C:\\Prog\\Databank.loc", "Settings=C:\\Prog\\Settings\r\n");
    Indexer fresh(window, fetcher);
    fresh.Load();
    // A case without a restored value expects the 7 set above, which proves that Load() did not
    // write any state at all.
    EXPECT_EQ(window.state, c.restored.value_or(7));
  }
}

// The count is taken from the number that the text starts with, and what follows is dropped: " 7
// pages" gives 7, "1 2" gives 1. Exponents and the &H prefix are not understood, so "1e2" is 1,
// "2D1" is 2 and "&H10" is 0. Halves round to even: 2.5 becomes 2 and 3.5 becomes 4.
TEST_F(StartUpTest, ReadsTheScanCountUpTo32BitsAsStored) {
  struct Case {
    const char* entries;
    int32_t count;
  };
  const Case cases[] = {
      {"3", 3},         {"2.5", 2},       {"3.5", 4},  {" 7 pages", 7},
      {"abc", 0},       {"", 0},          {"-2", -2},  {"1e2", 1},
      {"1 2", 1},       {"2D1", 2},       {"&H10", 0}, {"32767", 32767},
      {"32768", 32768}, {"33000", 33000}, {"1e9", 1},  {"2147483647", 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("Number of entries [") + c.entries + "]");
    ResetModules();
    tree.Write("C:\\Prog\\URL list", std::string("Number of entries=") + c.entries + "\r\n");
    tree.Write("C:\\Prog\\Databank.loc", "URL list=C:\\Prog\\URL list\r\n");
    Indexer fresh(window, fetcher);
    fresh.Load();
    EXPECT_EQ(fresh.scanCount(), c.count);
    EXPECT_TRUE(fresh.scanCountReadable());
  }
}

// Load() stays silent about such a count and only marks it unreadable; the warning comes with the
// Scan, which then fetches nothing although File1 is listed.
TEST_F(StartUpTest, ACountBeyond32BitsCannotBeReadAndAScanSaysSo) {
  std::vector<std::string> shown;
  platform::InstallWarningHook(
      [&shown](const std::string& title, const std::string& text) { shown.push_back(title + ": " + text); });
  // The first and third are one step beyond either end of the 32-bit range, 2147483647 and
  // -2147483648. The last has 401 digits and is too large even for a double, so it also covers a
  // conversion that overflows.
  const std::string unreadable[] = {"2147483648", "99999999999", "-2147483649", "1" + std::string(400, '0')};
  for (const std::string& entries : unreadable) {
    SCOPED_TRACE(std::string("Number of entries [") + entries + "]");
    ResetModules();
    // The hook appends to the same vector in every case, so the warnings of the case before have
    // to go first.
    shown.clear();
    tree.Write("C:\\Prog\\URL list",
               std::string("File1=http://h/1\r\nNumber of entries=") + entries + "\r\n");
    tree.Write("C:\\Prog\\Databank.loc", "URL list=C:\\Prog\\URL list\r\n");
    Indexer fresh(window, fetcher);
    fresh.Load();
    EXPECT_FALSE(fresh.scanCountReadable());
    EXPECT_TRUE(shown.empty());
    Window::ScanSummary summary = fresh.Scan();
    EXPECT_EQ(summary.stored + summary.skipped + summary.failed, 0);
    EXPECT_TRUE(fetcher.requests.empty());
    EXPECT_EQ(shown, std::vector<std::string>{std::string(Window::kCaption) +
                                              ": The scan count cannot be read: \"Number of entries\" of the "
                                              "address list holds [" +
                                              entries + "]. Nothing was scanned."});
  }
}

TEST_F(StartUpTest, ResizeSavesTheWindowState) {
  indexer.Load();
  // 0 comes between two other values, so each Resize is seen to replace what was saved before,
  // with zero saved like the others.
  for (int16_t state : {1, 0, 2}) {
    window.state = state;
    indexer.Resize();
    EXPECT_EQ(Org::GetSetting("Tarnwick", "Window state"), std::to_string(state));
  }
}

// Only the running mark changes on unload; the program's other status entries stay for later
// readers.
TEST_F(StartUpTest, UnloadUnregistersLetsEventsRunAndEndsOnce) {
  indexer.Load();
  // Load() may have run events already, so the test compares with the number before the unload and
  // not with zero.
  int eventsBefore = window.eventsRun;
  indexer.Unload();
  EXPECT_EQ(StatusValue("Tarnwick running"), "No");
  EXPECT_EQ(StatusValue("Tarnwick ID"), "ZEL Intelligent HTML page indexer v100");
  EXPECT_TRUE(indexer.exitNow());
  EXPECT_GT(window.eventsRun, eventsBefore);
  EXPECT_EQ(window.ends, 1);
  // A scan asked for after the end does nothing.
  EXPECT_TRUE(indexer.Scan().refused);
  EXPECT_EQ(window.ends, 1);
}

// Load() runs here on a program without a list, so the scan count starts at 0 in each test.
class AddUrlTest : public IndexerTest {
 protected:
  AddUrlTest() { indexer.Load(); }
  Indexer indexer{window, fetcher};
};

TEST_F(AddUrlTest, SplitsTheBoxAndCountsItsAddresses) {
  struct Case {
    std::string box;
    std::vector<std::string> added;
  };
  const std::vector<Case> cases = {
      {"a, b\r\n c,,\r\n", {"zel:///C:\\Prog\\a", "zel:///C:\\Prog\\b", "zel:///C:\\Prog\\c"}},
      {"http://h/1\nhttp://h/2", {"http://h/1", "http://h/2"}},
      {"  http://h/x y  ", {"http://h/x y"}},
      {"", {}},
      {" , \r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("box [" + c.box + "]");
    // Empties the list, so that the entries found afterwards are this case's alone.
    tree.Write("C:\\Prog\\URL list", "");
    std::string box = c.box;
    indexer.AddURL(box);
    // The comma is appended even to an empty box or one that held no address.
    EXPECT_EQ(box, c.box + ",");
    EXPECT_EQ(ListEntries("URL list"), c.added);
    EXPECT_EQ(Data::Query("C:\\Prog\\URL list", "Number of entries"), std::to_string(c.added.size()));
  }
}

// AddURL writes the number of addresses in the box, not the length of the list: after the second
// click the list holds four entries and the count still says 2. The comma left by the first click
// adds no entry. scanCount() stays 0 because neither Load() nor Scan() has read the list since.
TEST_F(AddUrlTest, ASecondClickAppendsTheBoxAgainAndWritesItsCountAgain) {
  std::string box = "http://h/a, http://h/b";
  indexer.AddURL(box);
  indexer.AddURL(box);
  EXPECT_EQ(box, "http://h/a, http://h/b,,");
  std::vector<std::string> twice = {"http://h/a", "http://h/b", "http://h/a", "http://h/b"};
  EXPECT_EQ(ListEntries("URL list"), twice);
  EXPECT_EQ(Data::Query("C:\\Prog\\URL list", "Number of entries"), "2");
  EXPECT_EQ(indexer.scanCount(), 0);  // read at the next start
}

// Unlike AddURL, this sets the count to the length of the whole list: two texts with three
// addresses give 3, and one more address gives 4.
TEST_F(AddUrlTest, AppendToAddressListCountsTheWholeList) {
  EXPECT_EQ(Window::AppendToAddressList({"http://h/a", "http://h/b,http://h/c"}), 3);
  EXPECT_EQ(Window::AppendToAddressList({"page.html"}), 4);
  std::vector<std::string> all = {"http://h/a", "http://h/b", "http://h/c", "zel:///C:\\Prog\\page.html"};
  EXPECT_EQ(ListEntries("URL list"), all);
  EXPECT_EQ(Data::Query("C:\\Prog\\URL list", "Number of entries"), "4");
}

// Every scan test runs strictly one page at a time and with the default look-ahead.
class ScanTest : public IndexerTest, public ::testing::WithParamInterface<int> {
 protected:
  // Lists the addresses, then starts the program so that it reads their count.
  void StartWith(const std::vector<std::string>& urls) {
    // Appending goes through the modules, so they are reset before Load(), which then meets the
    // list as a file left by an earlier run.
    Window::AppendToAddressList(urls);
    ResetModules();
    indexer.Load();
  }
  static std::string Recorded(int entry) { return "zel:///" + Window::PagePath(entry); }

  // Declared before indexer, which keeps a pointer to it: members are destroyed in reverse order,
  // so the observer outlives the indexer.
  RecordingObserver observer;
  Indexer indexer{window, fetcher, &observer, GetParam()};
};

// A page counts as stored only when it is both recorded and has a file that is not empty; in every
// other case it is fetched. A failed fetch still leaves a record and an empty file, and that is
// why the next scan tries the entry again.
TEST_P(ScanTest, EachEntryIsStoredSkippedOrFetchedAgainByWhatIsOnDisk) {
  struct Case {
    const char* name;
    bool recorded;                   // in "Local copies" before the scan
    std::optional<std::string> old;  // the page file before the scan
    testing_support::FakeFetcher::Page served;
    EntryOutcome outcome;
    std::string file;  // the page file after the scan
    size_t requests;
    size_t records;  // "Local copies" entries after the scan
  };
  const std::string fresh = "<p>fresh page</p>";
  // A fetch adds a record without looking for an earlier one, so a recorded page whose file is
  // empty or missing ends with two. The 500-byte file shows that a shorter page replaces the old
  // one whole and leaves no tail. When the body cannot be placed, the old file is gone too, but
  // the record stays.
  const std::vector<Case> cases = {
      {"new page", false, std::nullopt, Serves(fresh), EntryOutcome::kStored, fresh, 1, 1},
      {"stored page", true, "<p>kept</p>", Serves(fresh), EntryOutcome::kSkipped, "<p>kept</p>", 0, 1},
      {"recorded, empty file", true, "", Serves(fresh), EntryOutcome::kStored, fresh, 1, 2},
      {"recorded, file missing", true, std::nullopt, Serves(fresh), EntryOutcome::kStored, fresh, 1, 2},
      {"longer old file", false, std::string(500, 'o'), Serves(fresh), EntryOutcome::kStored, fresh, 1, 1},
      {"empty body", false, std::nullopt, Serves(""), EntryOutcome::kStored, "", 1, 1},
      {"error", false, std::nullopt, Fails("HTTP 404"), EntryOutcome::kFailed, "", 1, 1},
      {"error over an old page", false, "<p>old</p>", Fails("timed out"), EntryOutcome::kFailed, "", 1, 1},
      {"failing again", true, "", Fails("connection refused"), EntryOutcome::kFailed, "", 1, 2},
      {"page that cannot be placed", false, "<p>old</p>", BodyLost(), EntryOutcome::kFailed, "(missing)", 1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What is on disk decides the outcome, so each case starts from an empty program directory.
    std::filesystem::remove_all(tree.Host("C:\\Prog"));
    std::filesystem::create_directories(tree.Host("C:\\Prog"));
    ResetModules();
    fetcher = {};
    observer.reports.clear();
    fetcher.pages["http://h/p"] = c.served;
    if (c.old) tree.Write("C:\\Prog\\Web1.html", *c.old);
    Window::AppendToAddressList({"http://h/p"});
    if (c.recorded) Org::AddToProjectList("Tarnwick", "Local copies", "C:\\Prog\\Web1.html");
    ResetModules();
    Indexer fresh(window, fetcher, &observer, GetParam());
    fresh.Load();
    fresh.Scan();

    // "(missing)" keeps an absent file apart from an empty one, which is the result of a failed
    // fetch.
    EXPECT_EQ(tree.Exists("C:\\Prog\\Web1.html") ? tree.Read("C:\\Prog\\Web1.html") : "(missing)", c.file);
    EXPECT_EQ(fetcher.requests.size(), c.requests);
    // Expects the same entry repeated records times, not merely a list of that length.
    EXPECT_EQ(ListEntries("Local copies"), std::vector<std::string>(c.records, Recorded(1)));
    ASSERT_EQ(observer.reports.size(), 1u);
    EXPECT_EQ(observer.reports[0].outcome, c.outcome);
    const bool placed = !c.served.bodyLost;
    // A body that could not be placed is reported with the page's path, a failed transfer with the
    // fetcher's reason word for word, and a success with an empty reason.
    EXPECT_EQ(observer.reports[0].reason, !placed       ? "could not write C:\\Prog\\Web1.html"
                                          : c.served.ok ? ""
                                                        : c.served.reason);
    EXPECT_EQ(observer.reports[0].address, "http://h/p");
    // No temporary file is left beside the pages.
    EXPECT_EQ(HiddenFilesIn("C:\\Prog"), std::vector<std::string>{});
  }
}

// A refresh sends one request for a stored page and writes its file only when different content
// arrived. A failure leaves the old page in place, whereas a scan for new pages leaves an empty
// file or none.
TEST_P(ScanTest, ARefreshReplacesAStoredPageOnlyByANewerOne) {
  struct Case {
    const char* name;
    std::string validatorsFile;  // the side file before the refresh
    testing_support::FakeFetcher::Page served;
    EntryOutcome outcome;
    std::string file;  // the page file after the refresh
    // nullopt means that the request went out without conditions.
    std::optional<transfer::Validators> conditionsSent;
  };
  const std::string old = "<p>old</p>";  // 10 bytes
  // One line of the side file: entry number, length of the page file, address, ETag and a second
  // validator, here empty, with tabs between them. The 10 matches the length of old, which makes
  // the line valid for this page.
  const std::string recordedX = "1\t10\thttp://h/p\t\"x\"\t\n";
  testing_support::FakeFetcher::Page notModified;
  notModified.notModified = true;
  testing_support::FakeFetcher::Page tagged = Serves("<p>new page</p>");
  tagged.validators = {"\"y\"", ""};
  const std::vector<Case> cases = {
      {"same bytes, no validators", "", Serves(old), EntryOutcome::kUnchanged, old, std::nullopt},
      {"new bytes, no validators", "", Serves("<p>new page</p>"), EntryOutcome::kUpdated, "<p>new page</p>",
       std::nullopt},
      {"304 to the stored ETag", recordedX, notModified, EntryOutcome::kUnchanged, old,
       transfer::Validators{"\"x\"", ""}},
      {"a newer page", recordedX, tagged, EntryOutcome::kUpdated, "<p>new page</p>",
       transfer::Validators{"\"x\"", ""}},
      {"validators of another address", "1\t10\thttp://h/q\t\"x\"\t\n", Serves(old), EntryOutcome::kUnchanged,
       old, std::nullopt},
      {"validators of another length", "1\t11\thttp://h/p\t\"x\"\t\n", Serves(old), EntryOutcome::kUnchanged,
       old, std::nullopt},
      {"failure", recordedX, Fails("HTTP 503"), EntryOutcome::kFailed, old,
       transfer::Validators{"\"x\"", ""}},
      {"page that cannot be placed", "", BodyLost(), EntryOutcome::kFailed, old, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(tree.Host("C:\\Prog"));
    std::filesystem::create_directories(tree.Host("C:\\Prog"));
    ResetModules();
    fetcher = {};
    observer.reports.clear();
    fetcher.pages["http://h/p"] = c.served;
    tree.Write("C:\\Prog\\Web1.html", old);
    if (!c.validatorsFile.empty()) tree.Write("C:\\Prog\\Page validators.txt", c.validatorsFile);
    Window::AppendToAddressList({"http://h/p"});
    Org::AddToProjectList("Tarnwick", "Local copies", "C:\\Prog\\Web1.html");
    ResetModules();
    Indexer fresh(window, fetcher, &observer, GetParam());
    fresh.Load();
    Window::ScanSummary summary = fresh.Scan(Window::ScanMode::kRefresh);

    EXPECT_EQ(tree.Read("C:\\Prog\\Web1.html"), c.file);
    EXPECT_EQ(fetcher.requests.size(), 1u);
    auto sent = fetcher.conditionsSent.find("http://h/p");
    EXPECT_EQ(sent == fetcher.conditionsSent.end() ? std::nullopt : std::optional(sent->second),
              c.conditionsSent);
    // The page is recorded already, and a refresh must not add a second record, even when it
    // replaces the file.
    EXPECT_EQ(ListEntries("Local copies"), std::vector<std::string>{Recorded(1)});
    ASSERT_EQ(observer.reports.size(), 1u);
    EXPECT_EQ(observer.reports[0].outcome, c.outcome);
    EXPECT_EQ(observer.reports[0].keptStoredCopy, c.outcome == EntryOutcome::kFailed);
    // Together with the outcome checked above, this shows that the entry is counted once and under
    // one heading only.
    EXPECT_EQ(summary.failed + summary.updated + summary.unchanged, 1);
    EXPECT_EQ(HiddenFilesIn("C:\\Prog"), std::vector<std::string>{});
  }
}

// The count alone sets the range. With File1 to File3, File5 and a count of 4, entry 4 has no
// address and is still visited, with an empty one, while entry 5 is never reached. Three entries
// fail: the second by its script, the third because no page is scripted for it, and the fourth for
// its empty address.
TEST_P(ScanTest, VisitsEntriesOneToTheScanCountAndShowsEachAddress) {
  fetcher.pages["http://h/1"] = Serves("one");
  fetcher.pages["http://h/2"] = Fails("HTTP 500");
  StartWith({"http://h/1", "http://h/2", "http://h/3"});
  tree.Write("C:\\Prog\\URL list", tree.Read("C:\\Prog\\URL list") + "File5=http://h/5\r\n");
  Data::Set("C:\\Prog\\URL list", "Number of entries", "4");
  // The list was changed directly in its file, so the modules are reset and the program is loaded
  // again before the scan.
  ResetModules();
  indexer.Load();
  Window::ScanSummary summary = indexer.Scan();

  std::vector<std::string> requested = {"http://h/1", "http://h/2", "http://h/3", ""};
  EXPECT_EQ(fetcher.requests, requested);
  EXPECT_EQ(summary.stored, 1);
  EXPECT_EQ(summary.failed, 3);
  // Asserted, not just expected, because the loop below reads four reports by index.
  ASSERT_EQ(observer.reports.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(observer.reports[i].number, i + 1);
    EXPECT_EQ(observer.reports[i].count, 4);
    EXPECT_EQ(observer.reports[i].address, requested[i]);
  }
  EXPECT_EQ(observer.reports[1].reason, "HTTP 500");
  EXPECT_EQ(tree.Read("C:\\Prog\\Web1.html"), "one");
  EXPECT_FALSE(tree.Exists("C:\\Prog\\Web5.html"));
  std::vector<std::string> records = {Recorded(1), Recorded(2), Recorded(3), Recorded(4)};
  EXPECT_EQ(ListEntries("Local copies"), records);
  // Every address is shown before its fetch and again after it.
  std::vector<std::string> shown = {"http://h/1", "http://h/1", "http://h/2", "http://h/2",
                                    "http://h/3", "http://h/3", "",           ""};
  EXPECT_EQ(window.addresses, shown);
}

// The address appears once here, against twice for a fetched page, since there is no fetch after
// which to show it again.
TEST_P(ScanTest, ASkippedPageStillShowsItsAddress) {
  StartWith({"http://h/1"});
  tree.Write("C:\\Prog\\Web1.html", "kept");
  Org::AddToProjectList("Tarnwick", "Local copies", "C:\\Prog\\Web1.html");
  indexer.Scan();
  EXPECT_TRUE(fetcher.requests.empty());
  EXPECT_EQ(window.addresses, std::vector<std::string>{"http://h/1"});
}

// A negative count is readable and kept as it is, so it gives no warning; the scan just finds no
// entry to visit.
TEST_P(ScanTest, NothingHappensWithAScanCountBelowOne) {
  for (const char* count : {"0", "-3"}) {
    SCOPED_TRACE(count);
    // Written by hand because appending an address would set the count to the length of the list,
    // here 1.
    tree.Write("C:\\Prog\\URL list", std::string("File1=http://h/1\r\nNumber of entries=") + count + "\r\n");
    tree.Write("C:\\Prog\\Databank.loc", "URL list=C:\\Prog\\URL list\r\n");
    ResetModules();
    Indexer fresh(window, fetcher, &observer, GetParam());
    fresh.Load();
    Window::ScanSummary summary = fresh.Scan();
    EXPECT_EQ(summary.stored + summary.skipped + summary.failed, 0);
    EXPECT_TRUE(fetcher.requests.empty());
  }
}

TEST_P(ScanTest, WindowEventsRunWhileAPageDownloads) {
  fetcher.pages["http://h/slow"] = Serves("slow", 5);
  StartWith({"http://h/slow"});
  // Taken after Load(), so that only events run by the scan are counted.
  int eventsBefore = window.eventsRun;
  indexer.Scan();
  // Five polls found it running, and once more after the entry.
  EXPECT_EQ(window.eventsRun - eventsBefore, 6);
  EXPECT_EQ(tree.Read("C:\\Prog\\Web1.html"), "slow");
}

// Two polls per page make the scan run window events in mid-transfer, and the handler clicks Scan
// from there. The nested call has to return at once as refused; if it scanned, the requests and
// records would show entries twice.
TEST_P(ScanTest, AScanClickDuringAScanIsIgnored) {
  fetcher.pages["http://h/1"] = Serves("one", 2);
  fetcher.pages["http://h/2"] = Serves("two", 2);
  StartWith({"http://h/1", "http://h/2"});
  int nestedRefused = 0;
  window.onEvents = [&] { nestedRefused += indexer.Scan().refused ? 1 : 0; };
  Window::ScanSummary summary = indexer.Scan();
  EXPECT_GT(nestedRefused, 0);
  EXPECT_EQ(summary.stored, 2);
  EXPECT_EQ(fetcher.requests, (std::vector<std::string>{"http://h/1", "http://h/2"}));
  EXPECT_EQ(ListEntries("Local copies"), (std::vector<std::string>{Recorded(1), Recorded(2)}));
  // Once the scan is over, a click scans again (everything is stored by now).
  window.onEvents = nullptr;
  EXPECT_EQ(indexer.Scan().skipped, 2);
}

TEST_P(ScanTest, ClosingTheWindowDuringTheScanUnregistersAndEnds) {
  struct Case {
    const char* name;
    int closeAtEvents;  // the events run at which the window is closed
    size_t records;     // "Local copies" entries at the end
    bool firstStored;   // Web1.html holds its page
    // Beyond one at a time, the second page arrived while the first was awaited: it is
    // recorded with the first, and the close comes after its turn.
    bool secondWithFirst;
  };
  // Entry 1 polls twice (events 1 and 2), then events run once after it (3).
  const Case cases[] = {
      {"during the first download", 1, 0, false, false},
      {"after the first entry", 3, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(tree.Host("C:\\Prog"));
    std::filesystem::create_directories(tree.Host("C:\\Prog"));
    fetcher = {};
    // This also drops the handler of the previous case, which refers to that pass's counter and
    // indexer, both gone by now.
    window = {};
    fetcher.pages["http://h/1"] = Serves("one", 2);
    fetcher.pages["http://h/2"] = Serves("two");
    ResetModules();
    Window::AppendToAddressList({"http://h/1", "http://h/2"});
    ResetModules();
    Indexer fresh(window, fetcher, nullptr, GetParam());
    fresh.Load();
    int events = 0;
    window.onEvents = [&] {
      // Unload() itself lets events run, which can enter this handler again. The counter has then
      // moved past closeAtEvents, so the equality keeps the close from being repeated.
      if (++events == c.closeAtEvents) fresh.Unload();
    };
    Window::ScanSummary summary = fresh.Scan();

    EXPECT_TRUE(summary.ended);
    EXPECT_EQ(window.ends, 1);
    EXPECT_EQ(StatusValue("Tarnwick running"), "No");
    // Beyond one at a time, the second page's transfer was under way already.
    std::vector<std::string> requested = {"http://h/1"};
    if (GetParam() > 1) requested.push_back("http://h/2");
    EXPECT_EQ(fetcher.requests, requested);
    // The second page needs no polls, so with look-ahead it has arrived by the time entry 1 is
    // recorded, and both are recorded in one append. A close must then wait until its file is
    // written too, which gives two records and two files instead of one.
    const bool secondStored = c.secondWithFirst && GetParam() > 1;
    EXPECT_EQ(ListEntries("Local copies").size(), c.records + (secondStored ? 1 : 0));
    EXPECT_EQ(tree.Exists("C:\\Prog\\Web1.html"), c.firstStored);
    EXPECT_EQ(tree.Exists("C:\\Prog\\Web2.html"), secondStored);
    EXPECT_EQ(HiddenFilesIn("C:\\Prog"), std::vector<std::string>{});
  }
}

// Records are written ahead only for an unbroken run of arrived pages. Page 2 never arrives, so
// the turn of entry 1 records neither it nor page 3, even if page 3 has come in already, and the
// stop leaves just the first page.
TEST_P(ScanTest, StopEndsTheScanButNotTheProgramAndLeavesNoPartOfTheEntryUnderWay) {
  fetcher.pages["http://h/1"] = Serves("one");
  // So many polls that the transfer cannot end during the test; only the stop gets the scan out of
  // waiting for it.
  fetcher.pages["http://h/2"] = Serves("two", 1'000'000'000);
  fetcher.pages["http://h/3"] = Serves("three");
  StartWith({"http://h/1", "http://h/2", "http://h/3"});
  window.onEvents = [this] {
    // True from the moment entry 1 is reported, so the stop comes with the first events run after
    // its turn.
    if (observer.reports.size() == 1) indexer.Stop();
  };
  Window::ScanSummary summary = indexer.Scan();

  EXPECT_TRUE(summary.stopped);
  EXPECT_FALSE(summary.ended);
  EXPECT_EQ(summary.stored, 1);
  EXPECT_EQ(window.ends, 0);
  EXPECT_FALSE(indexer.scanning());
  // The stop also has to end transfers started ahead of their turns, not only the one being
  // awaited.
  EXPECT_EQ(fetcher.Running(), 0);
  EXPECT_EQ(tree.Read("C:\\Prog\\Web1.html"), "one");
  EXPECT_FALSE(tree.Exists("C:\\Prog\\Web2.html"));
  EXPECT_FALSE(tree.Exists("C:\\Prog\\Web3.html"));
  EXPECT_EQ(ListEntries("Local copies"), std::vector<std::string>{Recorded(1)});
  EXPECT_EQ(HiddenFilesIn("C:\\Prog"), std::vector<std::string>{});

  // The next scan runs to its end and takes up where the stopped one ended.
  window.onEvents = nullptr;
  fetcher.pages["http://h/2"] = Serves("two");
  summary = indexer.Scan();
  EXPECT_FALSE(summary.stopped);
  EXPECT_EQ(summary.skipped, 1);
  EXPECT_EQ(summary.stored, 2);
  EXPECT_EQ(tree.Read("C:\\Prog\\Web2.html"), "two");
}

// A Stop() with no scan running must not be remembered, or it would end the next scan before its
// first entry.
TEST_P(ScanTest, StopOutsideAScanChangesNothing) {
  fetcher.pages["http://h/1"] = Serves("one");
  StartWith({"http://h/1"});
  indexer.Stop();
  Window::ScanSummary summary = indexer.Scan();
  EXPECT_FALSE(summary.stopped);
  EXPECT_EQ(summary.stored, 1);
}

// There is no ResetModules() or Load() between the scans: the same indexer has to pick up the new
// count by itself. The second scan requests only the added page, as the first is stored.
TEST_P(ScanTest, EachScanReadsTheListAfreshAndScansWhatWasAddedMeanwhile) {
  fetcher.pages["http://h/1"] = Serves("one");
  fetcher.pages["http://h/2"] = Serves("two");
  StartWith({"http://h/1"});
  indexer.Scan();
  // As `tarnwick add` or another program of the suite appends while the window is open.
  Window::AppendToAddressList({"http://h/2"});
  Window::ScanSummary summary = indexer.Scan();

  EXPECT_EQ(observer.counts, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(indexer.scanCount(), 2);
  EXPECT_EQ(summary.skipped, 1);
  EXPECT_EQ(summary.stored, 1);
  EXPECT_EQ(fetcher.requests, (std::vector<std::string>{"http://h/1", "http://h/2"}));
  EXPECT_EQ(tree.Read("C:\\Prog\\Web2.html"), "two");
}

// Runs each ScanTest twice, strictly one page after another and with 8 transfers at once.
INSTANTIATE_TEST_SUITE_P(Jobs, ScanTest, ::testing::Values(1, Window::kDefaultJobs),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Gives the two runs the readable names jobs1 and jobs8.
                           return "jobs" + std::to_string(info.param);
                         });

// The program directory is a drive root, which already ends in a backslash, unlike C:\Prog.
// Joining a file name to it with another backslash would give paths such as C:\\Web1.html.
class DriveRootScanTest : public IndexerTest {
 protected:
  DriveRootScanTest() : IndexerTest("C:\\") {}
};

TEST_F(DriveRootScanTest, EveryStoredPathHasOneBackslashAfterTheDrive) {
  // No temporary path in the locator: the suite's temporary directory is the program
  // directory, the root of C: too.
  std::filesystem::remove(tree.Host("C:\\FileLoc"));
  EXPECT_EQ(Window::PagePath(3), "C:\\Web3.html");
  fetcher.pages["http://h/1"] = Serves("root page");
  Window::AppendToAddressList({"http://h/1"});
  ResetModules();
  Indexer indexer(window, fetcher);
  indexer.Load();
  indexer.Scan();
  EXPECT_EQ(tree.Read("C:\\Web1.html"), "root page");
  EXPECT_EQ(ListEntries("Local copies"), std::vector<std::string>{"zel:///C:\\Web1.html"});
  struct Stored {
    std::string databank;
    std::string key;
    std::string value;
  };
  // Follows the chain of files by which the program finds its data: the locator names the status
  // file and the databank list, and that list names the address list and the local copies. A
  // doubled backslash at any link would show here.
  const Stored stored[] = {
      {"C:\\FileLoc", "STATUS", "C:\\STATUS"},
      {"C:\\FileLoc", "Tarnwick databanks", "C:\\Databank.loc"},
      {"C:\\STATUS", "Tarnwick path", "C:\\tarnwick.EXE"},
      {"C:\\Databank.loc", "URL list", "C:\\URL list"},
      {"C:\\Databank.loc", "Local copies", "C:\\Local copies"},
  };
  for (const Stored& s : stored)
    EXPECT_EQ(Data::Query(s.databank, s.key), s.value) << s.databank << ": " << s.key;
}

}  // namespace
