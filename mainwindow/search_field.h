// The window's search field, free of Qt: what the user types is searched once typing
// pauses, and the table shows either every entry or the pages that match.
#pragma once

#include <functional>
#include <string>

#include "mainwindow/search/find_pages.h"

namespace Window {

// How long typing must pause before the field searches.
inline constexpr int kSearchPauseMillis = 250;
// The most matches the table shows, best first.
inline constexpr int kMostMatchesShown = 500;

// A single-shot timer: the window's runs on its event loop, a test's fires at once.
class DebounceTimer {
 public:
  virtual ~DebounceTimer() = default;
  // Calls done once, millis from now, unless started again or stopped first.
  virtual void Start(int millis, std::function<void()> done) = 0;
  virtual void Stop() = 0;
};

using PageSearch = std::function<search::FoundPages(const std::string& query)>;

class SearchField {
 public:
  // shown is called whenever what the table shows, or the message, changes.
  SearchField(DebounceTimer& timer, PageSearch search, std::function<void()> shown);

  // The field's text, as the user edits it.
  void Edited(const std::string& text);
  // Escape: every entry again, and no search pending.
  void Clear();
  // Searches the field's text again at once, as after a scan has changed the index.
  void Repeat();

  // The table shows the matches of the last query that could be run, else every entry.
  bool filtering() const { return filtering_; }
  const std::vector<search::PageMatch>& matches() const { return matches_; }
  // What the field says beside it: how many pages match, or why the query cannot run.
  const std::string& message() const { return message_; }
  // The message tells of a query that cannot run, not of its results.
  bool problem() const { return problem_; }

 private:
  void Run();
  void ShowAll(std::string message, bool problem);

  DebounceTimer& timer_;
  PageSearch search_;
  std::function<void()> shown_;
  std::string text_;
  bool filtering_ = false;
  std::vector<search::PageMatch> matches_;
  std::string message_;
  bool problem_ = false;
};

// "No stored page matches", "1 page matches", "12 pages match", and at the bound "The
// 500 best matching pages".
std::string MatchCountText(size_t count);

}  // namespace Window
