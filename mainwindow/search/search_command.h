// `tarnwick search` and `tarnwick index --rebuild`.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace search {

// Exit status of a search.
inline constexpr int kSearchFound = 0;
inline constexpr int kSearchNothingFound = 1;
inline constexpr int kSearchBadQuery = 2;

struct SearchRequest {
  std::vector<std::string> words;  // the query, its words as given
  bool json = false;
  int limit = 10;
  bool terminal = false;  // out is a terminal: matched words in bold
};

// Reads the index alone: no databank is opened and nothing is registered, so that a
// search starts at once.
int RunSearchCommand(const SearchRequest& request, std::ostream& out, std::ostream& err);

}  // namespace search
