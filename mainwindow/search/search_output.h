// How `tarnwick search` shows what it found: for people, or as JSON for scripts.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "mainwindow/search/search_index.h"

namespace search {

// Where the matched words of a snippet begin and end.
struct Marks {
  std::string open;
  std::string close;
};
// Bold on a terminal, brackets elsewhere.
Marks MarksFor(bool terminal);

// Each hit: entry number and title, address, local file (files[i] for hits[i]) and
// snippet.
void PrintHits(const std::vector<Hit>& hits, const std::vector<std::string>& files, std::ostream& out);
void PrintHitsAsJson(const std::vector<Hit>& hits, const std::vector<std::string>& files, std::ostream& out);

// Text for JSON: bytes that are not UTF-8 are read as Latin-1; quotes, backslashes and
// control characters are escaped.
std::string JsonString(const std::string& text);

}  // namespace search
