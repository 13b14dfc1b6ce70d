// Scans with several page transfers under way at once: transfers start ahead of their
// entries' turns, yet every turn, record and page file comes in list order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "databank/data.h"
#include "mainwindow/indexer.h"
#include "mainwindow/test_fixture.h"
#include "project/org.h"

namespace {

using testing_support::FakeFetcher;
using Window::EntryOutcome;
using Window::Indexer;

class RecordingObserver : public Window::ScanObserver {
 public:
  void EntryDone(const Window::EntryReport& report) override {
    reports.push_back(report);
    if (onReport) onReport();
  }
  std::vector<Window::EntryReport> reports;
  std::function<void()> onReport;
};

std::string Url(int entry) { return "http://h/" + std::to_string(entry); }

class ConcurrentScanTest : public testing_support::IndexerTest {
 protected:
  // A fresh program directory and fetcher, the addresses listed and the program
  // started with the given jobs.
  Indexer& StartWith(int entries, int jobs) {
    std::filesystem::remove_all(tree.Host("C:\\Prog"));
    std::filesystem::create_directories(tree.Host("C:\\Prog"));
    ResetModules();
    window = {};
    fetcher = {};
    fetcher.jobs = jobs;
    observer.reports.clear();
    std::vector<std::string> urls;
    for (int entry = 1; entry <= entries; ++entry) urls.push_back(Url(entry));
    Window::AppendToAddressList(urls);
    ResetModules();
    indexer.emplace(window, fetcher, &observer, jobs);
    indexer->Load();
    return *indexer;
  }

  // A page that is stored already and is skipped.
  void Store(int entry, const std::string& content) {
    tree.Write("C:\\Prog\\Web" + std::to_string(entry) + ".html", content);
    Org::AddToProjectList(Window::kProject, "Local copies", Window::PagePath(entry));
  }

  // Everything a scan leaves that the user or the suite can see, as one text.
  std::string Visible(int entries) const {
    std::ostringstream out;
    out << "Local copies:\n" << tree.Read("C:\\Prog\\Local copies") << "labels:\n";
    for (const std::string& address : window.addresses) out << address << "\n";
    out << "reports:\n";
    for (const Window::EntryReport& r : observer.reports) {
      out << r.number << "/" << r.count << " " << r.address << " " << static_cast<int>(r.outcome) << " "
          << r.reason << "\n";
    }
    out << "pages:\n";
    for (int entry = 1; entry <= entries; ++entry) {
      std::string page = "C:\\Prog\\Web" + std::to_string(entry) + ".html";
      out << entry << ": " << (tree.Exists(page) ? tree.Read(page) : "(none)") << "\n";
    }
    return out.str();
  }

