#include "mainwindow/numbers.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace Window {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsGap(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Length of the number at the start of text (no gaps inside), 0 when there is none.
size_t NumberLength(std::string_view text) {
  size_t end = 0;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  size_t digits = 0;
  while (end < text.size() && IsDigit(text[end])) ++end, ++digits;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && IsDigit(text[end])) ++end, ++digits;
  }
  if (digits == 0) return 0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E' || text[end] == 'd' || text[end] == 'D')) {
    size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    size_t exponentDigits = exponent;
    while (exponentDigits < text.size() && IsDigit(text[exponentDigits])) ++exponentDigits;
    if (exponentDigits > exponent) end = exponentDigits;
  }
  return end;
}

double Parse(std::string number) {
  for (char& c : number) {
    if (c == 'd' || c == 'D') c = 'e';
  }
  double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  std::string packed;
  for (char c : text) {
    if (!IsGap(c)) packed += c;
  }
  size_t length = NumberLength(packed);
  return length == 0 ? 0 : Parse(packed.substr(0, length));
}

std::optional<double> WholeTextNumber(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsGap(text[first])) ++first;
  while (last > first && IsGap(text[last - 1])) --last;
  std::string_view number = text.substr(first, last - first);
  if (number.empty() || NumberLength(number) != number.size()) return std::nullopt;
  return Parse(std::string(number));
}

std::optional<int16_t> NearestInt16(double number) {
  double rounded = std::nearbyint(number);
  if (!(rounded >= INT16_MIN && rounded <= INT16_MAX)) return std::nullopt;
  return static_cast<int16_t>(rounded);
}

}  // namespace Window
