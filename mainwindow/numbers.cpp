/*
 * Turns a text into a number only if the number fills it, and a number into a 16-bit integer only
 * if it fits after rounding.
 */
#include "mainwindow/numbers.h"

#include <cmath>

#include "platform/leading_number.h"

namespace Window {

std::optional<double> WholeTextNumber(std::string_view text) {
  size_t last = text.find_last_not_of(' ');
  if (last == std::string_view::npos) return std::nullopt;
  platform::LeadingNumber number = platform::ReadLeadingNumber(text.substr(0, last + 1));
  // For " 2 " last is 1, so reading must stop at 2.
  if (number.end != last + 1 || !std::isfinite(number.value)) return std::nullopt;
  return number.value;
}

std::optional<int16_t> NearestInt16(double number) {
  double rounded = std::nearbyint(number);
  // Written as a negated range so that NaN, which fails both comparisons, is refused before the
  // cast.
  if (!(rounded >= INT16_MIN && rounded <= INT16_MAX)) return std::nullopt;
  return static_cast<int16_t>(rounded);
}

}  // namespace Window
