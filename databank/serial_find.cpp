// Serial lists: finding the entry that holds a value, and the number in a key.
#include <charconv>
#include <cmath>
#include <cstdint>

#include "databank/data.h"
#include "databank/lines.h"
#include "databank/reading.h"
#include "databank/state.h"
#include "platform/winpath.h"

namespace Data {

using detail::TrimBlanks;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number text begins with: blanks skipped, an optional sign, digits with an
// optional decimal point and fraction, rounded to the nearest whole number (halves to
// the even one). 0 when there is no number or it does not fit in 32 bits.
int32_t LeadingNumber(std::string_view text) {
  text = text.substr(std::min(text.find_first_not_of(' '), text.size()));
  bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  size_t end = 0;
  while (end < text.size() && IsDigit(text[end])) ++end;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && IsDigit(text[end])) ++end;
  }
  double number = 0;
  auto [stop, error] = std::from_chars(text.data(), text.data() + end, number, std::chars_format::fixed);
  if (error != std::errc() || stop != text.data() + end) return 0;
  double rounded = std::nearbyint(negative ? -number : number);
  if (rounded < INT32_MIN || rounded > INT32_MAX) return 0;
  return static_cast<int32_t>(rounded);
}

}  // namespace

std::string FindSerial(std::string databank, std::string name, std::string value) {
  std::string upperName = platform::AsciiUpper(TrimBlanks(name));
  std::string upperValue = platform::AsciiUpper(TrimBlanks(value));
  detail::LastMatch match = detail::LastMatchingKey(
      ResolveDatabankPath(databank), [&](std::string_view key, std::string_view lineValue) {
        return platform::EqualsIgnoringCase(lineValue, upperValue) &&
               detail::ContainsIgnoringCase(key, upperName);
      });
  detail::IoLog("Database " + databank + " serial " + std::to_string(match.channel) + " FindSerial ==>> [" +
                match.key + "]");
  return match.key;
}

int32_t SerialExists(std::string databank, std::string name, std::string value) {
  std::string key = FindSerial(databank, name, value);
  return key.size() > name.size() ? LeadingNumber(std::string_view(key).substr(name.size())) : 0;
}

int32_t TrailingNumber(std::string text) {
  size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) >= 65) ++first;
  return first < text.size() ? LeadingNumber(std::string_view(text).substr(first)) : 0;
}

}  // namespace Data