  RecordingObserver observer;
  std::optional<Indexer> indexer;
};

TEST_F(ConcurrentScanTest, NoMoreThanJobsTransfersRunAndFewBodiesWaitForTheirTurn) {
  for (int jobs : {1, 2, 3, 8}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    Indexer& scanner = StartWith(20, jobs);
    // Later pages take longer, so transfers started ahead are still running when more start.
    for (int entry = 1; entry <= 20; ++entry) fetcher.pages[Url(entry)] = FakeFetcher::Serves("p", entry + 2);
    fetcher.pages[Url(7)] = FakeFetcher::Fails("HTTP 500");
    Store(3, "kept");
    Store(4, "kept");
    Store(12, "kept");
    // Bodies that wait for their turn hold disk space: with the transfers under way,
    // no more than the entry whose turn it is and those in the window ahead of it.
    size_t mostHeld = 0;
    window.onEvents = [&] { mostHeld = std::max(mostHeld, fetcher.Handed() + StagedBodiesIn("C:\\Prog")); };
    Window::ScanSummary summary = scanner.Scan();

    EXPECT_EQ(summary.stored, 16);
    EXPECT_EQ(summary.skipped, 3);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(fetcher.maxRunning, jobs);
    EXPECT_LE(fetcher.maxHanded, Window::ScanTransfers::HandedAtMost(jobs));
    EXPECT_LE(mostHeld, static_cast<size_t>(1 + Window::ScanTransfers::EntriesAhead(jobs)));
    EXPECT_EQ(fetcher.requests.size(), 17u);
    EXPECT_EQ(HiddenFilesIn("C:\\Prog"), std::vector<std::string>{});
    EXPECT_EQ(StagedBodiesIn("C:\\Prog"), 0u);
  }
}

// A page that has arrived and waits for its turn frees its job: while the first page
// is slow, the pages behind it go on arriving, up to the window ahead of the turn.
TEST_F(ConcurrentScanTest, ASlowPageDoesNotHoldUpTheTransfersBehindIt) {
  const int entries = 40;
  for (int jobs : {2, 3, 8}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    Indexer& scanner = StartWith(entries, jobs);
    fetcher.pages[Url(1)] = FakeFetcher::Serves("slow", 300);
    for (int entry = 2; entry <= entries; ++entry)
      fetcher.pages[Url(entry)] = FakeFetcher::Serves("quick", 1);
    size_t startedBeforeFirst = 0;
    size_t waitingBeforeFirst = 0;
    window.onEvents = [&] {
      if (!observer.reports.empty()) return;
      startedBeforeFirst = fetcher.requests.size();
      waitingBeforeFirst = StagedBodiesIn("C:\\Prog");
    };
    Window::ScanSummary summary = scanner.Scan();

    const int ahead = std::min(entries - 1, Window::ScanTransfers::EntriesAhead(jobs));
    EXPECT_EQ(startedBeforeFirst, static_cast<size_t>(1 + ahead));
    EXPECT_EQ(waitingBeforeFirst, static_cast<size_t>(ahead));
    EXPECT_LE(fetcher.maxRunning, jobs);
    EXPECT_EQ(summary.stored, entries);
    EXPECT_EQ(fetcher.requests.size(), static_cast<size_t>(entries));
    EXPECT_EQ(HiddenFilesIn("C:\\Prog"), std::vector<std::string>{});
    EXPECT_EQ(StagedBodiesIn("C:\\Prog"), 0u);
  }
}

// A burst of new connections overflows a server's small listen queue: between two
// polls of the fetcher, only the turn's own transfer and a few started ahead begin.
TEST_F(ConcurrentScanTest, TransfersStartAFewAtATime) {
  for (int jobs : {3, 8}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    Indexer& scanner = StartWith(20, jobs);
    for (int entry = 1; entry <= 20; ++entry) fetcher.pages[Url(entry)] = FakeFetcher::Serves("p", 10);
    int startsSincePoll = 0;
    int mostStartsAtOnce = 0;
    fetcher.onStart = [&](const std::string&) {
      mostStartsAtOnce = std::max(mostStartsAtOnce, ++startsSincePoll);
    };
    fetcher.onPoll = [&] { startsSincePoll = 0; };
    scanner.Scan();

    EXPECT_EQ(mostStartsAtOnce, 1 + Window::ScanTransfers::kStartsAtOnce);
    EXPECT_EQ(fetcher.maxRunning, jobs);
    EXPECT_EQ(fetcher.requests.size(), 20u);
  }
}

// The fetcher holds the next transfers while its jobs run, so that it starts one on the
// connection an ended transfer frees, with no round trip through the scan's turns.
TEST_F(ConcurrentScanTest, TheFetcherHoldsTheNextTransfersBeyondItsJobs) {
  for (int jobs : {2, 3, 8}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    const int entries = 40;
    Indexer& scanner = StartWith(entries, jobs);
    // Long enough for the transfers started a few at a time to fill every job.
    for (int entry = 1; entry <= entries; ++entry)
      fetcher.pages[Url(entry)] = FakeFetcher::Serves("p", 2 * jobs);
    Window::ScanSummary summary = scanner.Scan();

    EXPECT_EQ(summary.stored, entries);
    EXPECT_EQ(fetcher.maxRunning, jobs);
    EXPECT_EQ(fetcher.maxHanded, Window::ScanTransfers::HandedAtMost(jobs));
    EXPECT_EQ(fetcher.requests.size(), static_cast<size_t>(entries));
  }
}

// A fetcher on a thread of its own reports only transfers that ended: while it has
// room and entries wait to start, the scan polls it often enough to start them soon,
// and otherwise waits the whole poll.
TEST_F(ConcurrentScanTest, TheScanWaitsBrieflyOnlyWhileTheFetcherHasRoomAndEntriesWaitToStart) {
  const int jobs = 4;
  const int entries = 30;
  Indexer& scanner = StartWith(entries, jobs);
  for (int entry = 1; entry <= entries; ++entry) fetcher.pages[Url(entry)] = FakeFetcher::Serves("p", 5);
  struct Seen {
    int handed;
    int started;
    int turn;
  };
  std::vector<Seen> seen;
  fetcher.onPoll = [&] {
    seen.push_back({fetcher.Handed(), static_cast<int>(fetcher.requests.size()) + fetcher.Waiting(),
                    static_cast<int>(observer.reports.size()) + 1});
  };
  scanner.Scan();

  ASSERT_EQ(seen.size(), fetcher.waits.size());
  int brief = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    // A wait of 0 polls for what has come while the turn's page is in hand.
    if (fetcher.waits[i] == 0) continue;
    const Seen& s = seen[i];
    const bool startsWait = s.handed < Window::ScanTransfers::HandedAtMost(jobs) &&
                            s.started < std::min(entries, s.turn + Window::ScanTransfers::EntriesAhead(jobs));
    SCOPED_TRACE("poll " + std::to_string(i) + ": " + std::to_string(s.handed) + " handed, " +
                 std::to_string(s.started) + " started, turn " + std::to_string(s.turn));
    EXPECT_EQ(fetcher.waits[i], startsWait ? 1 : Window::kPollMillis);
    brief += startsWait;
  }
  EXPECT_GT(brief, 0);
  EXPECT_EQ(fetcher.requests.size(), static_cast<size_t>(entries));
}

