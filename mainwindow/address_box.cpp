/*
 * Collects characters into a word until a separator comes, then keeps the trimmed word if anything
 * is left of it.
 */
#include "mainwindow/address_box.h"

namespace Window {

namespace {

std::string TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool IsSeparator(char c) { return c == ',' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<std::string> SplitAddressBox(std::string_view text) {
  std::vector<std::string> addresses;
  std::string word;
  for (char c : text) {
    if (!IsSeparator(c)) {
      word += c;
      continue;
    }
    std::string trimmed = TrimBlanks(word);
    if (!trimmed.empty()) addresses.push_back(std::move(trimmed));
    // The word was only copied for trimming; without this, "a,b," would give "a" and "ab".
    word.clear();
  }
  return addresses;
}

}  // namespace Window
