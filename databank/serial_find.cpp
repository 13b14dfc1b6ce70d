// Serial lists: finding the entry that holds a value, and the number in a key.
#include <cstdint>

#include "databank/data.h"
#include "databank/lines.h"
#include "databank/reading.h"
#include "databank/state.h"
#include "platform/leading_number.h"
#include "platform/winpath.h"

namespace Data {

using detail::TrimBlanks;

namespace {

// The number text begins with, to the nearest whole number; 0 when there is none or
// it does not fit in 32 bits.
int32_t LeadingWholeNumber(std::string_view text) {
  return platform::NearestInt32(platform::ReadLeadingNumber(text).value).value_or(0);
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
  return key.size() > name.size() ? LeadingWholeNumber(std::string_view(key).substr(name.size())) : 0;
}

int32_t TrailingNumber(std::string text) {
  size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) >= 65) ++first;
  return first < text.size() ? LeadingWholeNumber(std::string_view(text).substr(first)) : 0;
}

}  // namespace Data
