// The page indexer's logic, free of any window system: start-up and shut-down, the
// window-state setting, Add URL and Scan. The Qt window forwards its events here, and
// `tarnwick scan` drives the same object without a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/look_ahead_answers.h"
#include "mainwindow/page_fetcher.h"
#include "mainwindow/page_validators.h"
#include "mainwindow/scan_report.h"
#include "mainwindow/scan_transfers.h"
#include "mainwindow/window_hooks.h"

namespace Window {

inline constexpr char kProject[] = "Tarnwick";
inline constexpr char kCaption[] = "ZEL Intelligent HTML page indexer v100";
inline constexpr char kAuthor[] = "Anko Rel of Vorlaxi";
// How long one poll of the transfers may wait for network activity before window
// events run again.
inline constexpr int kPollMillis = 10;
// Page transfers under way at once when nothing else is asked for; the window's
// scan runs with it.
inline constexpr int kDefaultJobs = 8;
// The look-ahead's answer serves the entry's turn at most this long after it was read,
// and only while the address list is unchanged since: a change to the page's folder,
// or to the locators, is seen at the turn at most this late.
inline constexpr double kAnswerReuseSeconds = 0.25;
// Entries recorded in "Local copies" by one append at most: the turn's and those right
// after it whose pages have arrived. A kill before their turns leaves them recorded
// without a file, and the next scan fetches them again.
inline constexpr size_t kRecordedAtOnce = 32;

// The local file of entry i: the program directory + "\Web" + i + ".html".
std::string PagePath(int32_t entry);

// Appends the addresses in each text, split as Add URL splits its box, to the address
// list, and sets "Number of entries" to the length of the list so that the next scan
// visits every entry. The length.
int32_t AppendToAddressList(const std::vector<std::string>& boxTexts);
// As AppendToAddressList, with each entry taken whole.
int32_t AppendEntriesToAddressList(const std::vector<std::string>& entries);

// What a Scan fetches: the pages not stored yet, or every page, asking the servers of
// stored pages for newer versions (keeping the stored copy unless a newer one came).
enum class ScanMode { kNewPages, kRefresh };

// What a scan knows of an entry before it fetches.
struct EntryFacts {
  std::string address;
  std::string pagePath;                     // Windows form
  std::optional<std::string> pageHostPath;  // asked only for a page that is to be fetched
  // The page file of a stored page: recorded in "Local copies", and not empty.
  std::optional<platform::FileInfo> pageFile;

  bool stored() const { return pageFile.has_value(); }
};

class Indexer {
 public:
  // observer may be null. A scan has up to jobs page transfers under way at once,
  // started ahead of their entries' turns; 1 fetches strictly one page after another.
  Indexer(WindowHooks& window, PageFetcher& fetcher, ScanObserver* observer = nullptr,
          int jobs = kDefaultJobs);

  // Load event: starts the library modules, registers the program, restores the
  // window state and the scan count, sets the caption.
  void Load();
  // Resize event: saves the window state.
  void Resize();
  // Unload event: unregisters the program and ends it. Closing is never refused.
  void Unload();
  // Click of Add URL: appends the addresses in the box's text to the address list.
  // The box keeps the comma that the click appends to it.
  void AddURL(std::string& boxText);
  // Click of Scan: reads the scan count afresh, so that addresses added since the
  // start are scanned too, then fetches the listed pages that are not stored yet. A
  // click while a scan runs is ignored. Every entry's turn, its bookkeeping and its
  // page file come in list order, whatever order the transfers end in.
  ScanSummary Scan(ScanMode mode = ScanMode::kNewPages);
  // Ends a running scan as closing would, but the program goes on: the entry under way
  // is neither recorded nor written, and no transfer body stays behind. Entries that an
  // earlier turn recorded with its own, their pages arrived, have their turns first.
  void Stop();

  int32_t scanCount() const { return scanCount_; }
  // False when "Number of entries" held a number beyond 32 bits: a Scan then tells
  // the user so and scans nothing.
  bool scanCountReadable() const { return scanCountReadable_; }
  bool exitNow() const { return exitNow_; }
  bool scanning() const { return scanning_; }

 private:
  // "Number of entries" as the scan count: up to 2^31-1 as stored; one beyond cannot be
  // read, and Scan says so.
  void ReadScanCount();
  // Lets window events run; false once the program has been closed or the scan stopped.
  bool KeepGoing();
  void End();
  // The entry's report; nullopt when the program was closed or the scan stopped during it.
  std::optional<EntryReport> ScanEntry(int32_t entry, int32_t count);
  // How fetching the page into its file went, why in reason when it failed; nullopt
  // when the program was closed or the scan stopped during the transfer.
  std::optional<EntryOutcome> FetchPage(int32_t entry, const EntryFacts& facts, std::string& reason,
                                        std::string& contentType);
  // A refresh of a stored page: nullopt when the program was closed during it.
  std::optional<EntryOutcome> RefreshPage(int32_t entry, const EntryFacts& facts, std::string& reason,
                                          std::string& contentType);
  // The entry's address, and whether its page is stored, asked of the files but for
  // what the look-ahead answered ahead.
  EntryFacts ReadEntryFacts(int32_t entry, const std::optional<AheadAnswer>& ahead) const;
  std::optional<ScanTransfers::Planned> PlanFetch(int32_t entry);
  void Tally(const EntryReport& report, ScanSummary& summary);
  // Records the entry's page in "Local copies", with the pages of the entries right after
  // it that have arrived for a place that holds no page; nothing when an earlier turn
  // recorded it so.
  void RecordLocalCopies(int32_t entry, const std::string& pagePath);
  // Whether the page that the look-ahead planned for the entry has arrived, and its
  // place holds no page (no file, or an empty one).
  bool ArrivedForEmptyPlace(int32_t entry, double now) const;
  // Fetches the entry's url while window events run; nullopt when the program was
  // closed or the scan stopped meanwhile.
  std::optional<FetchResult> AwaitFetch(int32_t entry, const ScanTransfers::Planned& fetch);

  WindowHooks& window_;
  ScanObserver* observer_;
  ScanTransfers transfers_;
  LookAheadAnswers answers_;
  ScanMode mode_ = ScanMode::kNewPages;
  PageValidators validators_;  // in a refresh
  bool exitNow_ = false;
  bool ended_ = false;
  bool scanning_ = false;
  int32_t scanCount_ = 0;
  bool scanCountReadable_ = true;
  std::string countText_;  // "Number of entries" as read at start-up
  bool stopRequested_ = false;
  // The last entry that an earlier turn recorded ahead of its own turn; these turns
  // come one after another, and a stop or close waits for the last of them.
  int32_t recordedThrough_ = 0;
};

}  // namespace Window
