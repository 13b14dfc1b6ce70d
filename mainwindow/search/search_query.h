// The query language of `tarnwick search`, kept small:
//
//   word        pages holding the word (letter case and accents do not count)
//   word*       pages holding a word that begins so
//   "a b c"     pages holding the words in this order
//   x OR y      pages holding either; OR binds closer than the blank, so
//               `a b OR c` is a and (b or c)
//   -x          pages without x (a word, word* or "phrase"); at least one part of a
//               query must not be excluded
//   x y         pages holding both
//
// A query is turned into the expression of the full-text engine, with every word
// quoted there, so that no text of the user's is read as the engine's own syntax.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace search {

struct ParsedQuery {
  bool ok = false;
  std::string match;   // the engine's expression
  std::string error;   // what is wrong
  size_t errorAt = 0;  // where in the query, counted in bytes from 0
};

ParsedQuery ParseQuery(std::string_view query);

// The characters, not bytes, of the query before byte at: where an error is shown.
size_t CharactersBefore(std::string_view query, size_t at);

}  // namespace search
