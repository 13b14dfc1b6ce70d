// The number a stored text begins with. The suite keeps its numbers as text (a pulse,
// a count, the number at the end of a key), and every reader of such a text reads it
// this one way, so that no two programs see different numbers in the same line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

struct LeadingNumber {
  double value = 0;  // 0 when the text begins with no number; an infinity when too large
  size_t end = 0;    // where the number ends in the text, leading blanks included; 0 for none
};

// Leading blanks skipped, then an optional sign and digits with an optional decimal
// point and fraction. Nothing else belongs to the number: "1 2" and "1e3" begin with 1,
// "&H10" with none.
LeadingNumber ReadLeadingNumber(std::string_view text);

// The nearest 32-bit integer, halves to the even neighbour; nullopt outside the range.
std::optional<int32_t> NearestInt32(double number);

}  // namespace platform
