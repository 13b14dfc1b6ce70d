/*
 * Maps between places in the shown list and rows of the entry table, and turns a snippet's match
 * marks into plain text or HTML. ShowAll or ShowMatches sets the state that the lookups then read:
 * through rows_ when filtered, otherwise with place and row equal. rows_ and snippets_ grow
 * together, so one index serves both.
 */
#include "mainwindow/shown_entries.h"

#include <algorithm>

namespace Window {

std::string SnippetText(const std::string& snippet) {
  std::string text;
  for (char c : snippet) {
    if (c != kMatchOpen[0] && c != kMatchClose[0]) text += c;
  }
  return text;
}

std::string SnippetHtml(const std::string& snippet) {
  std::string html;
  for (char c : snippet) {
    switch (c) {
      case kMatchOpen[0]:
        html += "<b>";
        break;
      case kMatchClose[0]:
        html += "</b>";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      // Each input character is handled once, so the ampersands written for angle brackets are not
      // escaped again.
      case '&':
        html += "&amp;";
        break;
      default:
        html += c;
    }
  }
  return html;
}

void ShownEntries::ShowAll(const EntryTable& table) {
  filtered_ = false;
  all_ = static_cast<int>(table.rows().size());
  rows_.clear();
  snippets_.clear();
}

void ShownEntries::ShowMatches(const EntryTable& table, const std::vector<search::PageMatch>& matches) {
  // Drops the previous search's rows and sets all_, the bound checked below. It also clears
  // filtered_, so the flag is set after it.
  ShowAll(table);
  filtered_ = true;
  for (const search::PageMatch& match : matches) {
    // Rows hold entries 1 to their number, in order.
    int row = match.entry - 1;
    if (row < 0 || row >= all_) continue;
    rows_.push_back(row);
    snippets_.push_back(match.snippet);
  }
}

int ShownEntries::TableRow(int shown) const {
  if (shown < 0 || shown >= size()) return -1;
  return filtered_ ? rows_[shown] : shown;
}

int ShownEntries::ShownRow(int tableRow) const {
  if (!filtered_) return tableRow >= 0 && tableRow < all_ ? tableRow : -1;
  // An entry matched twice is found at its first place.
  auto found = std::find(rows_.begin(), rows_.end(), tableRow);
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

std::string ShownEntries::Snippet(int shown) const {
  return filtered_ && shown >= 0 && shown < size() ? snippets_[shown] : std::string();
}

}  // namespace Window
