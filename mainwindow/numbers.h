// Reading numbers from the texts of databanks, the way the window's start-up reads
// the window state.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Window {

// The value of a text that is a number as a whole, in the form every stored number is
// read in (platform::ReadLeadingNumber), blanks allowed around it; nullopt for any
// other text, the empty text among them.
std::optional<double> WholeTextNumber(std::string_view text);

// The nearest 16-bit integer, halves to the even neighbour; nullopt outside the range.
std::optional<int16_t> NearestInt16(double number);

}  // namespace Window
