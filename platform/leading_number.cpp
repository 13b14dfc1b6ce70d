/*
 * Reads a number in two steps: a scan fixes which characters belong to it, then strtod converts
 * just those. The scan comes first because strtod alone would also take exponents, hexadecimal and
 * "inf". NearestInt32 is a separate step for callers that need an integer.
 */
#include "platform/leading_number.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace platform {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

size_t SkipDigits(std::string_view text, size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

// strtod in the "C" locale: a window system may have switched the program's locale to
// one whose decimal point is a comma.
double ParseInCLocale(const std::string& number) {
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  return ::strtod_l(number.c_str(), nullptr, cLocale);
}

}  // namespace

LeadingNumber ReadLeadingNumber(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  size_t at = start;
  if (at < text.size() && IsSign(text[at])) ++at;
  const size_t wholeEnd = SkipDigits(text, at);
  size_t end = wholeEnd;
  bool digits = wholeEnd > at;
  if (end < text.size() && text[end] == '.') {
    size_t fractionEnd = SkipDigits(text, end + 1);
    // Digits on either side of the point are enough: "5." and ".5" are numbers, "." is none.
    digits = digits || fractionEnd > end + 1;
    end = fractionEnd;
  }
  if (!digits) return {};
  return {ParseInCLocale(std::string(text.substr(start, end - start))), end};
}

std::optional<int32_t> NearestInt32(double number) {
  double rounded = std::nearbyint(number);
  // Negated so that NaN, which fails every comparison, is refused too; casting a value outside the
  // range would be undefined.
  if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max()))
    return std::nullopt;
  return static_cast<int32_t>(rounded);
}

}  // namespace platform
