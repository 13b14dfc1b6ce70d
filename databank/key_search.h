// Finds the first line of a key in a block of whole lines without splitting the block
// into lines: the block is searched for the key's first and last letters sixteen
// positions at a time, and only those places are looked at closely. A Query that reads
// a file spends most of its time here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Data::detail {

class KeySearch {
 public:
  // key as a caller passes it: trimmed here, matched without regard to letter case. A
  // key that is empty or holds "=" or a line feed matches no line.
  explicit KeySearch(std::string_view key);

  // The offset of the first character of the first line in block whose key equals the
  // key; npos when none. block starts at the start of a line and holds whole lines (the
  // last may lack its line end).
  size_t FirstLineOfKey(std::string_view block) const;

#ifdef __x86_64__
  // Whether the search tests 32 places at a time (the processor has AVX2) or 16; tests
  // set it to try both.
  static bool wideSearch;
#endif

 private:
  struct FoldedChar {
    explicit FoldedChar(char upper);
    bool Matches(char c) const { return static_cast<char>(c | fold) == value; }
    char fold;
    char value;
  };
#ifdef __x86_64__
  size_t SearchNarrow(std::string_view block, size_t candidates, FoldedChar first, FoldedChar last,
                      size_t& at) const;
  size_t SearchWide(std::string_view block, size_t candidates, FoldedChar first, FoldedChar last,
                    size_t& at) const;
#endif
  // The first line whose key is at one of the places at + i, i a bit set in candidateBits.
  size_t FirstKeyLineAmong(std::string_view block, size_t at, unsigned candidateBits) const;
  // Where the line starts when the key found at `at` is the line's key; npos otherwise.
  size_t LineStartIfKeyAt(std::string_view block, size_t at) const;

  std::string upperKey_;
  bool usable_;
};

}  // namespace Data::detail
