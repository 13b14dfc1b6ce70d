/*
 * Turns argument words into flags and numbers; a word counts only as a whole, and a refusal is
 * nullopt, which callers can tell from false or 0.
 */
#include "tools/zeldb/arguments.h"

#include <charconv>

#include "platform/winpath.h"

namespace zeldb {

std::optional<bool> ParseFlag(std::string_view word) {
  using platform::EqualsIgnoringCase;
  for (std::string_view yes : {"1", "True", "on"}) {
    if (EqualsIgnoringCase(word, yes)) return true;
  }
  for (std::string_view no : {"0", "False", "off"}) {
    if (EqualsIgnoringCase(word, no)) return false;
  }
  return std::nullopt;
}

std::optional<int32_t> ParseNumber(std::string_view word) {
  if (word.empty()) return std::nullopt;
  // from_chars takes a leading "-" but no "+" and no blanks, as wanted.
  int32_t value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value, 10);
  // For "12abc" from_chars reads 12 without an error; only stop != end shows the rest.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace zeldb
