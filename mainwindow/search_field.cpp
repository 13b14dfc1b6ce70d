/*
 * Keeps what the search field shows: all entries, or the matches of a query. Edited stores the
 * text and restarts the timer, whose end calls Run; Clear and Repeat stop the timer and act at
 * once. Each path that changes the state calls shown_ last, so the window reads a finished state.
 */
#include "mainwindow/search_field.h"

namespace Window {

namespace {

bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

SearchField::SearchField(DebounceTimer& timer, PageSearch search, std::function<void()> shown)
    : timer_(timer), search_(std::move(search)), shown_(std::move(shown)) {}

void SearchField::Edited(const std::string& text) {
  text_ = text;
  if (Blank(text)) {
    // An emptied field shows every entry at once: there is nothing to wait for.
    timer_.Stop();
    ShowAll({}, false);
    return;
  }
  // Starting again replaces the waiting call, so "f", "fo", "fox" typed quickly give one search,
  // for "fox".
  timer_.Start(kSearchPauseMillis, [this] { Run(); });
}

void SearchField::Clear() {
  text_.clear();
  timer_.Stop();
  ShowAll({}, false);
}

void SearchField::Repeat() {
  if (Blank(text_)) return;
  // This search already covers the text a pending one would look for; left running, the timer
  // would search it twice.
  timer_.Stop();
  Run();
}

void SearchField::Run() {
  search::FoundPages found = search_(text_);
  switch (found.outcome) {
    case search::FoundPages::Outcome::kFound:
      filtering_ = true;
      matches_ = std::move(found.matches);
      message_ = MatchCountText(matches_.size());
      problem_ = false;
      shown_();
      return;
    case search::FoundPages::Outcome::kBadQuery:
      // Half-typed queries are often bad for a moment: the last results stay.
      message_ = found.message;
      // filtering_ and matches_ are left as they were.
      problem_ = true;
      shown_();
      return;
    case search::FoundPages::Outcome::kUnavailable:
      ShowAll(found.message, true);
      return;
  }
}

void SearchField::ShowAll(std::string message, bool problem) {
  filtering_ = false;
  matches_.clear();
  message_ = std::move(message);
  problem_ = problem;
  shown_();
}

std::string MatchCountText(size_t count) {
  if (count == 0) return "No stored page matches";
  if (count == 1) return "1 page matches";
  // At the bound there may be more matches than were returned, so 500 gives "The 500 best matching
  // pages" and 499 gives "499 pages match".
  if (count >= kMostMatchesShown) return "The " + std::to_string(count) + " best matching pages";
  return std::to_string(count) + " pages match";
}

}  // namespace Window
