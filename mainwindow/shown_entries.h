// Which entries of the table the window shows, and in which order: all of them in list
// order, or the pages a search matched, best first, each with its snippet.
#pragma once

#include <string>
#include <vector>

#include "mainwindow/entry_table.h"
#include "mainwindow/search/find_pages.h"

namespace Window {

// Where a snippet's matched words begin and end: bytes that page text never holds.
inline constexpr char kMatchOpen[] = "\x02";
inline constexpr char kMatchClose[] = "\x03";

// A snippet as plain text, its marks dropped.
std::string SnippetText(const std::string& snippet);
// A snippet as HTML, its matched words in bold.
std::string SnippetHtml(const std::string& snippet);

class ShownEntries {
 public:
  void ShowAll(const EntryTable& table);
  // Matches of entries the table does not hold (the list is shorter than the index
  // knows) are left out.
  void ShowMatches(const EntryTable& table, const std::vector<search::PageMatch>& matches);

  bool filtered() const { return filtered_; }
  int size() const { return filtered_ ? static_cast<int>(rows_.size()) : all_; }
  // The table's row shown at this place; -1 when there is none.
  int TableRow(int shown) const;
  // Where the table's row is shown; -1 when it is not.
  int ShownRow(int tableRow) const;
  // The snippet of a match; empty when every entry is shown.
  std::string Snippet(int shown) const;

 private:
  bool filtered_ = false;
  int all_ = 0;
  std::vector<int> rows_;
  std::vector<std::string> snippets_;
};

}  // namespace Window
