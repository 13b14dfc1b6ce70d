// Conversion of argument words into the values operations take.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zeldb {

// "1"/"0", "True"/"False", "on"/"off", letter case ignored.
std::optional<bool> ParseFlag(std::string_view word);
// A decimal int32_t with an optional leading "-"; nothing else around it.
std::optional<int32_t> ParseNumber(std::string_view word);

}  // namespace zeldb
