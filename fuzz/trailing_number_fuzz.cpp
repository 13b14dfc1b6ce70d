// The number at the end of a serial key, from arbitrary text: a list name followed by
// a number gives that number back, in any form the reader accepts, and what follows
// the number does not count.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "databank/data.h"
#include "fuzz/fuzz_check.h"

namespace {

// The leading bytes that the reader skips: codes from 65 ("A") up.
std::string NamePart(const std::string& text) {
  size_t end = 0;
  while (end < text.size() && static_cast<unsigned char>(text[end]) >= 65) ++end;
  return text.substr(0, end);
}

void CheckNumberAfterName(const std::string& name, int32_t number) {
  const std::string digits = std::to_string(number);
  FUZZ_CHECK(Data::TrailingNumber(name + digits) == number);
  FUZZ_CHECK(Data::TrailingNumber(name + "  " + digits + " tail") == number);
  if (number >= 0) {
    FUZZ_CHECK(Data::TrailingNumber(name + "+" + digits) == number);
    FUZZ_CHECK(Data::TrailingNumber(name + "-" + digits) == -number);
    FUZZ_CHECK(Data::TrailingNumber(name + "000" + digits + ".0") == number);
    // Halves go to the even neighbour.
    int64_t even = number % 2 == 0 ? number : int64_t{number} + 1;
    if (even <= INT32_MAX) FUZZ_CHECK(Data::TrailingNumber(name + digits + ".5") == even);
  }
  // Beyond 32 bits there is no number.
  FUZZ_CHECK(Data::TrailingNumber(name + digits + "0000000000") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const int32_t result = Data::TrailingNumber(text);

  // A letter after the text ends whatever number it holds without changing it.
  FUZZ_CHECK(Data::TrailingNumber(text + "x") == result);
  // Text made of skipped bytes alone holds no number.
  const std::string name = NamePart(text);
  if (name.size() == text.size()) FUZZ_CHECK(result == 0);

  int32_t number = 0;
  if (size >= sizeof number) std::memcpy(&number, data + size - sizeof number, sizeof number);
  CheckNumberAfterName(name, number);
  return 0;
}
