// Pages of generated prose for the search benchmark: a fixed seed, so every run
// indexes and searches the same text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench_support {

class TextPages {
 public:
  // A vocabulary of made-up words drawn from the seed.
  explicit TextPages(uint32_t seed);

  // Page index, about size bytes, laid out as a site's article page: head, styles,
  // scripts and navigation, then short paragraphs in their markup, whose words follow
  // a skewed frequency, as prose does; about a third of the bytes are text. Every
  // 50th page also holds RareWord().
  std::string Page(int32_t index, int64_t size) const;
  // A word in one page of 50 and in no other.
  // Of letters that no syllable of the vocabulary holds, so no other word is it.
  std::string RareWord() const { return "zyxwvut"; }
  // How many of pages 1 to count hold RareWord().
  static int32_t PagesHoldingRareWord(int32_t count);

 private:
  std::vector<std::string> words_;
};

}  // namespace bench_support