// Transfers end mostly in list order, each as its entry's turn comes: one started
// while a turn's page arrived must go out before that turn's bookkeeping, or its
// connection stays idle for the whole of it.
TEST_F(ConcurrentScanTest, TransfersStartedAsATurnEndsAreUnderWayBeforeItsBookkeeping) {
  for (int jobs : {2, 3, 8}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    Indexer& scanner = StartWith(30, jobs);
    for (int entry = 1; entry <= 30; ++entry) fetcher.pages[Url(entry)] = FakeFetcher::Serves("p", 1);
    int notMovedYet = 0;
    int mostNotMovedAtATurnsEnd = 0;
    fetcher.onStart = [&](const std::string&) { ++notMovedYet; };
    fetcher.onPoll = [&] { notMovedYet = 0; };
    observer.onReport = [&] { mostNotMovedAtATurnsEnd = std::max(mostNotMovedAtATurnsEnd, notMovedYet); };
    scanner.Scan();
    EXPECT_EQ(mostNotMovedAtATurnsEnd, 0);
    EXPECT_EQ(fetcher.requests.size(), 30u);
  }
}

TEST_F(ConcurrentScanTest, ATransferStartsAheadOfItsTurnOnlyWithMoreThanOneJob) {
  struct Case {
    int jobs;
    std::vector<size_t> reportsAtStart;  // entries finished when each transfer started
  };
  // Entry 2 is stored; 1, 3, 4 and 5 are fetched. With two jobs, 1 and 3 start
  // together, and 4 and 5 as soon as both have arrived, before the first turn ends.
  const Case cases[] = {
      {1, {0, 2, 3, 4}},
      {2, {0, 0, 0, 0}},
      {8, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("jobs " + std::to_string(c.jobs));
    Indexer& scanner = StartWith(5, c.jobs);
    for (int entry = 1; entry <= 5; ++entry) fetcher.pages[Url(entry)] = FakeFetcher::Serves("p", 2);
    Store(2, "kept");
    std::vector<size_t> reportsAtStart;
    fetcher.onStart = [&](const std::string&) { reportsAtStart.push_back(observer.reports.size()); };
    scanner.Scan();
    EXPECT_EQ(reportsAtStart, c.reportsAtStart);
    EXPECT_EQ(fetcher.requests, (std::vector<std::string>{Url(1), Url(3), Url(4), Url(5)}));
  }
}

TEST_F(ConcurrentScanTest, TransfersEndingOutOfOrderLeaveWhatTheSequentialScanLeaves) {
  const int entries = 9;
  auto scanWith = [&](int jobs) {
    Indexer& scanner = StartWith(entries, jobs);
    // Later pages are quicker, so they end before earlier ones.
    for (int entry = 1; entry <= entries; ++entry) {
      fetcher.pages[Url(entry)] =
          FakeFetcher::Serves("<p>page " + std::to_string(entry) + "</p>", 2 * (entries - entry));
    }
    fetcher.pages[Url(5)] = FakeFetcher::Fails("HTTP 404");
    fetcher.pages.erase(Url(8));
    Store(6, "kept");
    tree.Write("C:\\Prog\\Web2.html", "an older, longer page that was never recorded");
    scanner.Scan();
    EXPECT_EQ(HiddenFilesIn("C:\\Prog"), std::vector<std::string>{});
    EXPECT_EQ(StagedBodiesIn("C:\\Prog"), 0u);
    return Visible(entries);
  };
  const std::string sequential = scanWith(1);
  for (int jobs : {2, 3, 8}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    EXPECT_EQ(scanWith(jobs), sequential);
    EXPECT_NE(fetcher.finished, fetcher.requests) << "the transfers ended in list order";
  }
}

TEST_F(ConcurrentScanTest, AnEntryThatChangesBeforeItsTurnIsFetchedAsItsTurnFindsIt) {
  struct Case {
    const char* name;
    int secondPolls;  // how long the second page's transfer, started ahead, takes
    bool stored;      // meanwhile its page is stored; else its address changes
    std::vector<std::string> requests;
    int cancelled;
    EntryOutcome secondOutcome;
    std::string secondPage;
  };
  const std::vector<Case> cases = {
      {"stored, its transfer ended",
       0,
       true,
       {Url(1), Url(2)},
       0,
       EntryOutcome::kSkipped,
       "stored meanwhile"},
      {"stored, its transfer running",
       50,
       true,
       {Url(1), Url(2)},
       1,
       EntryOutcome::kSkipped,
       "stored meanwhile"},
      {"address changed, its transfer ended",
       0,
       false,
       {Url(1), Url(2), "http://h/moved"},
       0,
       EntryOutcome::kStored,
       "moved page"},
      {"address changed, its transfer running",
       50,
       false,
       {Url(1), Url(2), "http://h/moved"},
       1,
       EntryOutcome::kStored,
       "moved page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Indexer& scanner = StartWith(3, Window::kDefaultJobs);
    fetcher.pages[Url(1)] = FakeFetcher::Serves("first", 3);
    fetcher.pages[Url(2)] = FakeFetcher::Serves("second", c.secondPolls);
    fetcher.pages[Url(3)] = FakeFetcher::Serves("third", 100);
    fetcher.pages["http://h/moved"] = FakeFetcher::Serves("moved page");
    bool done = false;
    // The dropped transfer ends at the second entry's turn, not with the scan.
    std::optional<int> runningAfterSecond;
    window.onEvents = [&] {
      if (observer.reports.size() == 2 && !runningAfterSecond) runningAfterSecond = fetcher.Running();
      if (std::exchange(done, true)) return;
      if (c.stored) {
        Store(2, "stored meanwhile");
      } else {
        Data::Set(Org::ProjectDatabankPath(Window::kProject, "URL list"), "File2", "http://h/moved");
      }
    };
    scanner.Scan();

    std::vector<std::string> requests = c.requests;
    requests.insert(requests.begin() + 2, Url(3));
    EXPECT_EQ(fetcher.requests, requests);
    EXPECT_EQ(fetcher.cancelled, c.cancelled);
    EXPECT_EQ(runningAfterSecond, 1);  // the third page's
    ASSERT_EQ(observer.reports.size(), 3u);
    EXPECT_EQ(observer.reports[1].outcome, c.secondOutcome);
    EXPECT_EQ(tree.Read("C:\\Prog\\Web1.html"), "first");
    EXPECT_EQ(tree.Read("C:\\Prog\\Web2.html"), c.secondPage);
    EXPECT_EQ(HiddenFilesIn("C:\\Prog"), std::vector<std::string>{});
    EXPECT_EQ(StagedBodiesIn("C:\\Prog"), 0u);
  }
}

// The turn takes the look-ahead's answer while it is young: a page file of another
// spelling that appears in the folder meanwhile is used only once the answer is as old
// as the bound (a change to the address list is seen at once, as above).
TEST_F(ConcurrentScanTest, TheTurnTakesTheLookAheadsAnswerWhileItIsYoung) {
  struct Case {
    const char* name;
    double ageAtTurn;  // seconds between the look-ahead and the second entry's turn
    int secondRequests;
    std::string lowerPage;  // what "Web2.html" holds after the scan
    std::string upperPage;  // ... and "WEB2.HTML"
  };
  const std::vector<Case> cases = {
      {"young", 0, 1, "second", "planted"},
      {"just under the bound", Window::kAnswerReuseSeconds * 0.99, 1, "second", "planted"},
      {"as old as the bound", Window::kAnswerReuseSeconds, 2, "(none)", "second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.host().elapsed = 1000;
    Indexer& scanner = StartWith(2, Window::kDefaultJobs);
    fetcher.pages[Url(1)] = FakeFetcher::Serves("first", 3);
    fetcher.pages[Url(2)] = FakeFetcher::Serves("second");
    bool done = false;
    window.onEvents = [&] {
      if (std::exchange(done, true)) return;
      tree.Write("C:\\Prog\\WEB2.HTML", "planted");
      tree.host().elapsed = 1000 + c.ageAtTurn;
    };
    scanner.Scan();

    EXPECT_EQ(std::count(fetcher.requests.begin(), fetcher.requests.end(), Url(2)), c.secondRequests);
    EXPECT_EQ(tree.Exists("C:\\Prog\\Web2.html") ? tree.Read("C:\\Prog\\Web2.html") : "(none)", c.lowerPage);
    EXPECT_EQ(tree.Read("C:\\Prog\\WEB2.HTML"), c.upperPage);
    EXPECT_EQ(HiddenFilesIn("C:\\Prog"), std::vector<std::string>{});
    EXPECT_EQ(StagedBodiesIn("C:\\Prog"), 0u);
  }
  tree.host().elapsed.reset();
}

// With the IO log on every query stays in the log: the turn asks the address list
// again, as it does without a look-ahead.
TEST_F(ConcurrentScanTest, WithTheIoLogOnTheTurnAsksAgain) {
  Indexer& scanner = StartWith(3, Window::kDefaultJobs);
  for (int entry = 1; entry <= 3; ++entry) fetcher.pages[Url(entry)] = FakeFetcher::Serves("p", 3);
  Data::ClearIoLog(false);
  scanner.Scan();

  std::string log = tree.Read("C:\\Prog\\Database_IO.log");
  for (int entry = 2; entry <= 3; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    std::string query = "Query [File" + std::to_string(entry) + "]";
    size_t times = 0;
    for (size_t at = log.find(query); at != std::string::npos; at = log.find(query, at + 1)) ++times;
    EXPECT_EQ(times, 2u) << "once ahead, once at the turn";
  }
}

// A turn records with its own page those of the entries right after it whose pages have
// arrived for a place that holds no page. Killed before their turns, the scan leaves
// them recorded with no page, which the next scan fetches again; an older page in its
// place would count as stored, so such an entry waits for its own turn.
TEST_F(ConcurrentScanTest, LaterEntriesAreRecordedWithTheTurnOnlyWhenTheirPagesArrivedForNoPage) {
  struct Case {
    const char* name;
    int secondPolls;                         // how long the second page's transfer takes
    std::optional<std::string> secondPlace;  // the second page's file before the scan
    size_t recordedAtFirstReport;
  };
  const Case cases[] = {
      {"arrived, no file", 0, std::nullopt, 3},
      {"arrived, an empty file", 0, "", 3},
      {"arrived, an older page", 0, "older", 1},
      {"still under way", 50, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Indexer& scanner = StartWith(3, Window::kDefaultJobs);
    fetcher.pages[Url(1)] = FakeFetcher::Serves("first", 3);
    fetcher.pages[Url(2)] = FakeFetcher::Serves("second", c.secondPolls);
    fetcher.pages[Url(3)] = FakeFetcher::Serves("third");
    if (c.secondPlace) tree.Write("C:\\Prog\\Web2.html", *c.secondPlace);
    std::optional<size_t> recorded;
    observer.onReport = [&] {
      if (!recorded) recorded = ListEntries("Local copies").size();
    };
    Window::ScanSummary summary = scanner.Scan();
    observer.onReport = nullptr;

    EXPECT_EQ(recorded, c.recordedAtFirstReport);
    EXPECT_EQ(summary.stored, 3);
    EXPECT_EQ(ListEntries("Local copies").size(), 3u);
    EXPECT_EQ(tree.Read("C:\\Prog\\Web2.html"), "second");
  }
}

TEST_F(ConcurrentScanTest, ClosingWhileLaterPagesWaitForTheirTurnLeavesNoBodies) {
  Indexer& scanner = StartWith(6, Window::kDefaultJobs);
  fetcher.pages[Url(1)] = FakeFetcher::Serves("first", 5);
  for (int entry = 2; entry <= 4; ++entry) fetcher.pages[Url(entry)] = FakeFetcher::Serves("quick");
  for (int entry = 5; entry <= 6; ++entry) fetcher.pages[Url(entry)] = FakeFetcher::Serves("slow", 100);
  int events = 0;
  size_t bodiesWaiting = 0;
  window.onEvents = [&] {
    bodiesWaiting = StagedBodiesIn("C:\\Prog");
    if (++events == 3) scanner.Unload();
  };
  Window::ScanSummary summary = scanner.Scan();

  EXPECT_TRUE(summary.ended);
  EXPECT_EQ(bodiesWaiting, 3u);
  EXPECT_EQ(fetcher.Handed(), 0);
  EXPECT_EQ(fetcher.cancelled, 3);  // entry 1 and the two slow ones
  EXPECT_EQ(HiddenFilesIn("C:\\Prog"), std::vector<std::string>{});
  EXPECT_EQ(StagedBodiesIn("C:\\Prog"), 0u);
  for (int entry = 1; entry <= 6; ++entry)
    EXPECT_FALSE(tree.Exists("C:\\Prog\\Web" + std::to_string(entry) + ".html"));
  EXPECT_EQ(StatusValue("Tarnwick running"), "No");
}

}  // namespace
